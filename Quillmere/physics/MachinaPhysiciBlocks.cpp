// The static boxes that stand in for solid blocks near moving things, and their cache.
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "physics/PhysicsMechanism.h"
#include "physics/BlockEntity.h"
#include "physics/ConstructionMotionState.h"
#include "physics/GameEntity.h"
#include "physics/MachinaPhysici.h"
#include "physics/MotionStates.h"
#include "world/BlockTypes.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// Counted-down turns a block body lasts while nothing needs it. Each countDownBlockBodies call
// visits about a quarter of the records, so with a steady count a record loses one turn about
// every four calls.
constexpr int64_t startingCountdown = 20;

// Shifting each block coordinate right by its chunk shift gives the chunk that holds the block.
// With no current world every block counts as not loaded.
bool chunkLoadedAround(const std::array<int64_t, 3>& b) {
  return currentWorld &&
         currentWorld->hasChunk(b[0] >> chunkShiftX, b[1] >> chunkShiftY, b[2] >> chunkShiftZ);
}

}  // namespace

// Makes the body unconditionally and never touches blockBodyKeys: ensureBlockBody does the
// duplicate check and the key insert before it calls here.
btCollisionObject* MachinaPhysici::addBlockBody(int64_t x, int64_t y, int64_t z) {
  auto* object = new btCollisionObject();
  object->setUserPointer(static_cast<PhysicsEntity*>(new BlockEntity(x, y, z)));
  int64_t block[3];
  double decimal[3];
  getReferencePoint(block, decimal);
  const int64_t cell[3] = {x, y, z};
  float centre[3];
  // The integer difference cell - block is taken first, so far coordinates stay exact before any
  // float rounding. Adding 0.5 - decimal then gives the cube's centre. Example: cell 1000005,
  // reference block 1000000, decimal 0.25 gives 5 + 0.25 = 5.25.
  for (int i = 0; i < 3; ++i) centre[i] = float((0.5 - decimal[i]) + double(float(cell[i] - block[i])));
  // Static and sleeping, so the box costs no simulation work until something moves against it.
  object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  object->setActivationState(ISLAND_SLEEPING);
  object->setCollisionShape(blockShape.get());
  btTransform t;
  t.setIdentity();
  t.setOrigin(btVector3(centre[0], centre[1], centre[2]));
  object->setWorldTransform(t);
  object->setInterpolationWorldTransform(t);
  // Group 2 with mask -3 (every bit but 2), so block bodies never test against one another.
  world->addCollisionObject(object, 2, -3);
  blockBodies.push_back({object, x, y, z, startingCountdown});
  return object;
}

// Skips missing blocks, bytes that are not block ids, and non-solid blocks. The insert into
// blockBodyKeys is the only guard against a second body for the same block.
void MachinaPhysici::ensureBlockBody(int64_t x, int64_t y, int64_t z) {
  const uint8_t* block = currentWorld->getBlock(x, y, z);
  // A byte outside the table (a damaged chunk) counts as not solid.
  if (!block || !isBlockId(*block) || !blockTypes[*block].isSolid()) return;
  if (!blockBodyKeys.insert({x, y, z}).second) return;
  addBlockBody(x, y, z);
}

void MachinaPhysici::refreshBlocksAround(GameEntity* entity) { ensureBlockBodiesNear(entity->position); }

// Covers the 9×9×9 cube of blocks centred on the point's block.
void MachinaPhysici::ensureBlockBodiesNear(const Vertex<3, float>& p) {
  if (!currentWorld) return;
  const std::array<int64_t, 3> b = blockOf(p);
  for (int64_t i = -4; i <= 4; ++i)
    for (int64_t j = -4; j <= 4; ++j)
      for (int64_t k = -4; k <= 4; ++k) ensureBlockBody(b[0] + i, b[1] + j, b[2] + k);
}

// regionFlag holds the last loaded state, so the mechanism's body is put to sleep or woken only
// when that state changes.
void MachinaPhysici::refreshBlocksAround(MechanismMotionState* record) {
  if (!currentWorld) return;
  PhysicsMechanism* m = record->mechanism;
  const std::array<int64_t, 3> b = blockOf(m->position);
  const bool loaded = chunkLoadedAround(b);
  if (m->regionFlag && !loaded) {
    m->regionFlag = 0;
    record->body->setActivationState(ISLAND_SLEEPING);
  } else if (!m->regionFlag && loaded) {
    m->regionFlag = 1;
    record->body->activate();
  }
  const Vertex<3, float>& v = m->velocity;
  const float s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A mechanism that is almost still needs no blocks ahead of it.
  if (s <= 0.001f) return;
  const Vertex<3, float> d = v * (1.0f / s);
  float t = 0;
  // Samples the path at t = 0, 0.33, 0.66 and 0.99 blocks along the unit velocity direction. Each
  // sample ensures the 3×3×3 blocks around it.
  for (int sample = 0; sample < 4; ++sample) {
    const std::array<int64_t, 3> c = blockOf(m->position + d * t);
    for (int64_t i = -1; i <= 1; ++i)
      for (int64_t j = -1; j <= 1; ++j)
        for (int64_t k = -1; k <= 1; ++k) ensureBlockBody(c[0] + i, c[1] + j, c[2] + k);
    t = float(double(t) + 0.33);
  }
}

void MachinaPhysici::refreshBlocksAround(ConstructionMotionState* record) {
  if (!currentWorld) return;
  btRigidBody* body = record->body;
  const btTransform& pose = body->getCenterOfMassTransform();
  const std::array<int64_t, 3> b =
      blockOf(Vertex<3, float>(pose.getOrigin().x(), pose.getOrigin().y(), pose.getOrigin().z()));
  btCompoundShape* compound = record->compound;
  bool loaded = chunkLoadedAround(b);
  // Loaded only while the centre's chunk and every child's chunk are present. The loop stops at
  // the first chunk that is missing.
  for (int n = 0; loaded && compound && n < compound->getNumChildShapes(); ++n) {
    const btVector3 w = pose.getBasis() * compound->getChildTransform(n).getOrigin() + pose.getOrigin();
    loaded = chunkLoadedAround(blockOf(Vertex<3, float>(w.x(), w.y(), w.z())));
  }
  // A construction never deactivates, so Bullet ignores a plain request to sleep; over ground
  // that is not loaded it has no block bodies under it and would fall for ever. It is taken out of
  // the simulation, standing still, until all of its ground is back.
  if (record->awake && !loaded) {
    record->awake = false;
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_SIMULATION);
  } else if (!record->awake && loaded) {
    record->awake = true;
    body->forceActivationState(DISABLE_DEACTIVATION);
    body->activate(true);
  }
  if (!compound) return;
  // Each child item gets the 5×5×5 blocks around it. countDownBlockBodies checks the same reach of
  // 2.
  for (int n = 0; n < compound->getNumChildShapes(); ++n) {
    const btVector3 w = pose.getBasis() * compound->getChildTransform(n).getOrigin() + pose.getOrigin();
    const std::array<int64_t, 3> c = blockOf(Vertex<3, float>(w.x(), w.y(), w.z()));
    for (int64_t i = -2; i <= 2; ++i)
      for (int64_t j = -2; j <= 2; ++j)
        for (int64_t k = -2; k <= 2; ++k) ensureBlockBody(c[0] + i, c[1] + j, c[2] + k);
  }
}

// The object is taken out of the world before it and its BlockEntity are deleted. Erasing the
// record shifts every later record down one index.
void MachinaPhysici::dropBlockBody(size_t index) {
  BlockBodyRecord& r = blockBodies[index];
  world->removeCollisionObject(r.object);
  delete static_cast<PhysicsEntity*>(r.object->getUserPointer());
  delete r.object;
  blockBodyKeys.erase({r.x, r.y, r.z});
  blockBodies.erase(blockBodies.begin() + std::ptrdiff_t(index));
}

// Each call visits q = n/4 records, starting at countdownCursor and wrapping. Example: n = 12,
// cursor 5 visits 5, 6 and 7, then the cursor becomes 8.
void MachinaPhysici::countDownBlockBodies() {
  // Whether the next frame's scans would give the block a body again: then its body stays and
  // its countdown starts over, instead of being dropped now and made anew a moment later.
  auto within = [](const std::array<int64_t, 3>& centre, int64_t reach, int64_t x, int64_t y, int64_t z) {
    return std::abs(x - centre[0]) <= reach && std::abs(y - centre[1]) <= reach && std::abs(z - centre[2]) <= reach;
  };
  auto stillNeeded = [&](int64_t x, int64_t y, int64_t z) {
    if (!currentWorld) return false;
    const uint8_t* block = currentWorld->getBlock(x, y, z);
    if (!block || !isBlockId(*block) || !blockTypes[*block].isSolid()) return false;
    for (auto& r : gameEntities)
      if (within(blockOf(r->entity->position), 4, x, y, z)) return true;
    for (auto& r : mechanisms) {
      const int state = r->body->getActivationState();
      if (state == ISLAND_SLEEPING || state == DISABLE_SIMULATION) continue;
      const PhysicsMechanism* m = r->mechanism;
      const Vertex<3, float>& v = m->velocity;
      const float s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      if (s <= 0.001f) continue;
      const Vertex<3, float> d = v * (1.0f / s);
      const Vertex<3, float> q = origin + m->position;
      float t = 0;
      for (int sample = 0; sample < 4; ++sample) {
        const Vertex<3, float> p = q + d * t;
        if (within({int64_t(p[0]), int64_t(p[1]), int64_t(p[2])}, 1, x, y, z)) return true;
        t = float(double(t) + 0.33);
      }
    }
    for (auto& r : constructions) {
      const btCompoundShape* compound = r->compound;
      if (!compound) continue;
      const btTransform& pose = r->body->getCenterOfMassTransform();
      for (int n = 0; n < compound->getNumChildShapes(); ++n) {
        const btVector3 w = pose.getBasis() * compound->getChildTransform(n).getOrigin() + pose.getOrigin();
        if (within(blockOf(Vertex<3, float>(w.x(), w.y(), w.z())), 2, x, y, z)) return true;
      }
    }
    return false;
  };

  int64_t n = int64_t(blockBodies.size());
  // Four or fewer block bodies are never counted down.
  if (n <= 4) return;
  const int64_t q = n / 4;
  // After a drop, i stays the same: the next record has moved into index h, and n shrinks with it.
  // The n > 4 test stops the pass once only four bodies are left.
  for (int64_t i = 0; i < q && n > 4;) {
    const int64_t h = (i + countdownCursor) % n;
    BlockBodyRecord& r = blockBodies[size_t(h)];
    if (--r.countdown <= 0) {
      if (stillNeeded(r.x, r.y, r.z)) {
        r.countdown = startingCountdown;
      } else {
        dropBlockBody(size_t(h));
        --n;
        continue;
      }
    }
    ++i;
  }
  // The cursor wraps by the count left after drops.
  countdownCursor = (countdownCursor + q) % n;
}

// Linear search for the record. The key is erased even when no record matched, so a stale key
// cannot block a later ensureBlockBody.
void MachinaPhysici::removeBlockBody(int64_t x, int64_t y, int64_t z) {
  for (size_t i = 0; i < blockBodies.size(); ++i) {
    const BlockBodyRecord& r = blockBodies[i];
    if (r.x == x && r.y == y && r.z == z) {
      dropBlockBody(i);
      break;
    }
  }
  blockBodyKeys.erase({x, y, z});
}

// Every mechanism record whose block lies within 2 on each axis is activated. That is a 5×5×5 box
// around the changed block.
void MachinaPhysici::wakeMechanismsNear(int64_t x, int64_t y, int64_t z) {
  for (auto& r : mechanisms) {
    const Coord3 p = r->mechanism->getBlockPosition();
    if (std::abs(p.x - x) <= 2 && std::abs(p.y - y) <= 2 && std::abs(p.z - z) <= 2) r->body->activate();
  }
}

}  // namespace Quillmere

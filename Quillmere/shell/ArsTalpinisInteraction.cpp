// The player's hand in the world: the ray tests under the cross-hair, hovering and digging,
// placing blocks, coverings and mechanisms in the world and onto constructions, throwing, and
// the wire tool.
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <cassert>
#include <cmath>

#include "core/Printer_t.h"
#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismFactory.h"
#include "physics/BlockEntity.h"
#include "physics/Character.h"
#include "physics/Construction.h"
#include "physics/Inventory.h"
#include "physics/MachinaPhysici.h"
#include "physics/MotionStates.h"
#include "physics/PhysicsEntity.h"
#include "shell/ArsTalpinis.h"
#include "widgets/TextDisplay.h"
#include "world/BlockTypes.h"
#include "render/GraphicsBridge.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// Face index to unit step: 0 is -x, 1 is -y, 2 is +x, 3 is +y, 4 is -z and 5 is +z. Each face
// gives both the neighbouring cell and the outward direction of that face of a unit box.
const int64_t faceOffset[6][3] = {{-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

// Whether a Blocks item may go into a cell or onto a construction: a loaded inventory holds
// whatever number its save held, and air is nothing to place.
bool placeableBlock(int64_t id) { return isBlockId(id) && id != BlockId::Air; }

// The closest hit along a ray that is not the player's own body or foot sensor.
struct NotMeCallback : btCollisionWorld::ClosestRayResultCallback {
  // Copied from each result passed to the base class, so it belongs to the last one reported.
  // Below it indexes a construction's items and its compound's children.
  int32_t childIndex = 0;
  // Stays null when there are no game entities, and then nothing is skipped.
  GameEntityMotionState* player = nullptr;

  NotMeCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
    // Group 1 with mask -1 lets the ray meet objects of every group.
    m_collisionFilterGroup = 1;
    m_collisionFilterMask = -1;
  }

  // For the player's body or foot sensor, the base class is never called, so the ray passes
  // through them without recording a hit.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    if (player != nullptr &&
        (result.m_collisionObject == player->body ||
         result.m_collisionObject == reinterpret_cast<btCollisionObject*>(player->footSensor)))
      return 1.0f;
    // A hit without local shape info leaves the previous index, 0 at first.
    if (result.m_localShapeInfo != nullptr) childIndex = result.m_localShapeInfo->m_triangleIndex;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
  }
};

// Whether a test box meets the construction itself or any game entity.
struct ConstructContactSensorCallback : btCollisionWorld::ContactResultCallback {
  btCollisionObject* tested;
  btRigidBody* body;
  PhysicsEntity* construction;
  // Set by any contact at all with the construction's entity or with any Entity-type owner; never
  // cleared once set.
  bool touched = false;

  ConstructContactSensorCallback(btCollisionObject* tested, btRigidBody* body, PhysicsEntity* construction)
      : tested(tested), body(body), construction(construction) {
    m_collisionFilterGroup = 1;
    m_collisionFilterMask = -1;
  }

  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    assert((a->getCollisionObject() == tested || b->getCollisionObject() == tested) &&
           "ArsTalpinis addSingleResult: body does not match either collision object");
    // Objects without an owner give null, and only the construction comparison can then match.
    auto* e0 = static_cast<PhysicsEntity*>(a->getCollisionObject()->getUserPointer());
    auto* e1 = static_cast<PhysicsEntity*>(b->getCollisionObject()->getUserPointer());
    if (e0 == construction || e1 == construction) touched = true;
    if (e0 != nullptr && e0->getPhysicsType() == PhysicsTypes::Entity) touched = true;
    if (e1 != nullptr && e1->getPhysicsType() == PhysicsTypes::Entity) touched = true;
    // The return value plays no part; only the touched flag carries the answer.
    return 0;
  }
};

float length(const Vertex<3, float>& v) {
  const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  // A zero vector returns 0 directly instead of taking a square root.
  return squared == 0.0f ? 0.0f : std::sqrt(squared);
}

// The face whose centre lies nearest to the hit; of equal distances the lower index wins. Only
// the faces a ray along the direction can enter through take part (not those it runs along or
// leaves by): a hit on the seam between two blocks, a little past the surface, would otherwise
// name a face that lies against the neighbour.
int64_t nearestFace(const btVector3& hit, const btTransform& boxToPhysics, const btVector3& direction) {
  // Every face centre of a unit box lies well within 1000 of a hit on it. If all six faces are
  // skipped (a zero direction), face 0 is returned.
  float best = 1000.0f;
  int64_t face = 0;
  for (int f = 0; f < 6; ++f) {
    const btVector3 outward{btScalar(faceOffset[f][0]), btScalar(faceOffset[f][1]), btScalar(faceOffset[f][2])};
    // Only faces whose world-space outward normal points against the ray are kept. For a ray along
    // +x, face 0 gives -1 and is kept, face 2 gives +1, and the y and z faces give 0, so only face
    // 0 remains.
    if (direction.dot(boxToPhysics.getBasis() * outward) >= 0.0f) continue;
    // Assumes a unit box centred on the transform's origin: each face centre is half a step out
    // along its normal.
    const btVector3 centre = boxToPhysics * (0.5f * outward);
    const float distance = (centre - hit).length();
    if (distance < best) {
      best = distance;
      face = f;
    }
  }
  return face;
}

// The face of a unit cell, enlarged by 0.01 on every side, that the segment crosses first.
int64_t rayTestBlockFaces(const Vertex<3, double>& a, const Vertex<3, double>& b, const int64_t cell[3],
                          float& fraction) {
  // -1 with fraction 1000 means the segment crosses no face of the cell.
  int64_t face = -1;
  fraction = 1000.0f;
  for (int f = 0; f < 6; ++f) {
    // Faces 0 and 2 lie across x, 1 and 3 across y, and 4 and 5 across z.
    const int normalAxis = f == 0 || f == 2 ? 0 : (f == 1 || f == 3 ? 1 : 2);
    // For cell x = 5, face 0 is the plane x = 5 and face 2 the plane x = 6.
    const double plane = double(cell[normalAxis]) + (faceOffset[f][normalAxis] > 0 ? 1.0 : 0.0);
    const double da = double(a[normalAxis]) - plane, db = double(b[normalAxis]) - plane;
    // A segment parallel to the plane never crosses it, and this also avoids dividing by zero
    // below.
    if (da == db) continue;
    // Both ends strictly on one side means no crossing. An end lying exactly on the plane still
    // counts.
    if ((da > 0 && db > 0) || (da < 0 && db < 0)) continue;
    // The crossing parameter lies in 0..1: da = 2 and db = -2 give t = 0.5.
    const double t = da / (da - db);
    bool inside = true;
    for (int k = 0; k < 3 && inside; ++k) {
      if (k == normalAxis) continue;
      const double p = double(a[k]) + (double(b[k]) - double(a[k])) * t;
      // The crossing point must lie within the face, widened by 0.01, so a ray along a seam
      // between cells is not lost.
      inside = p >= double(cell[k]) - 0.01 && p <= double(cell[k]) + 1.01;
    }
    // Of equal parameters, the lower face index is kept.
    if (inside && float(t) < fraction) {
      fraction = float(t);
      face = f;
    }
  }
  return face;
}

}  // namespace

// The end points are physics-frame coordinates. The result is written only for an in-range hit;
// otherwise the caller's PickResult is left unchanged.
void ArsTalpinis::rayTestPhysics(const Vertex<3, float>& from, const Vertex<3, float>& to, PickResult* out) {
  if (out == nullptr || machinaPhysici == nullptr || !machinaPhysici->world) return;
  const btVector3 a(from[0], from[1], from[2]), b(to[0], to[1], to[2]);
  NotMeCallback callback(a, b);
  // The first game entity is taken as the player, whose body the ray ignores.
  if (!machinaPhysici->gameEntities.empty()) callback.player = machinaPhysici->gameEntities.front().get();
  machinaPhysici->world->rayTest(a, b, callback);
  if (!callback.hasHit() || callback.m_collisionObject == nullptr) return;
  const btVector3 hit = callback.m_hitPointWorld;
  const float whole = length(Vertex<3, float>(to[0] - from[0], to[1] - from[1], to[2] - from[2]));
  const float part = length(Vertex<3, float>(hit.x() - from[0], hit.y() - from[1], hit.z() - from[2]));
  // The hit's share of the segment, from the two lengths. A zero-length ray gives 0.
  const float d = whole == 0.0f ? 0.0f : part / whole;
  auto* owner = static_cast<PhysicsEntity*>(callback.m_collisionObject->getUserPointer());
  if (owner == nullptr) return;
  PickResult candidate;
  candidate.fraction = d;
  switch (owner->getPhysicsType()) {
    case PhysicsTypes::Mechanism: {
      auto* mechanism = dynamic_cast<Mechanism*>(owner);
      if (d >= 1000.0f || mechanism == nullptr) return;
      // A mechanism hit always reports face 5, the +z face.
      candidate.face = 5;
      candidate.mechanismId = mechanism->id;
      break;
    }
    case PhysicsTypes::Entity:
      // Entity hits are only logged and never become a pick.
      standardPrinter.newLine() << "Sooo...should hit any game entities yet";
      return;
    case PhysicsTypes::Construction: {
      auto* construction = static_cast<Construction*>(owner);
      if (d >= 1000.0f) return;
      // The child index names both the construction item and the compound child, so a mechanism
      // mounted on an item is picked by its id.
      const int32_t index = callback.childIndex;
      candidate.constructionId = construction->id;
      candidate.itemIndex = index;
      if (index >= 0 && size_t(index) < construction->items.size())
        candidate.mechanismId = construction->items[size_t(index)].mechanismId;
      // The compound's world transform times the child's local transform places the item's own
      // box, so nearestFace measures against that item.
      btTransform itemTransform = callback.m_collisionObject->getWorldTransform();
      if (construction->compoundShape != nullptr && index >= 0 &&
          index < construction->compoundShape->getNumChildShapes())
        itemTransform = itemTransform * construction->compoundShape->getChildTransform(index);
      candidate.face = nearestFace(hit, itemTransform, b - a);
      break;
    }
    case PhysicsTypes::Block: {
      auto* block = static_cast<BlockEntity*>(owner);
      candidate.block = Vertex<3, int64_t>(block->x, block->y, block->z);
      // The body's own place: the float origin far from zero is off by up to half a block, and
      // the faces near the edge nearest the player would be taken for side faces.
      candidate.face = nearestFace(hit, callback.m_collisionObject->getWorldTransform(), b - a);
      break;
    }
    default:
      return;
  }
  // Only hits on the segment itself are written.
  if (d >= 0.0f && d <= 1.0f) *out = candidate;
}

// Always writes out: with no solid cell found, fraction is 1000, face is -1 and block is the
// default vertex.
void ArsTalpinis::rayTestBlocks(const Vertex<3, float>& from, const Vertex<3, float>& to, PickResult* out) {
  if (out == nullptr) return;
  // World coordinates reach millions, where a float cannot tell the quarters of a block apart.
  const Vertex<3, double> r = exactReferencePoint();
  Vertex<3, double> a, b;
  double squared = 0.0;
  for (int i = 0; i < 3; ++i) {
    a[i] = r[i] + double(from[i]);
    b[i] = r[i] + double(to[i]);
    squared += (double(to[i]) - double(from[i])) * (double(to[i]) - double(from[i]));
  }
  // Cells are sampled one unit apart along the ray. The 3×3×3 neighbourhood of each sample covers
  // every cell crossed between samples and past the last one. A length of 10 gives 11 samples, at
  // s = 0, 0.1, …, 1.
  const double L = std::sqrt(squared);
  float best = 1000.0f;
  int64_t bestFace = -1;
  Vertex<3, int64_t> bestBlock;
  // Without a world no cell is tested.
  for (double t = 0.0; t <= L && currentWorld != nullptr; t += 1.0) {
    // A ray of no length looks only around its start.
    const double s = L > 0.0 ? t / L : 0.0;
    int64_t c[3];
    for (int i = 0; i < 3; ++i) c[i] = int64_t(std::floor(a[i] + (b[i] - a[i]) * s));
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const int64_t cell[3] = {c[0] + dx, c[1] + dy, c[2] + dz};
          const uint8_t* type = currentWorld->getBlock(cell[0], cell[1], cell[2]);
          // Unloaded cells (null), values that are not block ids, and NotSolid types cannot stop
          // the ray.
          if (type == nullptr || !isBlockId(*type) || (blockTypes[*type].flags & BlockFlags::NotSolid))
            continue;
          float fraction = 1000.0f;
          const int64_t face = rayTestBlockFaces(a, b, cell, fraction);
          // A strictly smaller fraction is needed, so of equal hits the first cell tested wins.
          if (face >= 0 && fraction < best) {
            best = fraction;
            bestFace = face;
            bestBlock = Vertex<3, int64_t>(cell[0], cell[1], cell[2]);
          }
        }
  }
  out->fraction = best;
  out->face = bestFace;
  out->block = bestBlock;
}

// The nearer of the two results is taken; on equal fractions the physics result is kept.
void ArsTalpinis::rayTest(const Vertex<3, float>& from, const Vertex<3, float>& to, PickResult* out) {
  if (out == nullptr) return;
  PickResult physics, blocks;
  rayTestPhysics(from, to, &physics);
  rayTestBlocks(from, to, &blocks);
  *out = physics.fraction > blocks.fraction ? blocks : physics;
}

// Casts 10 units along the facing from the eye, against physics bodies only; blocks are found
// through their own bodies. Returns whether out ends with an in-range fraction, which depends on
// what out held before when nothing was hit.
bool ArsTalpinis::pick(PickResult* out) {
  Character* player = getPlayer();
  if (player == nullptr || out == nullptr) return false;
  const Vertex<3, float> eye = player->getEyePosition();
  const Vertex<3, float> facing = player->getFacing();
  const Vertex<3, float> to(eye[0] + 10.0f * facing[0], eye[1] + 10.0f * facing[1],
                            eye[2] + 10.0f * facing[2]);
  rayTestPhysics(eye, to, out);
  return out->fraction >= 0.0f && out->fraction <= 1.0f;
}

// Either a fresh pick goes to the hand, or, between picks, the hand drops a hovered mechanism the
// world no longer holds.
void ArsTalpinis::updateInteraction(float dt) {
  if (hand.pickDue()) {
    PickResult fresh;
    const bool hit = pick(&fresh);
    hand.takePick(fresh, hit);
  } else {
    hand.dropVanishedMechanism(*currentWorld);
  }
  // follow returns true when a dig has reached its threshold. completeDig reads the dig target, so
  // digDone must come after it.
  if (!hand.follow(wires, dt, digThreshold)) return;
  completeDig();
  hand.digDone();
}

// A mechanism target is taken before a construction item, and that before a world block. Each
// removal gives one item to the player, or nothing when there is no player.
void ArsTalpinis::completeDig() {
  Character* player = getPlayer();
  Inventory* inventory = player != nullptr ? &player->inventory : nullptr;
  auto give = [&](int32_t kind, int64_t id) {
    if (inventory != nullptr) inventory->addItem(1, kind, id, 0);
  };
  const PickResult& target = hand.digTarget();
  if (target.mechanismId != 0) {
    Mechanism* m = currentWorld->getMechanism(target.mechanismId);
    if (m == nullptr) return;
    // The type and torch test are read before the mechanism is deleted.
    const bool thrownTorch = m->type == ThrowableTorchType;
    const int64_t type = m->type;
    // The renderer, the wires and the hand drop the mechanism before it is disconnected, taken out
    // of physics and deleted, so none keeps its pointer or id.
    if (graphicsBridge) graphicsBridge->releaseMechanism(m);
    wires.forget(m->id);
    hand.forgetMechanism(m->id);
    m->disconnectAll();
    if (machinaPhysici != nullptr) machinaPhysici->removeMechanism(m);
    delete m;
    // A thrown torch comes back as a Torch block, not as a mechanism.
    if (thrownTorch)
      give(ItemCategory::Blocks, BlockId::Torch);
    else
      give(ItemCategory::Mechanisms, type);
  } else if (target.constructionId != 0) {
    Construction* c = currentWorld->getConstruction(target.constructionId);
    // An item index that is stale or out of range removes nothing.
    if (c == nullptr || target.itemIndex < 0 || size_t(target.itemIndex) >= c->items.size()) return;
    // The item's block type is read before the item is removed.
    const uint8_t blockType = c->items[size_t(target.itemIndex)].blockType;
    c->removeItem(size_t(target.itemIndex));
    give(ItemCategory::Blocks, blockType);
  } else if (target.block != Vertex<3, int64_t>()) {
    const int64_t x = target.block[0], y = target.block[1], z = target.block[2];
    const uint8_t* block = currentWorld->getBlock(x, y, z);
    int covered = -1;
    // The picked face's covering is taken first. Otherwise the lowest-numbered covered face goes:
    // with face 3 picked and uncovered, and faces 1 and 4 covered, face 1's covering is removed.
    // The block itself goes only when no face is covered.
    if (block != nullptr && target.face >= 0 && target.face < 6 &&
        currentWorld->getCoveringType(x, y, z, int(target.face)) != 0)
      covered = int(target.face);
    for (int f = 0; covered < 0 && block != nullptr && f < 6; ++f)
      if (currentWorld->getCoveringType(x, y, z, f) != 0) covered = f;
    if (covered >= 0) {
      const int64_t covering = currentWorld->getCoveringType(x, y, z, covered);
      currentWorld->removeCovering(x, y, z, covered);
      give(ItemCategory::Blocks, covering);
    } else if (block != nullptr) {
      const uint8_t former = *block;
      // The cell is set to type 0 and its physics body is removed, so the ray tests no longer meet
      // it.
      currentWorld->setBlock(x, y, z, 0);
      if (machinaPhysici != nullptr) machinaPhysici->removeBlockBody(x, y, z);
      give(ItemCategory::Blocks, former);
    }
    // Marked even when nothing was removed.
    currentWorld->markDirty(x, y, z);
  }
}

void ArsTalpinis::activateMechanism(int64_t id) {
  if (currentWorld == nullptr) return;
  if (Mechanism* m = currentWorld->getMechanism(id)) m->activate();
}

void ArsTalpinis::openMechanismSettings(int64_t id) {
  // Id 0 means no mechanism and opens nothing.
  if (currentWorld == nullptr || id == 0) return;
  if (Mechanism* m = currentWorld->getMechanism(id)) m->openSettings();
}

// Uses the first selection of the hotbar's first row. A covering goes onto the picked face of the
// picked block itself, and only onto a face that has none yet.
void ArsTalpinis::placeInWorld(const PickResult& hit) {
  Character* player = getPlayer();
  if (player == nullptr) return;
  const InventoryIdentifier selected(InventoryIdentifier::FirstRow, hotbar.firstSelection());
  const ItemStack item = player->inventory.getItemStack(selected);
  const int64_t x = hit.block[0], y = hit.block[1], z = hit.block[2];
  const uint8_t* cell = currentWorld->getBlock(x, y, z);
  if (item.category == ItemCategory::Blocks && isCoveringId(item.itemId)) {
    if (cell != nullptr && hit.face >= 0 && hit.face < 6 &&
        currentWorld->getCoveringType(x, y, z, int(hit.face)) == 0 && item.count > 0) {
      currentWorld->applyCoveringToBlock(int(item.itemId), x, y, z, int(hit.face));
      player->inventory.decrementItemStack(selected);
    }
    return;
  }
  // Blocks that cannot be placed stop here. Other categories go on to the mechanism branch.
  if (item.category == ItemCategory::Blocks && !placeableBlock(item.itemId)) return;
  int64_t face = hit.face;
  // Unless the hand places on the picked face, a block's face comes from the horizontal facing.
  // With facing (0.8, 0.2), options are {-0.8, -0.2, 0.8, 0.2}, so face 2 (+x) is chosen and the
  // block goes on the picked cell's far side. Ties keep the lower index.
  if (item.category == ItemCategory::Blocks && !hand.placeOnFace()) {
    const Vertex<3, float> f = player->getFacing();
    const float options[4] = {-f[0], -f[1], f[0], f[1]};
    face = 0;
    for (int i = 1; i < 4; ++i)
      if (options[i] > options[face]) face = i;
  }
  // A pick without a face (-1) places nothing.
  if (face < 0 || face > 5) return;
  const int64_t tx = x + faceOffset[face][0], ty = y + faceOffset[face][1], tz = z + faceOffset[face][2];
  const uint8_t* target = currentWorld->getBlock(tx, ty, tz);
  // The neighbouring cell must be loaded, free of characters and mechanisms, hold a block id, and
  // be NotSolid. This holds for mechanisms too, though they are made at the picked cell.
  if (target == nullptr || !isBlockFree(tx, ty, tz) || !isBlockId(*target) ||
      !(blockTypes[*target].flags & BlockFlags::NotSolid) || item.count <= 0)
    return;
  if (item.category == ItemCategory::Blocks) {
    // A covering on the face the new block rests against is removed first.
    if (cell != nullptr && hit.face >= 0 && hit.face < 6 &&
        currentWorld->getCoveringType(x, y, z, int(hit.face)) != 0)
      currentWorld->removeCovering(x, y, z, int(hit.face));
    currentWorld->setBlock(tx, ty, tz, uint8_t(item.itemId));
    player->inventory.decrementItemStack(selected);
  } else if (item.category == ItemCategory::Mechanisms) {
    // The mechanism is made at the picked cell against the picked face. A refusal (null) costs
    // nothing.
    Mechanism* m = createMechanismOfType(item.itemId, x, y, z, hit.face);
    if (m == nullptr) return;
    if (machinaPhysici != nullptr) machinaPhysici->addMechanism(m, true);
    player->inventory.decrementItemStack(selected);
  }
}

// Positions are physics-frame floats and are turned into world cells through the exact reference
// point. Samples are tested, not whole volumes.
bool ArsTalpinis::isBlockFree(int64_t x, int64_t y, int64_t z) {
  if (currentWorld == nullptr) return false;
  const Vertex<3, double> r = exactReferencePoint();
  const auto cellOf = [](double v) { return int64_t(std::floor(v)); };
  const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (Character* c : currentWorld->characters) {
    if (c == nullptr) continue;
    const float w = c->size[0], d = c->size[1], h = c->size[2];
    // Heights step by 0.5 from -h/2. For h = 1.8 the levels are -0.9, -0.4, 0.1 and 0.6. At each
    // level the four corners are taken at 0.476 of width and depth from the centre.
    for (float e = -h / 2.0f; e <= h / 2.0f; e += 0.5f)
      for (const auto& k : corner) {
        const double px = r[0] + double(c->position[0]) + double(k[0] * 0.4761905f * w);
        const double py = r[1] + double(c->position[1]) + double(k[1] * 0.4761905f * d);
        const double pz = r[2] + double(c->position[2]) + double(e);
        if (cellOf(px) == x && cellOf(py) == y && cellOf(pz) == z) return false;
      }
  }
  // Each axis is sampled at -0.49s, -0.001s and 0.488s, giving 27 points. The 1e-3 lower bound on
  // the step lets a zero size give a single point instead of looping forever.
  for (auto& entry : currentWorld->mechanisms) {
    Mechanism* m = entry.second;
    const Vertex<3, float> p = m->getPhysicsPosition();
    const Vertex<3, float> s = m->size;
    const double q[3] = {r[0] + double(p[0]), r[1] + double(p[1]), r[2] + double(p[2])};
    for (float ox = -0.49f * s[0]; ox <= 0.49f * s[0] + 1e-6f; ox += std::max(0.489f * s[0], 1e-3f))
      for (float oy = -0.49f * s[1]; oy <= 0.49f * s[1] + 1e-6f; oy += std::max(0.489f * s[1], 1e-3f))
        for (float oz = -0.49f * s[2]; oz <= 0.49f * s[2] + 1e-6f; oz += std::max(0.489f * s[2], 1e-3f))
          if (cellOf(q[0] + double(ox)) == x && cellOf(q[1] + double(oy)) == y && cellOf(q[2] + double(oz)) == z)
            return false;
  }
  return true;
}

bool ArsTalpinis::isBlockFree(const Vertex<3, int64_t>& block) {
  return isBlockFree(block[0], block[1], block[2]);
}

// Reports true when there is no physics world, so callers place nothing. The test box lives only
// on the stack, is never added to the world, and is tested against everything in it. The transform
// is a 16-float OpenGL matrix.
bool ArsTalpinis::boxTouchesConstruction(Construction* construction, const Vertex<3, float>& halfExtents,
                                         const float transform[16]) {
  if (machinaPhysici == nullptr || !machinaPhysici->world) return true;
  btBoxShape shape(btVector3(halfExtents[0], halfExtents[1], halfExtents[2]));
  btCollisionObject object;
  object.setCollisionShape(&shape);
  btTransform t;
  t.setFromOpenGLMatrix(transform);
  object.setWorldTransform(t);
  ConstructContactSensorCallback callback(&object, machinaPhysici->getConstructionBody(construction),
                                          construction);
  machinaPhysici->world->contactTest(&object, callback);
  return callback.touched;
}

// The new block's place is the picked item's local position plus one step along the picked face,
// in the construction's own frame.
void ArsTalpinis::placeOnConstruction(const PickResult& hit) {
  Character* player = getPlayer();
  if (player == nullptr) return;
  const InventoryIdentifier selected(InventoryIdentifier::FirstRow, hotbar.firstSelection());
  const ItemStack item = player->inventory.getItemStack(selected);
  Construction* c = currentWorld->getConstruction(hit.constructionId);
  if (c == nullptr || hit.itemIndex < 0 || size_t(hit.itemIndex) >= c->items.size() || hit.face < 0 ||
      hit.face > 5)
    return;
  if (item.count <= 0) return;
  if (item.category == ItemCategory::Blocks) {
    if (!placeableBlock(item.itemId)) return;
    Vertex<3, float> local = c->getItemPosition(size_t(hit.itemIndex));
    for (int i = 0; i < 3; ++i) local[i] += float(faceOffset[hit.face][i]);
    btTransform at = c->transform;
    // The construction's rotation is kept and its transform carries the local point into the
    // world.
    at.setOrigin(c->transform * btVector3(local[0], local[1], local[2]));
    float matrix[16];
    at.getOpenGLMatrix(matrix);
    // The test box is a 0.9 cube, smaller than the unit cell it would fill. Any contact with the
    // construction or any entity refuses the placement.
    if (boxTouchesConstruction(c, Vertex<3, float>(0.45f, 0.45f, 0.45f), matrix)) return;
    c->addBlock(uint8_t(item.itemId), local[0], local[1], local[2]);
    player->inventory.decrementItemStack(selected);
  } else if (item.category == ItemCategory::Mechanisms) {
    placeMechanismOnConstruction(c, hit, item.itemId);
  }
}

// The caller has already checked the player and the item index.
void ArsTalpinis::placeMechanismOnConstruction(Construction* c, const PickResult& hit, int64_t type) {
  Character* player = getPlayer();
  const Vertex<3, float> item = c->getItemPosition(size_t(hit.itemIndex));
  int64_t whole[3];
  // Truncation toward zero splits the item's local position into a whole cell, offset by
  // referenceBlock, for createMechanismOfType.
  for (int i = 0; i < 3; ++i) whole[i] = int64_t(item[i]);
  Mechanism* m = createMechanismOfType(type, whole[0] + referenceBlock[0], whole[1] + referenceBlock[1],
                                       whole[2] + referenceBlock[2], hit.face);
  if (m == nullptr) return;
  m->constructionId = c->id;
  Vertex<3, float> p = m->position;
  // The fractional part is put back relative to the cell centre. Item x = 3.5 gives whole 3, and p
  // moves by 3.5 - 3 - 0.5 = 0 plus referenceDecimal.
  for (int i = 0; i < 3; ++i) p[i] += item[i] - float(whole[i]) - 0.5f + float(referenceDecimal[i]);
  m->setPosition(p);
  btTransform pose;
  pose.setIdentity();
  // Angles are in degrees. In spin * tilt the X tilt is applied before the Z spin.
  btQuaternion spin(btVector3(0, 0, 1), m->angleZ * SIMD_RADS_PER_DEG);
  btQuaternion tilt(btVector3(1, 0, 0), m->angleX * SIMD_RADS_PER_DEG);
  pose.setRotation(spin * tilt);
  pose.setOrigin(btVector3(m->position[0], m->position[1], m->position[2]));
  // The pose is in the construction's frame, and composing gives its world placement for the
  // overlap test.
  const btTransform at = c->transform * pose;
  float matrix[16];
  at.getOpenGLMatrix(matrix);
  // Half extents of size / 2.2 are slightly under half the size.
  const Vertex<3, float> half(m->size[0] / 2.2f, m->size[1] / 2.2f, m->size[2] / 2.2f);
  // On overlap the mechanism is taken out of the world and deleted, and no item is used.
  if (boxTouchesConstruction(c, half, matrix)) {
    currentWorld->removeMechanism(m->id);
    delete m;
    return;
  }
  c->addMechanism(m);
  player->inventory.decrementItemStack(InventoryIdentifier(InventoryIdentifier::FirstRow, hotbar.firstSelection()));
}

void ArsTalpinis::throwSelectedItem() {
  Character* player = getPlayer();
  if (player == nullptr || machinaPhysici == nullptr) return;
  const InventoryIdentifier selected(InventoryIdentifier::FirstRow, hotbar.firstSelection());
  const ItemStack item = player->inventory.getItemStack(selected);
  if (item.count < 1) return;
  int64_t type = -1;
  // Torches are thrown as ThrowableTorchType and mechanisms by their own type. Anything else asks
  // for type -1.
  if (item.category == ItemCategory::Blocks && item.itemId == BlockId::Torch) type = ThrowableTorchType;
  if (item.category == ItemCategory::Mechanisms) type = item.itemId;
  Mechanism* prototype = mechanismPrototype(type);
  // Only prototypes that are free bodies can be thrown.
  if (prototype == nullptr || !prototype->isFreeBody()) return;
  const Vertex<3, double> p = getPlayerPosition();
  const Vertex<3, float> facing = player->getFacing();
  const float lift[3] = {0.1f, 0.0f, 0.75f};
  Vertex<3, float> at;
  // The start is 0.1 along x, 0.75 up and one unit along the facing from the player, moved into
  // the physics frame.
  for (int i = 0; i < 3; ++i) at[i] = float(p[i]) + lift[i] + facing[i] - machinaPhysici->origin[i];
  // Made on the top face of the block below the cell it is thrown from, so that whatever it
  // does at once (a torch lights its cell) happens where it is.
  int64_t cell[3];
  // The world cell comes from truncating the world coordinates.
  for (int i = 0; i < 3; ++i) cell[i] = int64_t(at[i] + machinaPhysici->origin[i]);
  // Face 5 is +z, the top face of the block one below.
  Mechanism* m = createMechanismOfType(type, cell[0], cell[1], cell[2] - 1, 5);
  if (m == nullptr) return;
  // The place from creation is replaced by the throw's start before the body is added to physics.
  m->position = at;
  btCollisionObject* body = machinaPhysici->addMechanism(m, true);
  m->angleZ = player->yaw;
  // 15 units along the facing plus the player's own velocity, with a spin about x.
  for (int i = 0; i < 3; ++i) m->velocity[i] = 15.0f * facing[i] + player->velocity[i];
  if (btRigidBody* rigid = btRigidBody::upcast(body)) {
    rigid->setLinearVelocity(btVector3(m->velocity[0], m->velocity[1], m->velocity[2]));
    rigid->setAngularVelocity(btVector3(1, 0, 0));
  }
  player->inventory.decrementItemStack(selected);
}

// Needs a current world, which is dereferenced.
void ArsTalpinis::wireMechanism(int64_t id) { wires.click(*currentWorld, id); }

void ArsTalpinis::cycleWireIndex(int64_t id) { wires.cycle(*currentWorld, id); }

// A hovered id whose mechanism is gone is forgotten first. The second hoveredMechanism call below
// then reads as 0 and hovered is null.
void ArsTalpinis::updateWireLabel() {
  const int64_t hoveredId = hand.hoveredMechanism();
  if (hoveredId != 0 && currentWorld->getMechanism(hoveredId) == nullptr) hand.forgetMechanism(hoveredId);
  Character* player = getPlayer();
  TextDisplay* statusLabel = screenSet.statusLabel();
  if (player == nullptr || statusLabel == nullptr) return;
  // While an item is selected, the label shows the player's status message and is hidden when that
  // message is empty.
  if (player->getSelectedItemId() != 0) {
    const std::string text = player->getStatusMessage();
    if (text.empty()) {
      statusLabel->hide(false);
    } else {
      statusLabel->show(false);
      statusLabel->setText(text);
      statusLabel->matchTextDimensions();
    }
    return;
  }
  Mechanism* hovered = hand.hoveredMechanism() != 0 ? currentWorld->getMechanism(hand.hoveredMechanism()) : nullptr;
  // Otherwise the label shows only when the wire tool offers an index for the hovered mechanism.
  if (!wires.offersIndex(hovered)) {
    if (statusLabel->showing) statusLabel->hide(false);
    return;
  }
  if (!statusLabel->showing) statusLabel->show(false);
  statusLabel->setText(wires.label());
  statusLabel->matchTextDimensions();
}

}  // namespace Quillmere

#include "physics/MachinaPhysici.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/Printer_t.h"
#include "geometry/BulletConversions.h"
#include "physics/PhysicsMechanism.h"
#include "physics/Character.h"
#include "physics/Construction.h"
#include "physics/ConstructionMotionState.h"
#include "physics/GameEntity.h"
#include "physics/MotionStates.h"
#include "physics/btGrappleConstraint.h"
#include "world/Chunk.h"
#include "world/World.h"
#include "world/WorldLinks.h"

namespace Quillmere {

MachinaPhysici* machinaPhysici = nullptr;
LinkSlot<ReferencePointKeeper> ReferencePointKeeper::game("keep the floating reference point");

namespace {

constexpr float maxSpeed = 40.0f;
constexpr float fixedStep = 1.0f / 60.0f;
constexpr int maxSubSteps = 100;
constexpr float shiftDistance = 500.0f;
// How far inside the span's edge the player is stopped. The motion state reports a position a
// little ahead of the body's last sub-step; the margin keeps that within the span too.
constexpr double worldSpanInset = 0.25;

void clampVelocity(btRigidBody* body) {
  btVector3 v = body->getLinearVelocity();
  const btScalar speed = v.length();
  if (speed > maxSpeed) body->setLinearVelocity(v * (maxSpeed * (1.0f / speed)));
}

// The static things a swept capsule can run into: block bodies and fixed mechanisms, never the body
// itself, a sensor or anything else that gives no contact response.
class StaticSweep : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  StaticSweep(const btRigidBody* body, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), body(body) {
    if (const btBroadphaseProxy* proxy = body->getBroadphaseHandle()) {
      m_collisionFilterGroup = proxy->m_collisionFilterGroup;
      m_collisionFilterMask = proxy->m_collisionFilterMask;
    }
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object != body && object->isStaticObject() && object->hasContactResponse();
  }

 private:
  const btRigidBody* body;
};

// The world's calls into the physics world, answered by the current one; a character or
// construction record needs no physics world at all.
class PhysicsWorldLinks : public WorldLinks::Physics {
 public:
  void wakeMechanismsNear(int64_t x, int64_t y, int64_t z) override {
    if (machinaPhysici) machinaPhysici->wakeMechanismsNear(x, y, z);
  }

  void registerGameEntity(Character* character) override {
    if (machinaPhysici) machinaPhysici->registerGameEntity(character);
  }

  bool entityOnGround(const GameEntity* entity) override { return entity->onGround; }

  void physicsOrigin(double origin[3]) override {
    int64_t block[3] = {0, 0, 0};
    double decimal[3] = {0, 0, 0};
    if (machinaPhysici) machinaPhysici->getReferencePoint(block, decimal);
    for (int i = 0; i < 3; ++i) origin[i] = double(block[i]) + decimal[i];
  }

  bool entityPosition(const GameEntity* entity, Vertex<3, float>& position) override {
    position = entity->position;
    return true;
  }

  bool mechanismPosition(Mechanism* mechanism, Vertex<3, float>& position) override {
    PhysicsMechanism* part = physicsPart(mechanism);
    if (part == nullptr) return false;
    position = part->getPhysicsPosition();
    return true;
  }

  // A loaded mechanism sleeps until something touches it.
  void addMechanismBody(Mechanism* mechanism) override {
    if (machinaPhysici) machinaPhysici->addMechanism(mechanism, false);
  }

  int32_t characterType(Character* character) override { return character->entityType; }

  bool writeCharacter(Character* character, Orvel::stream& stream) override {
    character->serializeData(stream);
    return !stream.failed();
  }

  size_t characterRecordSize(Character* character) override { return character->getSerializedSize(); }

  Character* readCharacter(int32_t type, Orvel::stream& stream) override {
    std::unique_ptr<GameEntity> entity(createEntityOfType(type));
    if (!entity) return nullptr;
    entity->unserializeData(stream);
    if (stream.failed()) return nullptr;
    return static_cast<Character*>(entity.release());
  }

  bool writeConstruction(Construction* construction, Orvel::stream& stream) override {
    construction->serializeData(stream);
    return !stream.failed();
  }

  // A construction whose record cannot be read leaves neither the World nor the physics world
  // holding it.
  Construction* readConstruction(Orvel::stream& stream, int64_t* id) override {
    auto construction = std::make_unique<Construction>();
    construction->unserializeData(stream);
    if (stream.failed()) {
      if (currentWorld && currentWorld->getConstruction(construction->id) == construction.get())
        currentWorld->constructions.erase(construction->id);
      if (machinaPhysici) machinaPhysici->removeConstruction(construction.get());
      return nullptr;
    }
    if (id) *id = construction->id;
    return construction.release();
  }
};

PhysicsWorldLinks physicsWorldLinks;
// The links answer through whichever physics world is current, so they stay while any lives.
int livePhysicsWorlds = 0;

}  // namespace

MachinaPhysici::MachinaPhysici() {
  machinaPhysici = this;
  static const std::shared_ptr<btSoftBodyRigidBodyCollisionConfiguration> sharedConfiguration =
      std::make_shared<btSoftBodyRigidBodyCollisionConfiguration>();
  collisionConfiguration = sharedConfiguration;
  dispatcher = std::make_unique<btCollisionDispatcher>(collisionConfiguration.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  ghostPairCallback = std::make_unique<btGhostPairCallback>();
  broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(ghostPairCallback.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btSoftRigidDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                     collisionConfiguration.get());
  world->setGravity(btVector3(0, 0, -10));
  world->setForceUpdateAllAabbs(false);
  world->setInternalTickCallback(&MachinaPhysici::internalTick, nullptr, true);

  blockShape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
  blockShape->setMargin(0.001f);

  softBodyWorldInfo.m_broadphase = broadphase.get();
  softBodyWorldInfo.m_dispatcher = dispatcher.get();
  softBodyWorldInfo.air_density = 1.2f;
  softBodyWorldInfo.water_density = 0;
  softBodyWorldInfo.water_offset = 0;
  softBodyWorldInfo.water_normal = btVector3(0, 0, 0);
  softBodyWorldInfo.m_gravity = btVector3(0, 0, -10);

  ++livePhysicsWorlds;
  WorldLinks::physics.install(&physicsWorldLinks);
}

MachinaPhysici::~MachinaPhysici() {
  // Ropes belong to whoever made them; they only leave the world before the bodies they tie go.
  while (world->getNumConstraints() > 0)
    world->removeConstraint(world->getConstraint(world->getNumConstraints() - 1));
  while (world->getSoftBodyArray().size() > 0) world->removeSoftBody(world->getSoftBodyArray()[0]);
  for (BlockBodyRecord& r : blockBodies) {
    world->removeCollisionObject(r.object);
    delete static_cast<PhysicsEntity*>(r.object->getUserPointer());
    delete r.object;
  }
  for (auto& r : gameEntities) {
    world->removeRigidBody(r->body);
    world->removeCollisionObject(r->footSensor);
    delete r->body;
    delete r->footSensor;
  }
  for (auto& r : mechanisms) {
    world->removeRigidBody(r->body);
    delete r->body;
  }
  for (FixedMechanismRecord& r : fixedMechanisms) {
    world->removeCollisionObject(r.object);
    delete r.object;
  }
  for (auto& r : constructions) {
    world->removeRigidBody(r->body);
    if (r->construction && r->construction->compoundShape == r->compound)
      r->construction->compoundShape = nullptr;
    delete r->body;
  }
  for (btCollisionShape* s : collisionShapes) delete s;
  collisionShapes.clear();
  blockShape.reset();
  blockBodies.clear();
  blockBodyKeys.clear();
  gameEntities.clear();
  mechanisms.clear();
  fixedMechanisms.clear();
  constructions.clear();
  if (ropeFieldMade) softBodyWorldInfo.m_sparsesdf.Reset();
  world.reset();
  solver.reset();
  broadphase.reset();
  ghostPairCallback.reset();
  dispatcher.reset();
  collisionConfiguration.reset();
  if (--livePhysicsWorlds == 0) WorldLinks::physics.remove(&physicsWorldLinks);
  if (machinaPhysici == this) machinaPhysici = nullptr;
}

void MachinaPhysici::update(float dt) {
  // The blocks around game entities get their bodies before every sub-step (preTick).
  for (auto& r : gameEntities) r->preStep(dt);
  for (auto& r : mechanisms) {
    const int state = r->body->getActivationState();
    if (state != ISLAND_SLEEPING && state != DISABLE_SIMULATION) refreshBlocksAround(r.get());
  }
  for (auto& r : constructions) refreshBlocksAround(r.get());
  // Only a step reads the field, and its cells age by steps counted from its making, so making it
  // here is as good as making it with the world.
  if (!ropeFieldMade && world->getSoftBodyArray().size() > 0) {
    softBodyWorldInfo.m_sparsesdf.Initialize();
    ropeFieldMade = true;
  }

  world->stepSimulation(dt, maxSubSteps, fixedStep);

  assert(gameEntities.size() == 1);

  for (auto& r : gameEntities) keepInWorldSpan(*r);
  for (auto& r : constructions) keepInWorldSpan(*r);
  for (auto& r : mechanisms) r->copyVelocity();
  for (auto& r : constructions) r->updateVelocities();
  for (auto& r : gameEntities) {
    r->updateGroundContact(world.get(), dt);
    ContactSensorCallback sensor(r->body, r.get());
    world->contactTest(r->body, sensor);
  }
  countDownBlockBodies();
  forEachGameEntity(dt);

  if (!gameEntities.empty()) {
    const Vertex<3, float> p = gameEntities.front()->entity->position;
    const bool atOrigin = p[0] == 0 && p[1] == 0 && p[2] == 0;
    if (!atOrigin && std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) > shiftDistance)
      shiftReferencePoint(p);
  }

  if (ropeFieldMade) softBodyWorldInfo.m_sparsesdf.GarbageCollect();
}

void MachinaPhysici::internalTick(btDynamicsWorld*, float timeStep) {
  if (machinaPhysici) machinaPhysici->preTick(timeStep);
}

void MachinaPhysici::preTick(float timeStep) {
  for (auto& r : mechanisms) {
    r->mechanism->applyForces(r->body);
    clampVelocity(r->body);
  }
  for (auto& r : constructions) {
    btRigidBody* body = r->body;
    body->clearForces();
    body->applyGravity();
    r->construction->tick();
    clampVelocity(body);
    keepBodyInWorldSpan(body);
    const btVector3 v = body->getLinearVelocity();
    const btScalar s = v.length();
    if (s > 1) {
      btVector3 centre;
      btScalar radius = 0;
      body->getCollisionShape()->getBoundingSphere(centre, radius);
      const float drag = float(-0.3075 * double(radius) * double(radius) * double(s) * double(s));
      body->applyCentralForce(drag * v / s);
    }
  }
  // A long frame runs many sub-steps, and a falling player covers two thirds of a block in each:
  // the ground he reaches must have its bodies by then, not only the ground near where the frame
  // began. The entity's own position is written back only after the last sub-step.
  for (auto& r : gameEntities) {
    const btVector3& at = r->body->getWorldTransform().getOrigin();
    ensureBlockBodiesNear(Vertex<3, float>(at.x(), at.y(), at.z()));
    r->entity->update(r->body, timeStep);
    clampVelocity(r->body);
    keepBodyInWorldSpan(r->body);
    meetStaticBodiesInStep(*r, timeStep);
  }
}

// Every block is a box of its own. When one sub-step carries the capsule's rounded end past the
// face of the ground, the boxes on either side of a seam between columns each push it sideways out
// of themselves, the pushes cancel, and nothing holds it up: a fast fall onto a seam (the start of
// a world and the home key drop the player onto a corner of four columns) sinks into the ground,
// where the sides of the boxes then hold the player so that he can neither walk nor jump. So a
// sub-step that moves the capsule further than half its radius first sweeps it along that motion
// and takes off the part of the velocity that would carry it beyond the first static body it meets;
// it arrives touching that body, whose contacts then stop it as they stop a slow fall. Motion along
// the surface is left alone, and slower steps (walking, jumping) are never swept.
void MachinaPhysici::meetStaticBodiesInStep(GameEntityMotionState& record, float timeStep) {
  btRigidBody* body = record.body;
  if (record.capsule == nullptr || timeStep <= 0) return;
  const btScalar sweepAbove = 0.5f * record.capsule->getRadius();
  const btTransform& from = body->getWorldTransform();
  // A sweep that meets a wall the capsule slides along leaves the ground behind it to the next one.
  for (int sweep = 0; sweep < 3; ++sweep) {
    const btVector3 velocity = body->getLinearVelocity();
    // The forces (gravity above all) still add to the velocity before the sub-step moves the body.
    const btVector3 motion = (velocity + body->getTotalForce() * (body->getInvMass() * timeStep)) * timeStep;
    if (motion.length() <= sweepAbove) return;
    btTransform to = from;
    to.setOrigin(from.getOrigin() + motion);
    StaticSweep found(body, from.getOrigin(), to.getOrigin());
    world->convexSweepTest(record.capsule, from, to, found);
    if (!found.hasHit()) return;
    btVector3 normal = found.m_hitNormalWorld;
    if (normal.dot(motion) > 0) normal = -normal;
    const btScalar approach = -motion.dot(normal);
    if (approach <= 0) return;
    const btScalar beyond = approach * (1 - found.m_closestHitFraction);
    body->setLinearVelocity(velocity + normal * (beyond / timeStep));
  }
}

void MachinaPhysici::worldSpanRoom(double low[3], double high[3]) const {
  int64_t block[3];
  double decimal[3];
  getReferencePoint(block, decimal);
  for (int i = 0; i < 3; ++i) {
    const double reference = double(block[i]) + decimal[i];
    low[i] = worldSpanLow(i) + worldSpanInset - reference;
    high[i] = worldSpanHigh(i) - worldSpanInset - reference;
  }
}

bool MachinaPhysici::keepBodyInWorldSpan(btRigidBody* body) const {
  double low[3], high[3];
  worldSpanRoom(low, high);
  btTransform t = body->getWorldTransform();
  btVector3 o = t.getOrigin();
  btVector3 v = body->getLinearVelocity();
  bool beyond = false;
  for (int i = 0; i < 3; ++i) {
    if (double(o.m_floats[i]) < low[i]) {
      o.m_floats[i] = float(low[i]);
      v.m_floats[i] = std::max(v.m_floats[i], btScalar(0));
      beyond = true;
    } else if (double(o.m_floats[i]) > high[i]) {
      o.m_floats[i] = float(high[i]);
      v.m_floats[i] = std::min(v.m_floats[i], btScalar(0));
      beyond = true;
    }
  }
  if (!beyond) return false;
  t.setOrigin(o);
  body->setCenterOfMassTransform(t);
  body->setLinearVelocity(v);
  return true;
}

void MachinaPhysici::keepInWorldSpan(GameEntityMotionState& record) const {
  const bool bodyBeyond = keepBodyInWorldSpan(record.body);
  double low[3], high[3];
  worldSpanRoom(low, high);
  Vertex<3, float> p = record.entity->position;
  bool beyond = false;
  for (int i = 0; i < 3; ++i) {
    const double kept = std::clamp(double(p[i]), low[i], high[i]);
    if (kept != double(p[i])) {
      p[i] = float(kept);
      beyond = true;
    }
  }
  if (!beyond && !bodyBeyond) return;
  // Through the motion state, as any move of the body reaches the entity and its foot sensor.
  btTransform reported = record.body->getWorldTransform();
  if (beyond) reported.setOrigin(toBtVector3(p));
  record.setWorldTransform(reported);
}

void MachinaPhysici::keepInWorldSpan(ConstructionMotionState& record) const {
  const bool bodyBeyond = keepBodyInWorldSpan(record.body);
  double low[3], high[3];
  worldSpanRoom(low, high);
  btTransform pose = bodyBeyond ? record.body->getWorldTransform() : record.construction->transform;
  btVector3 o = pose.getOrigin();
  bool beyond = false;
  for (int i = 0; i < 3; ++i) {
    const double kept = std::clamp(double(o.m_floats[i]), low[i], high[i]);
    if (kept != double(o.m_floats[i])) {
      o.m_floats[i] = float(kept);
      beyond = true;
    }
  }
  if (!beyond && !bodyBeyond) return;
  pose.setOrigin(o);
  record.setWorldTransform(pose);
}

void MachinaPhysici::registerGameEntity(GameEntity* entity) {
  standardPrinter.newLine() << "GameEntity registered";
  const float width = entity->size[0], depth = entity->size[1], height = entity->size[2];
  auto* capsule = new btCapsuleShapeZ(width * 0.5f, float(double(height - width) + 0.01));
  capsule->setMargin(0.01f);
  collisionShapes.push_back(capsule);
  btVector3 inertia(0, 0, 0);
  capsule->calculateLocalInertia(entity->mass, inertia);

  auto record = std::make_unique<GameEntityMotionState>(entity);
  record->capsule = capsule;
  btRigidBody::btRigidBodyConstructionInfo info(entity->mass, record.get(), capsule, inertia);
  info.m_friction = 0;
  info.m_restitution = 0;
  info.m_linearDamping = 0;
  info.m_angularDamping = 0;
  auto* body = new btRigidBody(info);
  body->setUserPointer(static_cast<PhysicsEntity*>(entity));
  body->setAngularFactor(btVector3(0, 0, 0));
  body->activate();
  body->setActivationState(DISABLE_DEACTIVATION);
  body->setContactProcessingThreshold(0);
  record->body = body;

  auto* sensorShape = new btBoxShape(btVector3(0.1f * width, 0.1f * depth, 0.1f * height));
  sensorShape->setMargin(0.001f);
  collisionShapes.push_back(sensorShape);
  auto* sensor = new btPairCachingGhostObject();
  sensor->setCollisionShape(sensorShape);
  sensor->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
  sensor->activate();
  sensor->setActivationState(DISABLE_DEACTIVATION);
  record->footSensor = sensor;

  world->addRigidBody(body);
  world->addCollisionObject(sensor, 1, -1);
  gameEntities.push_back(std::move(record));
  refreshBlocksAround(entity);
}

btRigidBody* MachinaPhysici::getGameEntityBody(GameEntity* entity) const {
  for (auto& r : gameEntities)
    if (r->entity == entity) return r->body;
  return nullptr;
}

void MachinaPhysici::forEachGameEntity(float dt) {
  for (auto& r : gameEntities) r->entity->postStep(r->body, dt);
}

btRigidBody* MachinaPhysici::getMechanismBody(Mechanism* mechanism) const {
  for (auto& r : mechanisms)
    if (r->mechanism == physicsPart(mechanism)) return r->body;
  return nullptr;
}

btRigidBody* MachinaPhysici::getConstructionBody(Construction* construction) const {
  for (auto& r : constructions)
    if (r->construction == construction) return r->body;
  return nullptr;
}

ConstructionMotionState* MachinaPhysici::findConstructionRecord(Construction* construction) const {
  ConstructionMotionState* found = nullptr;
  for (auto& r : constructions)
    if (r->construction == construction) found = r.get();
  return found;
}

void MachinaPhysici::listOccupiedBoxes(std::vector<OccupiedBoxes::Box>& boxes) const {
  boxes.clear();
  if (currentWorld == nullptr) return;
  int64_t block[3];
  double decimal[3];
  getReferencePoint(block, decimal);
  auto add = [&](const btVector3& low, const btVector3& high) {
    OccupiedBoxes::Box box;
    for (int i = 0; i < 3; ++i) {
      const double reference = double(block[i]) + decimal[i];
      box.low[i] = reference + double(low[i]) - 1.0;
      box.high[i] = reference + double(high[i]) + 1.0;
    }
    boxes.push_back(box);
  };
  for (const Character* c : currentWorld->characters) {
    if (c == nullptr) continue;
    const btVector3 centre = toBtVector3(c->position), half = toBtVector3(c->size) * 0.5f;
    add(centre - half, centre + half);
  }
  for (const auto& entry : currentWorld->constructions) {
    Construction* c = entry.second;
    if (c == nullptr) continue;
    btVector3 low = c->transform.getOrigin(), high = low;
    if (const btRigidBody* body = getConstructionBody(c)) body->getAabb(low, high);
    add(low, high);
  }
}

void MachinaPhysici::getReferencePoint(int64_t block[3], double decimal[3]) const {
  if (ReferencePointKeeper* keeper = referenceKeeper ? referenceKeeper : ReferencePointKeeper::game.use()) {
    keeper->getReferencePoint(block, decimal);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    block[i] = 0;
    decimal[i] = 0;
  }
}

std::array<int64_t, 3> MachinaPhysici::blockOf(const Vertex<3, float>& p) const {
  int64_t block[3];
  double decimal[3];
  getReferencePoint(block, decimal);
  std::array<int64_t, 3> b;
  // Floor, not truncation: a point behind the reference point lies in the block below it.
  for (int i = 0; i < 3; ++i) b[i] = int64_t(std::floor(decimal[i] + double(p[i]))) + block[i];
  return b;
}

void MachinaPhysici::shiftReferencePoint(const Vertex<3, float>& wanted) {
  // The reference point follows the player, who stays within the span: so does the point.
  double low[3], high[3];
  worldSpanRoom(low, high);
  Vertex<3, float> p = wanted;
  for (int i = 0; i < 3; ++i) p[i] = float(std::clamp(double(p[i]), low[i], high[i]));
  standardPrinter.newLine(false) << "Adjusting reference point by : " << Vertex<3, double>(p);
  const btVector3 shift = toBtVector3(p);
  btCollisionObjectArray& objects = world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    btCollisionObject* object = objects[i];
    if (btRigidBody* body = btRigidBody::upcast(object)) {
      btTransform t = body->getWorldTransform();
      t.setOrigin(t.getOrigin() - shift);
      body->setCenterOfMassTransform(t);
    } else if (btSoftBody* soft = btSoftBody::upcast(object)) {
      soft->translate(-shift);
    } else {
      object->getWorldTransform().setOrigin(object->getWorldTransform().getOrigin() - shift);
      object->getInterpolationWorldTransform().setOrigin(
          object->getInterpolationWorldTransform().getOrigin() - shift);
    }
  }
  for (auto& r : mechanisms) {
    r->mechanism->adjustReferencePoint(p);
    r->body->activate();
  }
  for (auto& r : gameEntities) {
    r->entity->position = r->entity->position - p;
    r->entity->referencePointShifted(p);
  }
  for (FixedMechanismRecord& r : fixedMechanisms) r.mechanism->position = r.mechanism->position - p;
  for (auto& r : constructions) {
    btTransform& t = r->construction->transform;
    t.setOrigin(t.getOrigin() - shift);
  }
  btGrappleConstraint::shiftFixedAnchors(shift);
  origin = origin + p;
  if (ReferencePointKeeper* keeper = referenceKeeper ? referenceKeeper : ReferencePointKeeper::game.use())
    keeper->adjustReferencePoint(Vertex<3, double>(p));
  for (int i = 0; i < objects.size(); ++i) world->updateSingleAabb(objects[i]);
}

void MachinaPhysici::removeShape(btCollisionShape* shape) {
  for (size_t i = 0; i < collisionShapes.size(); ++i)
    if (collisionShapes[i] == shape) {
      collisionShapes[i] = collisionShapes.back();
      collisionShapes.pop_back();
      break;
    }
  delete shape;
}

}  // namespace Quillmere

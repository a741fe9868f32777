// The game's rigid-body simulation: one Bullet soft-rigid world and every physics object the game
// puts into it (entity capsules, mechanism bodies, construction compounds, and static boxes for
// the solid blocks near moving things). The game steps it once per frame; it copies the results
// back into the game objects and keeps the physics frame near its origin by moving the floating
// reference point. It owns every Bullet object it creates.
#pragma once

#include <BulletSoftBody/btSoftBody.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "core/LinkSlot.h"
#include "geometry/Vertex.h"
#include "world/OccupiedBoxes.h"

class btCollisionShape;
class btCollisionObject;
class btRigidBody;
class btBoxShape;
class btSoftRigidDynamicsWorld;
class btDynamicsWorld;
class btDbvtBroadphase;
class btCollisionDispatcher;
class btSequentialImpulseConstraintSolver;
class btSoftBodyRigidBodyCollisionConfiguration;
class btGhostPairCallback;

namespace Quillmere {

class GameEntity;
class Mechanism;
class PhysicsMechanism;
class Construction;
class GameEntityMotionState;
class MechanismMotionState;
class ConstructionMotionState;

// Whoever keeps the floating reference point: the world position of the physics frame's zero
// point is block + decimal. The game widget in play; a small keeper of its own in tests.
class ReferencePointKeeper {
 public:
  virtual ~ReferencePointKeeper() = default;
  virtual void getReferencePoint(int64_t block[3], double decimal[3]) const = 0;
  virtual void adjustReferencePoint(const Vertex<3, double>& shift) = 0;

  // The game widget's keeper, installed by the game (built above the physics) while it exists.
  static LinkSlot<ReferencePointKeeper> game;
};

struct BlockBodyRecord {
  btCollisionObject* object = nullptr;
  int64_t x = 0, y = 0, z = 0;
  int64_t countdown = 20;
};

struct FixedMechanismRecord {
  btCollisionObject* object = nullptr;
  PhysicsMechanism* mechanism = nullptr;
};

class MachinaPhysici {
 public:
  // Builds the Bullet world and becomes the current physics world.
  MachinaPhysici();
  // Frees every body, shape and record it made, then the world.
  ~MachinaPhysici();
  MachinaPhysici(const MachinaPhysici&) = delete;
  MachinaPhysici& operator=(const MachinaPhysici&) = delete;

  // One physics frame; dt in seconds.
  void update(float dt);

  // Game entities (the player): capsule body, foot sensor and record.
  void registerGameEntity(GameEntity* entity);
  btRigidBody* getGameEntityBody(GameEntity* entity) const;
  void forEachGameEntity(float dt);

  // Block bodies around moving things.
  btCollisionObject* addBlockBody(int64_t x, int64_t y, int64_t z);
  // A dug block loses its body at once.
  void removeBlockBody(int64_t x, int64_t y, int64_t z);
  void refreshBlocksAround(GameEntity* entity);
  void refreshBlocksAround(MechanismMotionState* record);
  void refreshBlocksAround(ConstructionMotionState* record);
  // A block changed between solid and not solid: movable mechanisms near it wake up.
  void wakeMechanismsNear(int64_t x, int64_t y, int64_t z);

  // Mechanisms: a dynamic body for a movable one (btRigidBody), else a static object.
  btCollisionObject* addMechanism(Mechanism* mechanism, bool awake = true);
  void removeMechanism(Mechanism* mechanism);
  // After the mechanism's size, pose or mass changed.
  void updateMechanism(Mechanism* mechanism);
  btRigidBody* getMechanismBody(Mechanism* mechanism) const;

  // Constructions: one compound body, one child per item.
  btRigidBody* addConstruction(Construction* construction);
  void removeConstruction(Construction* construction);
  // After the construction appended an item; (x, y, z) is a block item's local position.
  void addToConstruction(Construction* construction, float x, float y, float z);
  // After the construction moved its last item into the index.
  void removeFromConstruction(Construction* construction, int index);
  void recomputeConstruction(Construction* construction);
  btRigidBody* getConstructionBody(Construction* construction) const;
  ConstructionMotionState* findConstructionRecord(Construction* construction) const;

  // Moves every object of the physics frame by -p and the reference point by +p; a shift that
  // would take the reference point out of the span where chunks can be keyed goes only as far as
  // the player may (worldSpanRoom).
  void shiftReferencePoint(const Vertex<3, float>& p);
  // The physics-frame box the player and the constructions are kept in: the span where chunks
  // can be keyed, less a quarter block on every side. Beyond it the worker would stream chunks
  // whose keys are taken, and a save could not be loaded again.
  void worldSpanRoom(double low[3], double high[3]) const;
  // The reference point as its keeper holds it.
  void getReferencePoint(int64_t block[3], double decimal[3]) const;
  // The world block that holds a physics-frame position.
  std::array<int64_t, 3> blockOf(const Vertex<3, float>& p) const;
  // The world boxes of the current World's characters and constructions, each one block wider on
  // every side (they move on until the next list), for the worker's tree pass to leave out.
  void listOccupiedBoxes(std::vector<OccupiedBoxes::Box>& boxes) const;

  // World position of the physics frame's zero point.
  Vertex<3, float> origin;
  std::vector<btCollisionShape*> collisionShapes;
  // Shared by every physics world of the process: its pools of contact manifolds and collision
  // algorithms take megabytes, cleared as they are made, and a world gives back all it took
  // before it goes, so leaving a world and entering the next need not make them again.
  std::shared_ptr<btSoftBodyRigidBodyCollisionConfiguration> collisionConfiguration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btGhostPairCallback> ghostPairCallback;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btSoftRigidDynamicsWorld> world;
  // The one unit box of every block body and block item.
  std::unique_ptr<btBoxShape> blockShape;
  btSoftBodyWorldInfo softBodyWorldInfo;
  // Whether the ropes' distance field (softBodyWorldInfo.m_sparsesdf) has been made: with the
  // first step that has a rope, as most physics worlds never hold one.
  bool ropeFieldMade = false;
  int64_t countdownCursor = 0;
  std::vector<BlockBodyRecord> blockBodies;
  std::set<std::array<int64_t, 3>> blockBodyKeys;
  std::vector<std::unique_ptr<GameEntityMotionState>> gameEntities;
  std::vector<std::unique_ptr<MechanismMotionState>> mechanisms;
  std::vector<std::unique_ptr<ConstructionMotionState>> constructions;
  std::vector<FixedMechanismRecord> fixedMechanisms;
  // Null: the game widget keeps the reference point (zero while there is none).
  ReferencePointKeeper* referenceKeeper = nullptr;

 private:
  static void internalTick(btDynamicsWorld* world, float timeStep);
  void preTick(float timeStep);
  // Stops a game entity's or a construction's body at the edge of worldSpanRoom, as a wall
  // would: put back on it, its velocity out of the room taken away. True when it was beyond.
  bool keepBodyInWorldSpan(btRigidBody* body) const;
  // After a step: the body as above, and the position the motion state reported for the entity.
  void keepInWorldSpan(GameEntityMotionState& record) const;
  // After a step: the construction's body as above, and the pose its motion state reported,
  // which a save writes.
  void keepInWorldSpan(ConstructionMotionState& record) const;
  // Keeps one sub-step from carrying an entity's capsule into the static bodies ahead of it.
  void meetStaticBodiesInStep(GameEntityMotionState& record, float timeStep);
  void ensureBlockBody(int64_t x, int64_t y, int64_t z);
  // The blocks within four of the block holding a physics-frame point.
  void ensureBlockBodiesNear(const Vertex<3, float>& p);
  void countDownBlockBodies();
  void dropBlockBody(size_t index);
  void removeShape(btCollisionShape* shape);
};

// The one physics world, or null while none exists.
extern MachinaPhysici* machinaPhysici;

}  // namespace Quillmere

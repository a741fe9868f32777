// A free-moving object of the world that owns a capsule body and is saved with the world (the
// player character derives from it). The physics world keeps its position, velocity and ground
// contact current and calls its per-step hooks; the view angles give the orientation vectors
// that the view, the ray tests and the movement share.
#pragma once

#include <cstdint>

#include "core/ResourceWrapper.h"
#include "geometry/Vertex.h"
#include "physics/PhysicsEntity.h"

class btRigidBody;
class btTransform;

namespace Quillmere {

struct EntitySlot {
  int32_t kind = -1;
  int64_t id = -1;
  int64_t value = 0;
  bool isFree() const { return id == -1; }
};

class GameEntity : public PhysicsEntity, public ResourceWrapper {
 public:
  // A new entity: takes the next id of the process-wide counter and looks level along +x.
  explicit GameEntity(int32_t entityType);
  // An entity about to be read from a record: id, type, ground flag and mass come from the record.
  GameEntity();
  ~GameEntity() override;

  int32_t getPhysicsType() const override { return PhysicsTypes::Entity; }

  // Bullet moved the body: the position follows its origin.
  virtual void setWorldTransform(const btTransform& transform);
  // Once per fixed physics sub-step, before the solver.
  virtual void update(btRigidBody* body, float timeStep);
  // Once per frame, before and after the world is stepped.
  virtual void preStep(btRigidBody* body, float dt);
  virtual void postStep(btRigidBody* body, float dt);
  // A contact of the body, the point in the body's own frame.
  virtual void contact(const Vertex<3, float>& point);
  // The physics frame moved by p; the position itself has already been moved. Whatever else the
  // entity keeps in the physics frame moves here.
  virtual void referencePointShifted(const Vertex<3, float>& p) {}

  float getVersion() override { return 0.1f; }
  int32_t getResourceType() override { return 1; }
  size_t getSerializedSize() override;
  void serializeData(Orvel::stream& stream) override;
  void unserializeData(Orvel::stream& stream) override;
  // A subclass appends its own data to the record through these three.
  virtual size_t getSubclassDataSize();
  virtual void serializeSubclassData(Orvel::stream& stream);
  virtual void unserializeSubclassData(Orvel::stream& stream);

  const Vertex<3, float>& getPosition() const { return position; }
  // Unit vectors of the physics frame derived from yaw, pitch (and roll for getUp).
  Vertex<3, float> getFacing() const;
  Vertex<3, float> getLeft() const;
  Vertex<3, float> getUp() const;

  int64_t id = 0;
  int32_t reserved = 0;
  int32_t entityType = 0;
  bool onGround = false;
  float mass = 1.0f;
  int64_t groundConstructionId = 0;
  int32_t groundKind = 0;
  Vertex<3, float> position;
  Vertex<3, float> velocity;
  Vertex<3, float> spareVector;
  Vertex<3, float> size;
  float yaw = 0;
  // 0 looks straight up, 90 level, 180 straight down.
  float pitch = 0;
  float roll = 0;
  EntitySlot entitySlots[4];
};

// The id the next new game entity takes; 1 at start-up, never reset or saved.
extern int64_t nextGameEntityId;

// Rebuilds a saved entity of the given type (0: the player character); null for any other type.
GameEntity* createEntityOfType(int type);

}  // namespace Quillmere

// A developer's scene for trying the rigid-body engine apart from the game: its own physics
// world with a noise terrain of static cubes, two shuttling elevators and a box player that walks
// and jumps, drawn as flat boxes under a free-flying camera. The game never opens
// it; `dev_scenes bullet` does.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "widgets/OpenGLWidget.h"

class WorldCamera;
class btGhostObject;
class btGhostPairCallback;

namespace Quillmere {

// The drawing record of one box: its pose as an OpenGL column-order matrix.
struct TestBox {
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool isStatic = false;
  int kind = 0;  // 0 a cube, 1 an elevator, 2 the player
};

class BulletTest : public OpenGLWidget {
 public:
  class TestMotionState : public btMotionState {
   public:
    TestMotionState(const btTransform& start, TestBox* box) : transform(start), box(box) {}
    void getWorldTransform(btTransform& out) const override { out = transform; }
    void setWorldTransform(const btTransform& t) override { t.getOpenGLMatrix(box->matrix); }
    btTransform transform;
    TestBox* box;
  };
  class ElevatorMotionState : public btMotionState {
   public:
    ElevatorMotionState(const btTransform& start, TestBox* box, float direction)
        : transform(start), box(box), direction(direction) {}
    void getWorldTransform(btTransform& out) const override;
    void setWorldTransform(const btTransform& t) override;
    btTransform transform;
    TestBox* box;
    btRigidBody* body = nullptr;
    float direction;
  };
  class PlayerMotionState : public btMotionState {
   public:
    PlayerMotionState(const btTransform& start, TestBox* box) : transform(start), box(box) {}
    void getWorldTransform(btTransform& out) const override { out = transform; }
    void setWorldTransform(const btTransform& t) override;
    btTransform transform;
    TestBox* box;
    btRigidBody* body = nullptr;
    btGhostObject* footSensor = nullptr;
  };

  std::unique_ptr<btDefaultCollisionConfiguration> collisionConfiguration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btGhostPairCallback> ghostPairCallback;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamicsWorld;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<TestBox>> boxes;
  std::vector<std::unique_ptr<btCollisionObject>> bodies;
  WorldCamera* camera = nullptr;
  std::vector<std::unique_ptr<ElevatorMotionState>> elevators;
  std::vector<std::unique_ptr<PlayerMotionState>> players;

  explicit BulletTest(Widget* parent = nullptr);
  ~BulletTest() override;

  void update(float dt) override;
  bool keyPressed(InputEvent& event) override;
  bool keyReleased(InputEvent& event) override;
  void customDraw() override;

  void addStaticBox(float x, float y, float z);
  void addTestBox(float x, float y, float z);
  void addElevator(float x, float y, float z);
  void addPlayer(float x, float y, float z);

 private:
  std::vector<std::unique_ptr<btMotionState>> motionStates;
  bool printedBoxCount = false;
};

}  // namespace Quillmere

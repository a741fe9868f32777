/*
 * Runs a rigid-body scene of its own. The constructor builds a Bullet world, stacks static cubes
 * into a noise-shaped terrain, and adds two elevators and a player box. Bullet reports each moving
 * body's pose through its motion state, which copies the pose into that body's TestBox matrix;
 * customDraw reads only those matrices. update drives the elevators, and drives the player from
 * the file-scope walking input that keyPressed and keyReleased set, then steps the world. The
 * player's foot sensor is a ghost object that follows the body, and it decides whether a jump is
 * allowed.
 */
#include "BulletTest.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <GL/glew.h>

#include "core/Printer_t.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Texture.h"
#include "gui/InputEvent.h"
#include "gui/WindowingSystem_t.h"
#include "gui/WorldCamera.h"
#include "world/PerlinNoise.h"

namespace Quillmere {

namespace {

// Corners of a cube spanning -1 to 1 on each axis; customDraw scales them for each kind to match
// that shape's half extents.
const float cubeCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Four corner indices per face, ordered so that the cross product of the first two edges points
// out of the cube. For example, face 0 gives (2,0,0) × (0,-2,0) = (0,0,-4), the outward normal of
// the z = -1 face.
const int cubeFaces[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

// The player's walking input; one scene is driven at a time.
float moveX = 0.0f, moveY = 0.0f;
// The first elevator ever made goes up, every later one down.
bool nextElevatorGoesUp = true;

// A pure translation to (x, y, z) with no rotation, used for every starting pose.
btTransform at(float x, float y, float z) {
  btTransform t;
  t.setIdentity();
  t.setOrigin(btVector3(x, y, z));
  return t;
}

}  // namespace

// Besides reporting the stored pose, this refreshes the drawing matrix, so the elevator's box is
// placed as soon as Bullet first asks for its pose, before any step.
void BulletTest::ElevatorMotionState::getWorldTransform(btTransform& out) const {
  out = transform;
  transform.getOpenGLMatrix(box->matrix);
}

// Stores the new pose so the next getWorldTransform returns it.
void BulletTest::ElevatorMotionState::setWorldTransform(const btTransform& t) {
  transform = t;
  t.getOpenGLMatrix(box->matrix);
}

// Keeps the foot sensor 0.11 below the body on every pose update. The sensor has the same half
// height but a smaller footprint, so its bottom pokes out under the player and overlaps whatever
// the player stands on.
void BulletTest::PlayerMotionState::setWorldTransform(const btTransform& t) {
  transform = t;
  t.getOpenGLMatrix(box->matrix);
  // The sensor is attached in addPlayer only after the body exists, so any pose update before that
  // skips it.
  if (footSensor != nullptr) {
    btTransform feet = t;
    feet.setOrigin(t.getOrigin() - btVector3(0, 0, 0.11f));
    footSensor->setWorldTransform(feet);
  }
}

BulletTest::BulletTest(Widget* parent) : OpenGLWidget(parent) {
  camera = new WorldCamera();
  camera->translation[2] = -30.0f;
  camera->rotation[0] = -60.0f;

  collisionConfiguration = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(collisionConfiguration.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  ghostPairCallback = std::make_unique<btGhostPairCallback>();
  // Without this callback, ghost objects never collect their overlapping pairs, and the
  // foot-sensor test in keyPressed could never pass.
  broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(ghostPairCallback.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamicsWorld = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                            collisionConfiguration.get());
  // Gravity along -z makes z the up axis throughout the scene.
  dynamicsWorld->setGravity(btVector3(0, 0, -10));
  dynamicsWorld->setForceUpdateAllAabbs(false);
  // This first shape is shared by every static cube; addStaticBox relies on it staying at the
  // front.
  shapes.push_back(std::make_unique<btBoxShape>(btVector3(1, 1, 1)));

  PerlinNoise noise;
  noise.setSizeX(64);
  noise.setSizeY(64);
  noise.setSizeZ(64);
  noise.setSizeW(3);
  noise.randomize(-1);
  noise.frequencyX = noise.frequencyY = noise.frequencyZ = noise.frequencyW = 0.1f;
  // A 21 by 21 grid of columns 2 units apart, so cubes with half extent 1 touch. Each column holds
  // int(5 × noise) + 1 cubes from z = -10 upward. Noise 0.6 gives h = 3 and cubes at -10, -8, -6
  // and -4. Truncation toward zero turns -0.1 into h = 0 and one cube; a column is left empty only
  // when 5 × noise is -1 or lower.
  for (int i = -10; i <= 10; ++i)
    for (int j = -10; j <= 10; ++j) {
      const int h = int(5.0f * noise.octaveNoise2(float(i), float(j)));
      for (int k = 0; k <= h; ++k) addStaticBox(2.0f * i, 2.0f * j, -10.0f + 2.0f * k);
    }
  // Order matters here: the first elevator takes the upward direction and the one at z = 20 the
  // downward, with the player dropped between them.
  addElevator(0, 0, 0);
  addPlayer(0.1f, 0.1f, 12);
  addElevator(0, 0, 20);
  if (windowingSystem != nullptr) windowingSystem->giveFocusTo(this);
}

// Objects are removed from the world first, because the bodies member is destroyed before
// dynamicsWorld. The foot sensor and its shape are held by raw pointers, so they are freed here by
// hand.
BulletTest::~BulletTest() {
  for (auto& object : bodies) dynamicsWorld->removeCollisionObject(object.get());
  for (auto& player : players)
    if (player->footSensor != nullptr) {
      dynamicsWorld->removeCollisionObject(player->footSensor);
      delete player->footSensor->getCollisionShape();
      delete player->footSensor;
    }
  // The camera is an entity of the frame: it leaves through the deletion queue.
  camera->die();
}

// A static cube has no motion state, so its drawing matrix is written once here. It sits in the
// static filter group and its mask excludes that group, so static cubes never pair with each other
// in the broadphase.
void BulletTest::addStaticBox(float x, float y, float z) {
  auto box = std::make_unique<TestBox>();
  box->isStatic = true;
  at(x, y, z).getOpenGLMatrix(box->matrix);
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(shapes.front().get());
  object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
  object->forceActivationState(ISLAND_SLEEPING);
  object->setWorldTransform(at(x, y, z));
  dynamicsWorld->addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  bodies.push_back(std::move(object));
  boxes.push_back(std::move(box));
}

// A dynamic cube of mass 1 with its own shape; its motion state is owned by motionStates and only
// updates the drawing matrix.
void BulletTest::addTestBox(float x, float y, float z) {
  auto box = std::make_unique<TestBox>();
  shapes.push_back(std::make_unique<btBoxShape>(btVector3(1, 1, 1)));
  btCollisionShape* shape = shapes.back().get();
  btVector3 inertia(0, 0, 0);
  shape->calculateLocalInertia(1.0f, inertia);
  auto state = std::make_unique<TestMotionState>(at(x, y, z), box.get());
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, state.get(), shape, inertia);
  info.m_friction = 0.5f;
  info.m_linearSleepingThreshold = 0.8f;
  info.m_angularSleepingThreshold = 1.0f;
  auto body = std::make_unique<btRigidBody>(info);
  body->activate();
  body->setDeactivationTime(1.0f);
  dynamicsWorld->addRigidBody(body.get());
  motionStates.push_back(std::move(state));
  bodies.push_back(std::move(body));
  boxes.push_back(std::move(box));
}

// An elevator is a 4 by 4 by 2 slab of mass 1 that can move only along z and never rotates.
// Deactivation is disabled so it keeps moving under the velocity that update sets each frame. Its
// direction comes from nextElevatorGoesUp, which only the first call finds true.
void BulletTest::addElevator(float x, float y, float z) {
  auto box = std::make_unique<TestBox>();
  box->kind = 1;
  shapes.push_back(std::make_unique<btBoxShape>(btVector3(2, 2, 1)));
  btCollisionShape* shape = shapes.back().get();
  btVector3 inertia(0, 0, 0);
  shape->calculateLocalInertia(1.0f, inertia);
  const float direction = nextElevatorGoesUp ? 1.0f : -1.0f;
  nextElevatorGoesUp = false;
  auto state = std::make_unique<ElevatorMotionState>(at(x, y, z), box.get(), direction);
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, state.get(), shape, inertia);
  info.m_friction = 0.5f;
  auto body = std::make_unique<btRigidBody>(info);
  body->setLinearFactor(btVector3(0, 0, 1));
  body->setAngularFactor(0.0f);
  body->setLinearVelocity(btVector3(0, 0, 0.05f * direction));
  body->setActivationState(DISABLE_DEACTIVATION);
  dynamicsWorld->addRigidBody(body.get());
  // update reaches the body through this motion state, so the link must be set before the first
  // step.
  state->body = body.get();
  elevators.push_back(std::move(state));
  bodies.push_back(std::move(body));
  boxes.push_back(std::move(box));
}

// The player is a 1.6 by 1.6 by 4 box that cannot rotate and never deactivates. Its near-zero
// friction keeps ground contact from slowing the horizontal speed that update sets.
void BulletTest::addPlayer(float x, float y, float z) {
  auto box = std::make_unique<TestBox>();
  box->kind = 2;
  shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.8f, 0.8f, 2.0f)));
  btCollisionShape* shape = shapes.back().get();
  shape->setMargin(0.1f);
  btVector3 inertia(0, 0, 0);
  shape->calculateLocalInertia(1.0f, inertia);
  auto state = std::make_unique<PlayerMotionState>(at(x, y, z), box.get());
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, state.get(), shape, inertia);
  info.m_friction = 0.001f;
  auto body = std::make_unique<btRigidBody>(info);
  body->setAngularFactor(0.0f);
  body->setActivationState(DISABLE_DEACTIVATION);
  dynamicsWorld->addRigidBody(body.get());
  // The foot sensor is a ghost box slightly narrower than the player. It has no contact response,
  // so it only records overlaps, and it sits in group 1 with a mask of all bits.
  auto* sensor = new btGhostObject();
  sensor->setCollisionShape(new btBoxShape(btVector3(0.7f, 0.7f, 2.0f)));
  sensor->setCollisionFlags(sensor->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  sensor->setActivationState(DISABLE_DEACTIVATION);
  sensor->setWorldTransform(at(x, y, z - 0.11f));
  dynamicsWorld->addCollisionObject(sensor, 1, -1);
  state->body = body.get();
  state->footSensor = sensor;
  players.push_back(std::move(state));
  bodies.push_back(std::move(body));
  boxes.push_back(std::move(box));
}

void BulletTest::update(float dt) {
  OpenGLWidget::update(dt);
  if (windowingSystem != nullptr)
    setDimensions(float(windowingSystem->guiWidth), float(windowingSystem->guiHeight), 1.0f);
  // The upward force of 10 on a mass of 1 cancels the gravity of -10, since the linear factor z is
  // 1. The velocity is then overwritten to 3 units per second up or down.
  for (auto& elevator : elevators) {
    btRigidBody* body = elevator->body;
    body->applyCentralForce(btVector3(0, 0, 10.0f * body->getLinearFactor().z()));
    body->setLinearVelocity(btVector3(0, 0, 3.0f * elevator->direction));
  }
  // Horizontal velocity comes straight from the input, 2 units per second per axis. The vertical
  // part is kept, so falls and jumps continue.
  for (auto& player : players) {
    const btVector3 v = player->body->getLinearVelocity();
    player->body->setLinearVelocity(btVector3(2.0f * moveX, 2.0f * moveY, v.z()));
  }
  // Advances dt/60 seconds of simulation in fixed 1/60-second substeps, at most 10 per call.
  dynamicsWorld->stepSimulation(dt / 60.0f, 10, 1.0f / 60.0f);
  // Prints the number of boxes once, on the first update.
  if (!printedBoxCount) {
    standardPrinter.newLine() << "NBOXES: " << boxes.size();
    printedBoxCount = true;
  }
}

bool BulletTest::keyPressed(InputEvent& event) {
  switch (event.keyCode) {
    case 'w':
      moveY = 1.0f;
      return true;
    case 's':
      moveY = -1.0f;
      return true;
    case 'a':
      moveX = -1.0f;
      return true;
    case 'd':
      moveX = 1.0f;
      return true;
    case ' ':
      // The sensor always overlaps the player's own body, so a count above one means something
      // else is under the feet. The jump adds 7 × inverse mass to the vertical speed, which is +7
      // for the player's mass of 1.
      if (!players.empty() && players.front()->footSensor->getNumOverlappingObjects() > 1) {
        btRigidBody* body = players.front()->body;
        btVector3 v = body->getLinearVelocity();
        v.setZ(v.z() + 7.0f * body->getInvMass() * body->getLinearFactor().z());
        body->setLinearVelocity(v);
      }
      return true;
    default:
      return camera->keyPressed(event);
  }
}

// Releasing either key of an axis stops movement on that axis, even while the opposite key is
// still held.
bool BulletTest::keyReleased(InputEvent& event) {
  switch (event.keyCode) {
    case 'w':
    case 's':
      moveY = 0.0f;
      return true;
    case 'a':
    case 'd':
      moveX = 0.0f;
      return true;
    default:
      return camera->keyReleased(event);
  }
}

void BulletTest::customDraw() {
  beginGLDrawing(false);
  // Shaders and textures are unbound so the boxes draw with fixed-function lighting and glColor.
  OrvelShaderProgram::unbind();
  Texture::unbind();
  glLoadIdentity();
  camera->applyViewTransform();
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_COLOR_MATERIAL);
  // Pass 0 draws the static cubes and pass 1 the moving boxes.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& box : boxes) {
      if (box->isStatic != (pass == 0)) continue;
      float scale[3] = {1, 1, 1};
      // The scales match the shapes' half extents: the player is 0.8, 0.8, 2 in green, an elevator
      // 2, 2, 1 in blue, and a cube 1 in red.
      if (box->kind == 2) {
        scale[0] = scale[1] = 0.8f;
        scale[2] = 2.0f;
        glColor4f(0, 1, 0, 1);
      } else if (box->kind == 1) {
        scale[0] = scale[1] = 2.0f;
        glColor4f(0, 0, 1, 1);
      } else {
        glColor4f(1, 0, 0, 1);
      }
      glPushMatrix();
      glMultMatrixf(box->matrix);
      glBegin(GL_QUADS);
      for (const auto& face : cubeFaces) {
        btVector3 c[3];
        for (int k = 0; k < 3; ++k)
          c[k] = btVector3(cubeCorners[face[k]][0], cubeCorners[face[k]][1], cubeCorners[face[k]][2]);
        // The normal is computed from the unscaled corners; for an axis-aligned box, scaling does
        // not change a face normal's direction.
        const btVector3 normal = (c[1] - c[0]).cross(c[2] - c[1]).normalized();
        glNormal3f(normal.x(), normal.y(), normal.z());
        for (int k = 0; k < 4; ++k) {
          const float* p = cubeCorners[face[k]];
          glVertex3f(p[0] * scale[0], p[1] * scale[1], p[2] * scale[2]);
        }
      }
      glEnd();
      glPopMatrix();
    }
  // Own drawing leaves the state as the compositor expects to find it.
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  endGLDrawing();
}

}  // namespace Quillmere

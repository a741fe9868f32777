/*
 * Flies the player by setting the body's velocity at each sub-step. Entering turns off the body's
 * gravity, because the velocity formula carries its own sink; leaving restores it. preStep turns
 * and banks the view once per frame. update sets the velocity and feeds speed back from the climb
 * angle. contact marks walls ahead so that update can count them. The key and mouse handlers only
 * set the rates that preStep and update read.
 */
#include "physics/GliderControlMode.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "core/ResourceWrapper.h"
#include "geometry/BulletConversions.h"
#include "geometry/LLVertexArray.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Texture.h"
#include "physics/Character.h"
#include "physics/CharacterContext.h"
#include "physics/GearTextures.h"
#include "physics/MachinaPhysici.h"
#include "world/BlockTypes.h"
#include "world/World.h"

namespace Quillmere {

namespace {

constexpr float sinkSpeed = 5.0f;
constexpr float fullLift = 8.0f;
constexpr float pushRate = 0.12f;
constexpr float stickRange = 300.0f;
constexpr int32_t stallTicks = 10;
// A long frame still turns the glider no further than the physics world simulates.
constexpr float maxStepsPerFrame = 100.0f;

btRigidBody* ownerBody(Character* owner) {
  return machinaPhysici ? machinaPhysici->getGameEntityBody(owner) : nullptr;
}

}  // namespace

void GliderControlMode::enter() {
  if (btRigidBody* body = ownerBody(owner)) body->setGravity(btVector3(0, 0, 0));
  const Vertex<3, float> v = owner->velocity;
  const float length = v.magnitude();
  const float along = length > 0 ? owner->getFacing().dot(v / length) * length : 0.0f;
  // along is facing · v. On the ground the start speed is along + 10. In the air it is at least
  // 10, so a dive at 15 keeps 15 and a drop at 4 starts at 10.
  if (owner->onGround)
    speed = along + 10.0f;
  else
    speed = along > 10.0f ? along : 10.0f;
  owner->landingWait = true;
}

void GliderControlMode::leave() {
  if (btRigidBody* body = ownerBody(owner)) body->setGravity(btVector3(0, 0, -10));
}

void GliderControlMode::preStep(btRigidBody*, float dt) {
  const bool gimbleLock = CharacterContext::current().gimbleLock();
  // The frame is cut into steps of a sixtieth of a second, the last one partial. A dt of 1/40
  // gives n = 1.5: a step of 1, then one of 0.5.
  float n = std::min(dt * 59.999989f, maxStepsPerFrame);
  float& roll = owner->roll;
  while (n > 0) {
    const float step = std::min(n, 1.0f);
    n -= 1.0f;
    owner->yaw += step * turnRate;
    owner->pitch += step * pitchRate;
    if (gimbleLock) owner->clampPitch();
    // Turning banks toward ±60 degrees by a share that shrinks as the bank grows. Turning left
    // adds 1 per step from roll 0, only 0.5 from 30, and nothing at 60.
    if (turnRate > 0) {
      if (roll < 60) {
        const float remaining = (60.0f + roll) * -0.008333334f + 1.0f;
        roll = float(roll + 2.0 * double(remaining) * double(step) * double(std::fabs(turnRate)));
      }
    } else if (turnRate < 0) {
      if (roll > -60) {
        const float remaining = 1.0f + (roll - 60.0f) * 0.008333334f;
        roll = float(roll + -2.0 * double(remaining) * double(step) * double(std::fabs(turnRate)));
      }
    } else if (roll > 0) {
      roll -= std::fabs(roll) * 0.016666668f * step;
    } else if (roll < 0) {
      roll += std::fabs(roll) * 0.016666668f * step;
    }
  }
}

void GliderControlMode::update(btRigidBody* body, float) {
  speed += acceleration;
  const float maxVelocity = CharacterContext::current().maxVelocity();
  // A speed limit of 0 or less (a damaged settings file) flies nowhere instead of dividing by it.
  const float s = maxVelocity > 0 ? std::min(std::max(speed, 0.0f), maxVelocity) : 0.0f;
  const float liftShare = maxVelocity > 0 ? s / maxVelocity : 0.0f;
  const Vertex<3, float> f = owner->getFacing(), u = owner->getUp();
  // With MaxVelocity 20 and speed 10, the lift is 4 along up. Against the sink of 5, an upright up
  // vector leaves a net sink of 1.
  const Vertex<3, float> v = u * (liftShare * fullLift) + f * s - Vertex<3, float>(0, 0, sinkSpeed);
  if (body) body->setLinearVelocity(toBtVector3(v));
  // Climbing drains speed and diving adds it. A facing z of 0.5 at s 10 and MaxVelocity 20 costs
  // 0.5·0.5·10/60 ≈ 0.042 per sub-step.
  if (maxVelocity > 0) speed = float(speed + double(f[2]) * -0.5 * (double(s) / double(maxVelocity * 3.0f)));

  if (wallContact) {
    if (++contactTicks > stallTicks) {
      speed = 0;
      contactTicks = 0;
    }
  } else if (contactTicks > 0) {
    --contactTicks;
  }
  // The flag is cleared every sub-step, so only contacts reported since the last update count.
  wallContact = false;
}

void GliderControlMode::contact(const Vertex<3, float>& point) {
  const Vertex<3, float> v = owner->velocity.normalized();
  const Vertex<3, float> p = point.normalized();
  // Only points lying within about 84 degrees of the direction of motion are considered.
  if (p.dot(v) <= 0.1f || !currentWorld) return;
  // The block test starts at the feet, half the height below the centre, and looks at the four
  // horizontal neighbours on that level.
  Vertex<3, float> feet = owner->position;
  feet[2] -= 0.5f * owner->size[2];
  const BlockCoordinate b = Character::blockContaining(feet);
  const int64_t neighbours[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
  for (const auto& n : neighbours) {
    const uint8_t* block = currentWorld->getBlock(b[0] + n[0], b[1] + n[1], b[2]);
    if (block && isBlockId(*block) && !blockTypes[*block].isSolid()) {
      wallContact = true;
      return;
    }
  }
}

bool GliderControlMode::keyDown(const InputEvent& event) {
  switch (event.keyCode) {
    case 'w':
      // A take-off from the ground starts at a speed of at least 10. Resetting contactTicks
      // restarts the stall count.
      if (owner->onGround) speed = std::max(speed, 10.0f);
      acceleration = pushRate;
      contactTicks = 0;
      return true;
    case 's':
      acceleration = -pushRate;
      return true;
    case SpaceKey:
      if (owner->onGround) {
        speed = 7;
        contactTicks = 0;
      }
      return true;
    case LeftArrowKey:
      turnRate = 1;
      return true;
    case RightArrowKey:
      turnRate = -1;
      return true;
    case UpArrowKey:
      // Pitch 0 looks straight up, so lowering pitch raises the nose.
      pitchRate = -1;
      return true;
    case DownArrowKey:
      pitchRate = 1;
      return true;
    default:
      return false;
  }
}

bool GliderControlMode::keyUp(const InputEvent& event) {
  switch (event.keyCode) {
    case 'w':
    case 's':
      acceleration = 0;
      return true;
    case LeftArrowKey:
    case RightArrowKey:
      turnRate = 0;
      return true;
    case UpArrowKey:
    case DownArrowKey:
      pitchRate = 0;
      return true;
    default:
      return false;
  }
}

bool GliderControlMode::mouseMoved(const InputEvent& event) {
  mouseOffsetX = std::min(std::max(mouseOffsetX + float(event.deltaX), -stickRange), stickRange);
  mouseOffsetY = std::min(std::max(mouseOffsetY + float(event.deltaY), -stickRange), stickRange);
  // Full deflection of 300 gives a rate of ±1, as an arrow key does; an offset of +150 turns at
  // -0.5 degrees per sixtieth.
  turnRate = mouseOffsetX * -0.0033333334f;
  pitchRate = mouseOffsetY * 0.0033333334f;
  return true;
}

void GliderControlMode::draw() {
  Texture* sheet = GearTextures::glider();
  if (sheet) {
    sheet->bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  // The sheet is drawn in immediate mode, so no shader program or vertex array may stay bound.
  OrvelShaderProgram::unbind();
  LLVertexArray::unbind();

  const Vertex<3, double> f(owner->getFacing()), u(owner->getUp());
  const Vertex<3, double> s = f.cross(u);
  // The centre sits a third of the height above the position, 0.3 ahead and 0.2 along up. s = f ×
  // u gives the span.
  const Vertex<3, double> c = Vertex<3, double>(owner->position) +
                              Vertex<3, double>(0, 0, owner->size[2] * 0.3333333333333333) + f * 0.3 +
                              u * 0.2;
  // The leading edge rises and the trailing edge drops by w: level flight gives 0.2, and falling
  // at 10 gives 0.125.
  const double w = owner->velocity[2] * 0.0075 + 0.2;
  const Vertex<3, double> corners[4] = {c - f - s - u * w, c + f - s + u * w, c + f + s + u * w,
                                        c - f + s - u * w};
  const float texture[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(texture[i][0], texture[i][1]);
    glVertex3d(corners[i][0], corners[i][1], corners[i][2]);
  }
  glEnd();
}

// Only the speed is saved: the 4 bytes that getSerializedSize reports.
void GliderControlMode::serializeData(Orvel::stream& stream) { Orvel::writeF32(stream, speed); }

void GliderControlMode::unserializeData(Orvel::stream& stream) { speed = Orvel::readF32(stream); }

}  // namespace Quillmere

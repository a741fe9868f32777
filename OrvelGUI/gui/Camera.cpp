/*
 * Sets up the camera's default key bindings and reads its rates and extra bindings from
 * configuration. The motion, key handling and view of this base do nothing.
 */
#include "gui/Camera.h"

#include "core/ConfigurationArgument.h"

Camera::Camera() : Entity(nullptr) {
  const struct {
    uint32_t key;
    uint32_t modifiers;
    CameraAction action;
  } defaults[] = {
      {'w', 0, 5},  {'s', 0, 6},  {'a', 0, 1},  {'d', 0, 2},  {'z', 0, 14},  {'x', 0, 13},  {1000, 0, 1},
      {1001, 0, 2}, {1002, 0, 5}, {1003, 0, 6}, {1000, 1, 7}, {1001, 1, 8},  {1002, 1, 10}, {1003, 1, 9},
      {'q', 0, 4},  {'e', 0, 3},  {1000, 8, 7}, {1001, 8, 8}, {1002, 8, 10}, {1003, 8, 9},
  };
  // Bindings are keyed on the exact key and modifier bits, so one key bound with modifier values
  // 0, 1 and 8 makes three separate entries.
  for (const auto& d : defaults) bindKey(d.key, d.modifiers, d.action);
}

Camera::~Camera() = default;

void Camera::configure(const ConfigurationArgument& argument) {
  if (argument.keyIs("key binding")) {
    const Vertex<3, int> binding = argument.to<Vertex<3, int>>();
    bindKey(static_cast<uint32_t>(binding[0]), static_cast<uint32_t>(binding[1]), binding[2]);
  } else if (argument.keyIs("velocity")) {
    velocity = argument.to<float>();
  } else if (argument.keyIs("acceleration")) {
    acceleration = argument.to<float>();
  } else if (argument.keyIs("angular velocity")) {
    angularVelocity = argument.to<float>();
  } else if (argument.keyIs("angular acceleration")) {
    angularAcceleration = argument.to<float>();
  } else {
    // Keys not named here go to Entity.
    Entity::configure(argument);
  }
}

void Camera::update(float) {}
bool Camera::keyPressed(InputEvent&) { return false; }
bool Camera::keyReleased(InputEvent&) { return false; }
void Camera::applyViewTransform() {}

void Camera::bindKey(uint32_t keyCode, uint32_t modifiers, CameraAction action) {
  // Assigning replaces any earlier action for the same pair, so a configured "key binding"
  // overrides a default.
  keyMap[KeyPair(keyCode, modifiers)] = action;
}

int32_t Camera::getCameraType() { return PlainCamera; }
Vertex<3, float> Camera::getPosition() { return Vertex<3, float>(0.0f, 0.0f, 0.0f); }

CameraAction Camera::actionFor(uint32_t keyCode, uint32_t modifiers) const {
  auto found = keyMap.find(KeyPair(keyCode, modifiers));
  // A key held with modifiers that have no binding of their own gives 0, not its unmodified
  // action.
  return found == keyMap.end() ? 0 : found->second;
}

/*
 * Implements the world camera's motion. Bound keys turn into numbered actions, and applyAction
 * turns each action into a -1, 0 or +1 input on one axis. Each update ramps the velocities toward
 * those inputs and adds them onto the pan, the distance and the turns. The mouse wheel writes
 * shared static state that the next update reads as a zoom. viewMatrix turns the stored pan,
 * distance and turns into the matrix that applyViewTransform puts onto the current OpenGL matrix.
 */
#include "gui/WorldCamera.h"

#include <GL/glew.h>

#include <cmath>

#include "core/ConfigurationArgument.h"
#include "core/OrvelNumeric.h"
#include "core/Printer_t.h"
#include "geometry/OrvelTransformation.h"
#include "gui/Conflux_t.h"

float WorldCamera::ticksSinceScroll = 0.0f;
float WorldCamera::scrollInput = 0.0f;
float WorldCamera::zoomVelocity = 0.0f;
uint32_t WorldCamera::releasedModifiers = 0;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives the modifier bit of a modifier key's code, and 0 for any other key.
uint32_t modifierBitOfKey(int32_t keyCode) {
  switch (keyCode) {
    case ControlKey:
      return ControlModifier;
    case ShiftKey:
      return ShiftModifier;
    case CommandKey:
      return CommandModifier;
    case AlternateKey:
      return AlternateModifier;
    default:
      return 0;
  }
}

// out := out x r, both column-major 4 x 4.
void rightMultiply(double out[16], const double r[16]) {
  // The product goes into a scratch matrix first, because out is read on every step of the sum and
  // writing into it early would spoil later entries.
  double result[16];
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += out[4 * k + row] * r[4 * c + k];
      result[4 * c + row] = sum;
    }
  for (int i = 0; i < 16; ++i) out[i] = result[i];
}

void translationMatrix(double m[16], double x, double y, double z) {
  // The indices where i % 5 is 0 are 0, 5, 10 and 15, the diagonal, so this starts from the
  // identity; the column-major offset sits in entries 12 to 14.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1 : 0;
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

// Right-handed rotation about one coordinate axis (0 X, 1 Y, 2 Z), as glRotatef builds it.
void axisRotationMatrix(double m[16], double degrees, int axis) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1 : 0;
  const double radians = degrees * kPi / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  // a and b are the two other axes. For Z they are X and Y, so at 90 degrees c is 0 and s is 1,
  // and the X axis goes to Y.
  const int a = (axis + 1) % 3;
  const int b = (axis + 2) % 3;
  m[4 * a + a] = c;
  m[4 * b + b] = c;
  m[4 * a + b] = s;
  m[4 * b + a] = -s;
}

}  // namespace

WorldCamera::WorldCamera() {
  // Z and X change the distance; W, S and the up and down arrows pan along y. All are bound with
  // modifier mask 0, the mask that keyReleased uses in its last lookup.
  bindKey('z', 0, 4);
  bindKey('x', 0, 3);
  bindKey('w', 0, 6);
  bindKey('s', 0, 5);
  bindKey(UpArrowKey, 0, 6);
  bindKey(DownArrowKey, 0, 5);
}

WorldCamera::~WorldCamera() = default;

void WorldCamera::configure(const ConfigurationArgument& argument) {
  if (argument.keyIs("translations")) {
    translation = argument.to<Vertex<3, float>>();
  } else if (argument.keyIs("rotations")) {
    rotation = argument.to<Vertex<3, float>>();
  } else {
    Camera::configure(argument);
  }
}

void WorldCamera::update(float dt) {
  // A scroll drives exactly one update. mouseScrolled zeroes the counter, so the first update
  // after it keeps scrollInput, and the next one finds the counter at 1 and clears it.
  if (ticksSinceScroll > 0) scrollInput = 0;
  ticksSinceScroll += 1;

  // Holding Shift halves every pan, zoom and turn step in this tick.
  const float s = (conflux != nullptr && (conflux->modifierState & ShiftModifier)) ? 0.5f : 1.0f;

  for (int i = 0; i < 3; ++i) {
    // Each velocity moves toward its input times the top speed; approach gets dt times the
    // acceleration as its step.
    approach(translationVelocity[i], translationInput[i] * velocity, dt * acceleration);
    approach(rotationVelocity[i], rotationInput[i] * angularVelocity, dt * angularAcceleration);
  }
  // The wheel zoom uses the linear speed and acceleration, the same ones that drive the pan.
  approach(zoomVelocity, scrollInput * velocity, dt * acceleration);

  // The pan follows the heading the view had before this tick's turn.
  const float heading = static_cast<float>(static_cast<double>(rotation[2] * 0.0055555557f) * kPi);
  const double c = std::cos(static_cast<double>(heading));
  const double n = std::sin(static_cast<double>(heading));
  const double vx = translationVelocity[0];
  const double vy = translationVelocity[1];
  const double step = static_cast<double>(dt) * s;
  // The key velocity is rotated by minus the heading before it is added. At a heading of 90
  // degrees, c is 0 and n is 1, so vx moves y by -vx·step and vy moves x by +vy·step.
  translation[0] = static_cast<float>(translation[0] + c * vx * step);
  translation[1] = static_cast<float>(translation[1] - n * vx * step);
  translation[0] = static_cast<float>(translation[0] + n * vy * step);
  translation[1] = static_cast<float>(translation[1] + c * vy * step);

  // Both the wheel zoom and the distance keys push along the view axis.
  translation[2] += (dt * zoomVelocity + dt * translationVelocity[2]) * s;
  for (int i = 0; i < 3; ++i) rotation[i] += s * rotationVelocity[i] * dt;
}

bool WorldCamera::applyAction(CameraAction action, bool pressed) {
  // Odd actions drive their axis toward +1 and even ones toward -1; on release an axis goes to 0
  // whichever of its two actions is named.
  const float sign = (action % 2 == 1) ? 1.0f : -1.0f;
  switch (action) {
    case 1:
    case 2:
      translationInput[0] = pressed ? sign : 0.0f;
      return true;
    case 3:
    case 4:
      translationInput[2] = pressed ? sign : 0.0f;
      return true;
    case 5:
    case 6:
      translationInput[1] = pressed ? sign : 0.0f;
      return true;
    case 7:
    case 8:
      // Left (7) turns the scene the negative way about Z.
      rotationInput[2] = pressed ? -sign : 0.0f;
      return true;
    case 9:
    case 10:
      rotationInput[0] = pressed ? sign : 0.0f;
      return true;
    default:
      // The callers in this file ignore the false result.
      errorPrinter.newLine() << "WorldCamera reached an unrecognized action: " << action;
      return false;
  }
}

bool WorldCamera::keyPressed(InputEvent& event) {
  const CameraAction action =
      actionFor(static_cast<uint32_t>(event.keyCode), static_cast<uint32_t>(event.modifiers));
  // Action 0 means the key has no binding, so the event is left for others.
  if (action == 0) return false;
  applyAction(action, true);
  return true;
}

bool WorldCamera::keyReleased(InputEvent& event) {
  const uint32_t key = static_cast<uint32_t>(event.keyCode);
  const uint32_t held = static_cast<uint32_t>(event.modifiers);
  // The modifiers may have changed since the press. Suppose Shift goes up before the key: the
  // first lookup still finds the Shift binding, because Shift's bit was kept in releasedModifiers.
  // All three lookups are made before that set changes.
  const CameraAction actions[3] = {actionFor(key, held | releasedModifiers), actionFor(key, held),
                                   actionFor(key, 0)};

  // Bits, not a sum: letting go of the same modifier twice must not name another one.
  const uint32_t modifierBit = modifierBitOfKey(event.keyCode);
  // Releasing a modifier adds its bit to the set; releasing any other key empties it.
  if (modifierBit != 0)
    releasedModifiers |= modifierBit;
  else
    releasedModifiers = 0;

  bool handled = false;
  for (CameraAction action : actions) {
    // One action can come back from several lookups; clearing it twice only sets the same input to
    // 0 again.
    if (action == 0) continue;
    handled = true;
    applyAction(action, false);
  }
  return handled;
}

bool WorldCamera::mouseScrolled(InputEvent& event) {
  ticksSinceScroll = 0;
  // A positive deltaY gives a negative zoom input. The event is always taken.
  scrollInput = -static_cast<float>(event.deltaY);
  return true;
}

void WorldCamera::viewMatrix(double out[16]) const {
  // Because each factor is multiplied on the right, a point is first panned, then turned about Z,
  // Y and X in that order, and last pushed along the view axis.
  translationMatrix(out, 0, 0, translation[2]);
  double factor[16];
  for (int axis = 0; axis < 3; ++axis) {
    axisRotationMatrix(factor, rotation[axis], axis);
    rightMultiply(out, factor);
  }
  translationMatrix(factor, translation[0], translation[1], 0);
  rightMultiply(out, factor);
}

void WorldCamera::applyViewTransform() {
  double m[16];
  viewMatrix(m);
  // The view is multiplied onto whatever matrix is current, so the caller sets the matrix mode and
  // the starting matrix.
  glMultMatrixd(m);
}

int32_t WorldCamera::getCameraType() { return WorldCameraType; }

Vertex<3, float> WorldCamera::getPosition() {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  rotateMatrixX(m, -rotation[0]);
  rotateMatrixY(m, -rotation[1]);
  rotateMatrixZ(m, -rotation[2]);
  // The distance offset is carried back through the turns with their signs flipped; the pan is
  // undone separately.
  const Vertex<3, float> back = transformPointByMatrix(m, Vertex<3, float>(0.0f, 0.0f, -translation[2]));
  return Vertex<3, float>(-translation[0], -translation[1], 0.0f) + back;
}

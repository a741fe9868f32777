/*
 * A free-flying look-at camera: key events set seven input fields, and update turns them each
 * frame into velocities for the eye and the angles. update first recomputes forward, right and up
 * from the angles through updateAxes, then moves eye and angles by velocity times dt, so it must
 * run before the view is drawn. viewMatrix then builds the view from the eye and those axes. While
 * an input is held the velocity jumps straight to full value. Once all inputs are zero it eases
 * back to rest.
 */
#include "gui/ObserverCamera.h"

#include <GL/glew.h>

#include <cmath>

#include "core/ConfigurationArgument.h"
#include "core/OrvelNumeric.h"
#include "core/Printer_t.h"
#include "geometry/OrvelTransformation.h"
#include "gui/Conflux_t.h"

ObserverCamera::ObserverCamera() {
  // Actions 7 and 8 (theta) and 10 and 9 (phi) are bound to four key codes, each under modifier
  // value 0 and again under modifier value 1.
  for (uint32_t modifiers : {0u, 1u}) {
    bindKey(1000, modifiers, 7);
    bindKey(1001, modifiers, 8);
    bindKey(1002, modifiers, 10);
    bindKey(1003, modifiers, 9);
  }
}

ObserverCamera::~ObserverCamera() = default;

void ObserverCamera::configure(const ConfigurationArgument& argument) {
  if (argument.keyIs("eye")) {
    eye.value = argument.to<Vertex<3, float>>();
  } else if (argument.keyIs("theta")) {
    angles.value[0] = argument.to<float>();
  } else if (argument.keyIs("phi")) {
    angles.value[1] = argument.to<float>();
  } else if (argument.keyIs("up")) {
    // A single float is spread over all three components; updateAxes overwrites up on every
    // update.
    const float v = argument.to<float>();
    up = Vertex<3, float>(v, v, v);
  } else {
    Camera::configure(argument);
  }
}

void ObserverCamera::updateAxes() {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  rotateMatrixX(m, angles.value[1]);
  rotateMatrixZ(m, angles.value[0]);
  forward = transformPointByMatrix(m, Vertex<3, float>(0.0f, 0.0f, 1.0f));
  right = transformPointByMatrix(m, Vertex<3, float>(1.0f, 0.0f, 0.0f));
  up = transformPointByMatrix(m, Vertex<3, float>(0.0f, 1.0f, 0.0f));
}

void ObserverCamera::update(float dt) {
  updateAxes();

  // Camera-relative inputs are summed with the world X and Z inputs. Holding forward and right
  // gives forward + right, which normalize brings to unit length, so diagonal motion is no faster
  // than straight motion.
  Vertex<3, float> d = forward * forwardInput + right * rightInput + up * upInput +
                       Vertex<3, float>(worldXInput, 0.0f, worldZInput);
  if (std::fabs(d[0]) > 0.0001f || std::fabs(d[1]) > 0.0001f || std::fabs(d[2]) > 0.0001f) {
    d.normalize();
    eye.acceleration = d * acceleration;
    eye.velocity = d * velocity;
  } else {
    // With no input held, each velocity component is stepped toward 0 by approach, with dt times
    // the acceleration stored while an input was held as the step.
    for (int i = 0; i < 3; ++i) approach(eye.velocity[i], 0.0f, dt * eye.acceleration[i]);
  }

  // Both components share the angularVelocity factor, which normalize removes again. Holding theta
  // and phi together gives (0.707, 0.707) before scaling.
  Vertex<2, float> a(thetaInput * angularVelocity, phiInput * angularVelocity);
  if (std::fabs(a[0]) > 0.0001f || std::fabs(a[1]) > 0.0001f) {
    a.normalize();
    angles.acceleration = a * angularAcceleration;
    angles.velocity = a * angularVelocity;
  } else {
    for (int i = 0; i < 2; ++i) approach(angles.velocity[i], 0.0f, dt * angles.acceleration[i]);
  }

  // Shift halves the step of both movement and turning; the stored velocities stay as they are.
  const float s = (conflux != nullptr && (conflux->modifierState & ShiftModifier)) ? 0.5f : 1.0f;
  eye.value += eye.velocity * (s * dt);
  angles.value += angles.velocity * (s * dt);
}

bool ObserverCamera::applyAction(InputEvent& event, bool pressed) {
  uint32_t key = static_cast<uint32_t>(event.keyCode);
  // Codes 65 to 90 are moved up by 32, and Shift is masked out of the modifiers, so a key reaches
  // the same binding with or without Shift.
  if (key >= 65 && key <= 90) key += 32;
  const uint32_t modifiers = static_cast<uint32_t>(event.modifiers) & ~static_cast<uint32_t>(ShiftModifier);
  const CameraAction action = actionFor(key, modifiers);
  // Unbound keys answer false. An out-of-range action is reported but still counts as handled.
  if (action == 0) return false;
  if (action < 0 || action > 14) {
    errorPrinter.newLine() << "ObserverCamera reached an unrecognized action: " << action;
    return true;
  }
  float* inputs[] = {&rightInput, &upInput,     &forwardInput, &thetaInput,
                     &phiInput,   &worldXInput, &worldZInput};
  // The turning pair 7 / 8 runs theta the other way round.
  const float signs[] = {1, 1, 1, -1, 1, 1, 1};
  // Actions pair up per input: 1 and 2 drive rightInput, 3 and 4 upInput, and so on up to 13 and
  // 14 for worldZInput. The odd action of a pair sets +1 and the even one -1, times the sign, so
  // action 7 sets thetaInput to -1. Releasing either key of a pair zeroes the shared input.
  const int axis = (action - 1) / 2;
  const bool first = (action % 2) == 1;
  if (!pressed)
    *inputs[axis] = 0;
  else
    *inputs[axis] = (first ? 1.0f : -1.0f) * signs[axis];
  return true;
}

bool ObserverCamera::keyPressed(InputEvent& event) { return applyAction(event, true); }
bool ObserverCamera::keyReleased(InputEvent& event) { return applyAction(event, false); }

void ObserverCamera::viewMatrix(double out[16]) const {
  // The look-at of the eye towards eye + forward, as gluLookAt builds it.
  double f[3] = {forward[0], forward[1], forward[2]};
  // A zero-length forward or side vector is left as it is rather than divided by zero.
  const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  if (fl > 0)
    for (double& c : f) c /= fl;
  const double u0[3] = {up[0], up[1], up[2]};
  // side = forward × up, and the rebuilt up = side × forward. With the defaults forward (0,0,1)
  // and up (0,1,0), side is (-1,0,0) and up stays (0,1,0).
  double s[3] = {f[1] * u0[2] - f[2] * u0[1], f[2] * u0[0] - f[0] * u0[2], f[0] * u0[1] - f[1] * u0[0]};
  const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  if (sl > 0)
    for (double& c : s) c /= sl;
  const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
  const double e[3] = {eye.value[0], eye.value[1], eye.value[2]};
  // Column-major: element (row r, column c) at 4c + r.
  const double rows[3][3] = {{s[0], s[1], s[2]}, {u[0], u[1], u[2]}, {-f[0], -f[1], -f[2]}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[4 * c + r] = rows[r][c];
    // The translation column is minus each row dotted with the eye. With the default rows and eye
    // (0,0,-10), out[14] = -10.
    out[12 + r] = -(rows[r][0] * e[0] + rows[r][1] * e[1] + rows[r][2] * e[2]);
    out[4 * r + 3] = 0;
  }
  out[15] = 1;
}

void ObserverCamera::applyViewTransform() {
  double m[16];
  viewMatrix(m);
  // glMultMatrixd multiplies onto the current OpenGL matrix, so the caller sets the matrix mode
  // and any starting matrix first.
  glMultMatrixd(m);
}

int32_t ObserverCamera::getCameraType() { return ObserverCameraType; }
Vertex<3, float> ObserverCamera::getPosition() { return eye.value; }

// Applies at once to the stored angles, bypassing velocity and acceleration.
void ObserverCamera::rotateBy(float dtheta, float dphi) { angles.value += Vertex<2, float>(dtheta, dphi); }
void ObserverCamera::translateBy(float dx, float dy, float dz) { eye.value += Vertex<3, float>(dx, dy, dz); }

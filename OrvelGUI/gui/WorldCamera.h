// The camera that looks at a scene from a pan, three turns and a distance: keys pan within the
// scene's plane along the current heading, change the distance and turn about Z and X, and the
// mouse wheel zooms. Every motion ramps up and down with the camera's accelerations.
#pragma once

#include "gui/Camera.h"

class WorldCamera : public Camera {
 public:
  // x and y shift the scene within its XY plane; z pushes it along the view axis.
  Vertex<3, float> translation;
  Vertex<3, float> translationVelocity;
  // Degrees about X, Y and Z.
  Vertex<3, float> rotation;
  Vertex<3, float> rotationVelocity;
  // Each component -1, 0 or +1 while a key holds it; no key drives the turn about Y.
  Vertex<3, float> translationInput;
  Vertex<3, float> rotationInput;

  // The wheel is shared by every world camera: one scroll feeds the next update of each of them.
  static float ticksSinceScroll;
  static float scrollInput;
  static float zoomVelocity;
  // Modifier bits whose keys went up since the last release of another key, so that a release
  // can still stop a motion that was started with a modifier held.
  static uint32_t releasedModifiers;

  WorldCamera();
  ~WorldCamera() override;

  // "translations" and "rotations", each a vector of three numbers.
  void configure(const ConfigurationArgument& argument) override;
  void update(float dt) override;
  bool keyPressed(InputEvent& event) override;
  bool keyReleased(InputEvent& event) override;
  bool mouseScrolled(InputEvent& event) override;
  void applyViewTransform() override;
  int32_t getCameraType() override;
  // The eye point: the origin carried back through the view transform.
  Vertex<3, float> getPosition() override;

  // T(0, 0, z) Rx Ry Rz T(x, y, 0), column-major as OpenGL takes it.
  void viewMatrix(double out[16]) const;

 private:
  // Sets (pressed) or clears the input an action drives; false for an unrecognized action.
  bool applyAction(CameraAction action, bool pressed);
};

// The look-at camera: its eye point flies along the camera's own axes or the world's X and Z, its
// view turns by theta (about world Z) and phi (about X), starting at full speed and gliding to a
// stop. The windowing system keeps one as the view through which the GUI is drawn and picked.
#pragma once

#include "gui/Camera.h"
#include "gui/DeltaVariable.h"

class ObserverCamera : public Camera {
 public:
  DeltaVariable<Vertex<3, float>> eye{Vertex<3, float>(0.0f, 0.0f, -10.0f)};
  Vertex<3, float> up{0.0f, 1.0f, 0.0f};
  Vertex<3, float> right{1.0f, 0.0f, 0.0f};
  Vertex<3, float> forward{0.0f, 0.0f, 1.0f};
  float rightInput = 0;
  float forwardInput = 0;
  float upInput = 0;
  float worldXInput = 0;
  float worldZInput = 0;
  float thetaInput = 0;
  float phiInput = 0;
  // (theta, phi) in degrees, not wrapped.
  DeltaVariable<Vertex<2, float>> angles;

  ObserverCamera();
  ~ObserverCamera() override;

  // "eye" (a float vector of three), "theta", "phi", "up" (all three components).
  void configure(const ConfigurationArgument& argument) override;
  void update(float dt) override;
  bool keyPressed(InputEvent& event) override;
  bool keyReleased(InputEvent& event) override;
  void applyViewTransform() override;
  int32_t getCameraType() override;
  Vertex<3, float> getPosition() override;

  virtual void rotateBy(float dtheta, float dphi);
  virtual void translateBy(float dx, float dy, float dz);

  // The look-at view from the eye along forward, column-major as OpenGL takes it.
  void viewMatrix(double out[16]) const;
  // The forward, right and up axes for the current angles.
  void updateAxes();

 private:
  // Action 0 answers false; the others set (or, released, clear) one input and answer true.
  bool applyAction(InputEvent& event, bool pressed);
};

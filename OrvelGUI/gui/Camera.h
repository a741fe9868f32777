// The base of the keyboard-driven cameras: an entity with a table that binds a key (with the
// modifier keys held) to a camera action, four motion rates, and the operations through which a
// holder applies the camera's view and asks for its kind and position.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "geometry/Vertex.h"
#include "gui/Entity.h"

// 0 is no action; 1 to 14 drive one input axis each, in pairs of opposite sign.
typedef int32_t CameraAction;

enum CameraType : int32_t {
  PlainCamera = 0,
  ObserverCameraType = 1,
  WorldCameraType = 2,
};

class Camera : public Entity {
 public:
  // (key code, modifier bits), ordered by key code first.
  typedef std::pair<uint32_t, uint32_t> KeyPair;

  float velocity = 1.0f;
  float angularVelocity = 1.0f;
  float acceleration = 0.1f;
  float angularAcceleration = 0.1f;
  std::map<KeyPair, CameraAction> keyMap;

  // Not part of any tree; joins the application object's update set.
  Camera();
  ~Camera() override;

  // "key binding" (an integer (key, modifiers, action) vector), "velocity", "acceleration",
  // "angular velocity", "angular acceleration".
  void configure(const ConfigurationArgument& argument) override;
  void update(float dt) override;
  // The base handles no key and fires nothing.
  bool keyPressed(InputEvent& event) override;
  bool keyReleased(InputEvent& event) override;

  // Multiplies the current OpenGL matrix by the camera's view.
  virtual void applyViewTransform();
  virtual void bindKey(uint32_t keyCode, uint32_t modifiers, CameraAction action);
  virtual int32_t getCameraType();
  virtual Vertex<3, float> getPosition();

  // The action bound to exactly this pair, 0 when none is.
  CameraAction actionFor(uint32_t keyCode, uint32_t modifiers) const;
};

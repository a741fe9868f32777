// The camera base and the observer camera: bindings, key normalisation, motion and gliding to
// rest, turning, and configuration keys.
#include <gtest/gtest.h>

#include <cmath>

#include "core/ConfigurationArgument.h"
#include "gui/Camera.h"
#include "gui/Conflux_t.h"
#include "gui/ObserverCamera.h"

namespace {

using V3f = Vertex<3, float>;
using V2f = Vertex<2, float>;

// Fixture with a fresh application object per test. Each test creates the observer camera, and
// TearDown deletes it before the application.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { app = new Conflux_t(); }
  void TearDown() override {
    delete camera;
    delete app;
  }
  // Builds a key press with the given code and modifier bits and returns whether the camera
  // handled it.
  bool press(int32_t key, uint64_t modifiers = 0) {
    InputEvent e;
    e.kind = KeyPress;
    e.keyCode = key;
    e.modifiers = modifiers;
    return camera->keyPressed(e);
  }
  bool release(int32_t key, uint64_t modifiers = 0) {
    InputEvent e;
    e.kind = KeyRelease;
    e.keyCode = key;
    e.modifiers = modifiers;
    return camera->keyReleased(e);
  }
  Conflux_t* app = nullptr;
  ObserverCamera* camera = nullptr;
};

// Component-wise comparison with a tolerance, reporting which component failed.
void expectNear(const Vertex<3, float>& a, const Vertex<3, float>& b, float tolerance = 1e-4f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

// The base camera sits at the origin with default bindings. A binding matches only its exact
// modifier bits, so adding bit 8 to modifier 1 finds no action (0). Configuration names match
// regardless of case and whitespace, and a key binding is given as (key, modifiers, action).
TEST_F(CameraTest, KindsAnswerTheirTypeAndBaseBindingsMatchExactly) {
  Camera* plain = new Camera();
  EXPECT_EQ(plain->getCameraType(), 0);
  EXPECT_EQ(plain->getPosition(), V3f(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(plain->actionFor('w', 0), 5);
  EXPECT_EQ(plain->actionFor(1000, 1), 7);
  EXPECT_EQ(plain->actionFor(1000, 1 | 8), 0);
  plain->bindKey('w', 0, 0);
  EXPECT_EQ(plain->actionFor('w', 0), 0);
  plain->configure(ConfigurationArgument("Angular\tVelocity", 3.0f));
  EXPECT_FLOAT_EQ(plain->angularVelocity, 3.0f);
  plain->configure(ConfigurationArgument("ANGULARVELOCITY", 4.0f));
  EXPECT_FLOAT_EQ(plain->angularVelocity, 4.0f);
  plain->configure(ConfigurationArgument("key binding", Vertex<3, int>(120, 2, 9)));
  EXPECT_EQ(plain->actionFor(120, 2), 9);
  delete plain;

  camera = new ObserverCamera();
  EXPECT_EQ(camera->getCameraType(), 1);
  // The observer turns with the plain arrows too.
  EXPECT_EQ(camera->actionFor(1000, 0), 7);
  EXPECT_EQ(camera->actionFor(1003, 1), 9);
}

// By default the observer stands at z −10, looking along +z with +y up. Angles of (−180, −180)
// turn it to look along −z while up stays +y.
TEST_F(CameraTest, AtRestTheCameraLooksAlongZAndStaysPut) {
  camera = new ObserverCamera();
  camera->update(1);
  EXPECT_EQ(camera->getPosition(), V3f(0.0f, 0.0f, -10.0f));
  expectNear(camera->forward, V3f(0, 0, 1));
  expectNear(camera->up, V3f(0, 1, 0));
  camera->angles.value = V2f(-180.0f, -180.0f);
  camera->update(1);
  expectNear(camera->forward, V3f(0, 0, -1));
  expectNear(camera->up, V3f(0, 1, 0));
}

// Forward and sideways input together are normalised, so one update of dt 1 moves a distance of 1,
// split as 0.7071 along −x and 0.7071 along +z.
TEST_F(CameraTest, TwoKeysMoveNoFasterThanOneAndReleasesGlideToRest) {
  camera = new ObserverCamera();
  EXPECT_TRUE(press('w'));
  EXPECT_TRUE(press('d'));
  camera->update(1);
  const Vertex<3, float> moved = camera->getPosition() - V3f(0.0f, 0.0f, -10.0f);
  EXPECT_NEAR(std::sqrt(moved.magnitudeSquared()), 1.0f, 1e-5);
  expectNear(moved, V3f(-0.70710678f, 0, 0.70710678f));

  EXPECT_TRUE(release('d'));
  EXPECT_TRUE(press('s'));
  // Releasing one of two opposite keys clears the whole axis.
  EXPECT_TRUE(release('s'));
  EXPECT_EQ(camera->forwardInput, 0);
  // Once the inputs are cleared, velocity decays to exactly zero in 10 updates; the cap of 100
  // stops a camera that never comes to rest from looping forever.
  int ticks = 0;
  while (camera->eye.velocity.magnitudeSquared() > 0 && ticks < 100) {
    camera->update(1);
    ++ticks;
  }
  EXPECT_EQ(ticks, 10);
}

// Shift is stripped from a key before lookup, so 'W' with Shift acts as 'w'. With Shift in the
// application's modifier state, an update of dt 2 moves only 1, to z −9. Control with Shift finds
// the Control binding of key 1000 (theta −1), while Control with Alt finds none.
TEST_F(CameraTest, ShiftIsClearedFromKeysAndHalvesTheStep) {
  camera = new ObserverCamera();
  EXPECT_TRUE(press('W', ShiftModifier));
  app->modifierState = ShiftModifier;
  camera->update(2);
  EXPECT_NEAR(camera->getPosition()[2], -9.0f, 1e-5);
  EXPECT_TRUE(press(1000, ControlModifier | ShiftModifier));
  EXPECT_EQ(camera->thetaInput, -1);
  EXPECT_FALSE(press(1000, ControlModifier | AlternateModifier));
}

// A scalar "up" fills all three components, but the next update recomputes up from the angles. A
// velocity of 0 leaves the camera still even with w held.
TEST_F(CameraTest, ConfiguredUpLastsOnlyUntilTheNextUpdate) {
  camera = new ObserverCamera();
  camera->configure(ConfigurationArgument("up", 2.0f));
  EXPECT_EQ(camera->up, V3f(2.0f, 2.0f, 2.0f));
  camera->configure(ConfigurationArgument("eye", V3f(1.0f, 2.0f, 3.0f)));
  EXPECT_EQ(camera->getPosition(), V3f(1.0f, 2.0f, 3.0f));
  camera->update(1);
  expectNear(camera->up, V3f(0, 1, 0));
  camera->configure(ConfigurationArgument("velocity", 0.0f));
  press('w');
  camera->update(1);
  EXPECT_EQ(camera->getPosition(), V3f(1.0f, 2.0f, 3.0f));
}

// An action number with no entry in the table is still reported as handled, and it moves nothing.
TEST_F(CameraTest, AnActionOutsideTheTableIsReportedAndCountsAsHandled) {
  camera = new ObserverCamera();
  camera->bindKey('k', 0, 99);
  EXPECT_TRUE(press('k'));
  EXPECT_EQ(camera->getPosition(), V3f(0.0f, 0.0f, -10.0f));
}

}  // namespace

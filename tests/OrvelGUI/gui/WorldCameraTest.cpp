// The world camera: its bindings and the release of motions begun with a modifier, the ramps, the
// pan along the heading, the wheel zoom, the view transform and the eye point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/ConfigurationArgument.h"
#include "core/Printer_t.h"
#include "gui/Conflux_t.h"
#include "gui/WorldCamera.h"

namespace {

using V3f = Vertex<3, float>;

class WorldCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new Conflux_t();
    // These are static members shared by every WorldCamera, so they are reset before each camera
    // is built; a scroll or released modifier left by one test would otherwise feed the next
    // test's first update.
    WorldCamera::ticksSinceScroll = 0;
    WorldCamera::scrollInput = 0;
    WorldCamera::zoomVelocity = 0;
    WorldCamera::releasedModifiers = 0;
    camera = new WorldCamera();
  }
  void TearDown() override {
    errorPrinter.capturing = false;
    delete camera;
    delete app;
  }
  // Only kind, key code and modifier mask are set on the event.
  static InputEvent keyEvent(int32_t kind, int32_t key, uint64_t modifiers) {
    InputEvent e;
    e.kind = kind;
    e.keyCode = key;
    e.modifiers = modifiers;
    return e;
  }
  // press and release return the camera's handled result, which the tests assert on.
  bool press(int32_t key, uint64_t modifiers = 0) {
    InputEvent e = keyEvent(KeyPress, key, modifiers);
    return camera->keyPressed(e);
  }
  bool release(int32_t key, uint64_t modifiers = 0) {
    InputEvent e = keyEvent(KeyRelease, key, modifiers);
    return camera->keyReleased(e);
  }
  // A positive deltaY zooms the translation towards negative Z, as OneScrollFeedsExactlyOneUpdate
  // traces.
  bool scroll(int32_t deltaY) {
    InputEvent e;
    e.kind = MouseScroll;
    e.deltaY = deltaY;
    return camera->mouseScrolled(e);
  }
  // The text of the error messages printed by a press or release of the key, without the printer's framing.
  std::string errorsOf(bool pressed, int32_t key) {
    // Capture is on only around the one call, and the buffer is emptied first, so only that call's
    // messages are returned.
    errorPrinter.capturing = true;
    errorPrinter.captureBuffer.clear();
    pressed ? press(key) : release(key);
    errorPrinter.capturing = false;
    std::string text;
    // Every '<', '!' and '>' is dropped wherever it occurs, not only at the ends, leaving the
    // message words for the find calls.
    for (char ch : errorPrinter.captureBuffer)
      if (ch != '<' && ch != '!' && ch != '>') text += ch;
    return text;
  }
  Conflux_t* app = nullptr;
  WorldCamera* camera = nullptr;
};

void expectNear(const V3f& actual, const V3f& expected, float tolerance = 1e-4f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// The column-major matrix applied to the point (x, y, z, 1).
V3f transform(const double m[16], const V3f& p) {
  V3f out;
  // In column-major order, element (row r, column c) is m[4c + r], so out[r] is row r dotted with
  // (x, y, z, 1) and m[12..14] is the translation column; e.g. m[12] = 1 on an identity moves the
  // origin to (1, 0, 0).
  for (int r = 0; r < 3; ++r)
    out[r] = static_cast<float>(m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
  return out;
}

TEST_F(WorldCameraTest, EveryBindingDrivesItsInputUntilReleased) {
  EXPECT_EQ(camera->getCameraType(), 2);
  // Each case gives a key, its modifier mask, which input vector it drives, the component and the
  // value held while pressed; masks 1 and 8 turn the arrows into turns, so Left with 1 sets
  // rotation Z to -1 while plain Left sets translation X to 1.
  const struct {
    int32_t key;
    uint64_t modifiers;
    bool rotationInput;
    int component;
    float pressed;
  } cases[] = {
      {'a', 0, false, 0, 1},          {LeftArrowKey, 0, false, 0, 1},
      {'d', 0, false, 0, -1},         {RightArrowKey, 0, false, 0, -1},
      {'e', 0, false, 2, 1},          {'x', 0, false, 2, 1},
      {'q', 0, false, 2, -1},         {'z', 0, false, 2, -1},
      {'s', 0, false, 1, 1},          {DownArrowKey, 0, false, 1, 1},
      {'w', 0, false, 1, -1},         {UpArrowKey, 0, false, 1, -1},
      {LeftArrowKey, 1, true, 2, -1}, {LeftArrowKey, 8, true, 2, -1},
      {RightArrowKey, 1, true, 2, 1}, {RightArrowKey, 8, true, 2, 1},
      {DownArrowKey, 1, true, 0, 1},  {DownArrowKey, 8, true, 0, 1},
      {UpArrowKey, 1, true, 0, -1},   {UpArrowKey, 8, true, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key) + " modifiers " + std::to_string(c.modifiers));
    V3f& input = c.rotationInput ? camera->rotationInput : camera->translationInput;
    EXPECT_TRUE(press(c.key, c.modifiers));
    V3f expected;
    expected[c.component] = c.pressed;
    EXPECT_EQ(input, expected);
    EXPECT_EQ(c.rotationInput ? camera->translationInput : camera->rotationInput, V3f());
    EXPECT_TRUE(release(c.key, c.modifiers));
    EXPECT_EQ(input, V3f());
  }
}

TEST_F(WorldCameraTest, UnboundPairsAreNotHandledAndMoveNothing) {
  // Keys come as they are: a shifted letter keeps its capital and the shift bit.
  const struct {
    int32_t key;
    uint64_t modifiers;
  } cases[] = {{'W', 2}, {'w', 2}, {LeftArrowKey, 1 | 8}, {LeftArrowKey, 1 | 4}, {'r', 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key));
    EXPECT_FALSE(press(c.key, c.modifiers));
    EXPECT_EQ(camera->translationInput, V3f());
    EXPECT_EQ(camera->rotationInput, V3f());
  }
}

TEST_F(WorldCameraTest, ActionsBeyondTenAreReportedAndCountAsHandled) {
  // The Vertex carries key, modifier mask and action, so 'z' gets action 13 and 'x' action 14.
  camera->configure(ConfigurationArgument("key binding", Vertex<3, int>('z', 0, 13)));
  camera->configure(ConfigurationArgument("key binding", Vertex<3, int>('x', 0, 14)));
  // Unknown actions still count as handled but leave both input vectors at zero.
  EXPECT_TRUE(press('z'));
  EXPECT_TRUE(press('x'));
  // Pressing 'z' again and releasing 'x' each print the unrecognized-action message with its own
  // number.
  EXPECT_NE(errorsOf(true, 'z').find("WorldCamera reached an unrecognized action: 13"), std::string::npos);
  EXPECT_NE(errorsOf(false, 'x').find("WorldCamera reached an unrecognized action: 14"), std::string::npos);
  EXPECT_TRUE(release('x'));
  EXPECT_EQ(camera->translationInput, V3f());
  EXPECT_EQ(camera->rotationInput, V3f());
}

TEST_F(WorldCameraTest, ReleasingTheKeyAfterItsModifierStillStopsTheMotion) {
  // Control+Left starts a turn; control goes up first, then Left arrives without modifiers.
  EXPECT_TRUE(press(LeftArrowKey, 1));
  EXPECT_TRUE(press(LeftArrowKey));
  // The Control key-up is not handled but is remembered, so the bare Left release then clears both
  // the turn begun with Control+Left and the plain Left pan pressed after it.
  EXPECT_FALSE(release(ControlKey));
  EXPECT_TRUE(release(LeftArrowKey));
  EXPECT_EQ(camera->rotationInput, V3f());
  EXPECT_EQ(camera->translationInput, V3f());

  // A release of the same modifier twice still names that modifier.
  EXPECT_TRUE(press(LeftArrowKey, 8));
  // Releasing Command twice still leaves the bare Left release matching the Command+Left turn.
  release(CommandKey);
  release(CommandKey);
  EXPECT_TRUE(release(LeftArrowKey));
  EXPECT_EQ(camera->rotationInput, V3f());

  // Two different modifiers let go add up to the pair that was pressed.
  EXPECT_FALSE(press(UpArrowKey, 1 | 2));
  camera->bindKey(UpArrowKey, 1 | 2, 10);
  EXPECT_TRUE(press(UpArrowKey, 1 | 2));
  // Shift and then Control let go combine into the mask 1|2, so the bare Up release matches the
  // pair that was bound.
  release(ShiftKey);
  release(ControlKey);
  EXPECT_TRUE(release(UpArrowKey));
  EXPECT_EQ(camera->rotationInput, V3f());

  // Any other key released in between forgets the modifiers.
  EXPECT_TRUE(press(LeftArrowKey, 1));
  release(ControlKey);
  // The 'r' release drops the remembered Control, so the Left release matches only plain Left and
  // the turn keeps its -1 on Z.
  EXPECT_FALSE(release('r'));
  EXPECT_TRUE(release(LeftArrowKey));
  EXPECT_EQ(camera->rotationInput, V3f(0.0f, 0.0f, -1.0f));
}

TEST_F(WorldCameraTest, MotionRampsUpAndGlidesToRestHalvedWhileShiftIsHeld) {
  press('a');
  press('e');
  press(DownArrowKey, 1);
  // With dt 1 the velocity steps 0.1 towards the input each tick and the position then gains the
  // new velocity: 0.1 + 0.2 + ... + 1.0 = 5.5.
  for (int tick = 0; tick < 10; ++tick) camera->update(1);
  // Ten ticks of 0.1, 0.2 ... 1.0.
  expectNear(camera->translationVelocity, V3f(1.0f, 0.0f, 1.0f), 1e-5f);
  expectNear(camera->rotationVelocity, V3f(1.0f, 0.0f, 0.0f), 1e-5f);
  expectNear(camera->translation, V3f(5.5f, 0.0f, 5.5f));
  expectNear(camera->rotation, V3f(5.5f, 0.0f, 0.0f));

  release('a');
  release('e');
  release(DownArrowKey, 1);
  // Ten more ticks of 0.9, 0.8 ... 0.
  for (int tick = 0; tick < 10; ++tick) camera->update(1);
  EXPECT_EQ(camera->translationVelocity, V3f());
  EXPECT_EQ(camera->rotationVelocity, V3f());
  expectNear(camera->translation, V3f(10.0f, 0.0f, 10.0f));
  expectNear(camera->rotation, V3f(10.0f, 0.0f, 0.0f));
  const V3f rest = camera->translation;
  camera->update(1);
  EXPECT_EQ(camera->translation, rest);

  // At full speed, dt of 2 moves twice as far; shift halves it.
  camera->translationInput = camera->translationVelocity = V3f(0.0f, 0.0f, 1.0f);
  camera->update(2);
  EXPECT_NEAR(camera->translation[2], 12.0f, 1e-4f);
  app->modifierState = ShiftModifier;
  camera->update(2);
  EXPECT_NEAR(camera->translation[2], 13.0f, 1e-4f);
}

TEST_F(WorldCameraTest, PanFollowsTheHeadingBeforeThisTicksTurn) {
  const struct {
    float heading;
    float vx, vy;
    float dx, dy;
  } cases[] = {
      {0, 1, 0, 2, 0},    {0, 0, 1, 0, 2},    {90, 1, 0, 0, -2},        {90, 0, 1, 2, 0},
      {180, 0, 1, 0, -2}, {-90, 0, 1, -2, 0}, {45, 1, 1, 2.828427f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("heading " + std::to_string(c.heading));
    camera->translation = V3f(10.0f, 20.0f, 0.0f);
    camera->rotation = V3f(0.0f, 0.0f, c.heading);
    camera->translationInput = camera->translationVelocity = V3f(c.vx, c.vy, 0.0f);
    camera->update(2);
    expectNear(camera->translation, V3f(10.0f + c.dx, 20.0f + c.dy, 0.0f));
  }

  camera->angularVelocity = 90;
  camera->rotationInput = camera->rotationVelocity = V3f(0.0f, 0.0f, 1.0f);
  camera->rotationVelocity[2] = 90;
  camera->translation = V3f();
  camera->rotation = V3f();
  camera->translationInput = camera->translationVelocity = V3f(0.0f, 1.0f, 0.0f);
  // The first update pans along heading 0, moving (0, 1), and only then turns to 90; the second
  // pans along heading 90, adding (1, 0).
  camera->update(1);
  expectNear(camera->translation, V3f(0.0f, 1.0f, 0.0f));
  EXPECT_FLOAT_EQ(camera->rotation[2], 90.0f);
  camera->update(1);
  expectNear(camera->translation, V3f(1.0f, 1.0f, 0.0f));
}

TEST_F(WorldCameraTest, OneScrollFeedsExactlyOneUpdate) {
  // One scroll feeds one update: zoomVelocity is -0.1 for that tick, moving Z by -0.1, and the
  // next update finds no scroll, so velocity drops to 0 and Z stays.
  EXPECT_TRUE(scroll(1));
  camera->update(1);
  EXPECT_FLOAT_EQ(WorldCamera::zoomVelocity, -0.1f);
  EXPECT_FLOAT_EQ(camera->translation[2], -0.1f);
  camera->update(1);
  EXPECT_FLOAT_EQ(WorldCamera::zoomVelocity, 0.0f);
  EXPECT_FLOAT_EQ(camera->translation[2], -0.1f);

  // Scrolling towards the user pulls the scene closer; a fast wheel still ramps.
  camera->translation = V3f();
  // A delta of -3 still moves Z by only 0.1 on the first update, and the spent scroll adds nothing
  // over the next five ticks.
  scroll(-3);
  camera->update(1);
  EXPECT_FLOAT_EQ(camera->translation[2], 0.1f);
  for (int tick = 0; tick < 5; ++tick) camera->update(1);
  EXPECT_FLOAT_EQ(WorldCamera::zoomVelocity, 0.0f);
  EXPECT_FLOAT_EQ(camera->translation[2], 0.1f);
}

TEST_F(WorldCameraTest, ViewTransformShiftsTurnsThenPushesAlongTheViewAxis) {
  const struct {
    V3f translation;
    V3f rotation;
    V3f point;
    V3f expected;
  } cases[] = {
      {V3f(1, 2, -5), V3f(0, 0, 0), V3f(0, 0, 0), V3f(1, 2, -5)},
      // The pan is applied in the scene's own frame, before the turn.
      {V3f(1, 0, -5), V3f(0, 0, 90), V3f(0, 0, 0), V3f(0, 1, -5)},
      // Z turns first, then Y, then X.
      {V3f(0, 0, 0), V3f(90, 0, 90), V3f(1, 0, 0), V3f(0, 0, 1)},
      {V3f(0, 0, 0), V3f(0, 90, 90), V3f(1, 0, 0), V3f(0, 1, 0)},
      {V3f(0, 0, 0), V3f(0, 90, 0), V3f(1, 0, 0), V3f(0, 0, -1)},
      {V3f(0, 0, -30), V3f(-60, 0, 0), V3f(0, 1, 0), V3f(0, 0.5f, -30 - 0.8660254f)},
  };
  for (const auto& c : cases) {
    camera->translation = c.translation;
    camera->rotation = c.rotation;
    double m[16];
    camera->viewMatrix(m);
    // An affine view has a bottom row of (0, 0, 0, 1); only the sum of m[3], m[7] and m[11] is
    // checked.
    EXPECT_DOUBLE_EQ(m[3] + m[7] + m[11], 0.0);
    EXPECT_DOUBLE_EQ(m[15], 1.0);
    expectNear(transform(m, c.point), c.expected, 1e-5f);
  }
}

TEST_F(WorldCameraTest, EyePointIsTheOriginCarriedBackThroughTheView) {
  camera->translation = V3f(0.0f, 0.0f, -30.0f);
  camera->rotation = V3f(-60.0f, 0.0f, 0.0f);
  // The eye is the point the view sends to the origin: undoing the -60 degree turn on (0, 0, 30)
  // gives (0, -30 sin 60, 30 cos 60), about (0, -25.98, 15).
  expectNear(camera->getPosition(), V3f(0.0f, -25.98f, 15.0f), 0.005f);

  camera->translation = V3f(3.0f, -4.0f, 0.0f);
  camera->rotation = V3f(10.0f, 20.0f, 30.0f);
  // With no push along Z the eye is the negated pan whatever the angles, since turning leaves the
  // origin fixed.
  expectNear(camera->getPosition(), V3f(-3.0f, 4.0f, 0.0f));

  camera->translation = V3f(1.5f, -2.0f, -12.0f);
  camera->rotation = V3f(-35.0f, 50.0f, 120.0f);
  double m[16];
  camera->viewMatrix(m);
  // This case checks that definition directly: the view carries the eye point back to the origin
  // within 1e-3.
  expectNear(transform(m, camera->getPosition()), V3f(), 1e-3f);
}

TEST_F(WorldCameraTest, ConfigurationSetsTranslationsAndRotations) {
  camera->configure(ConfigurationArgument("Translations", Vertex<3, float>(1.0f, -2.0f, 10.0f)));
  // Names match whatever their case, and integer rotations are stored as floats.
  camera->configure(ConfigurationArgument("rotations", Vertex<3, int>(-60, 0, 45)));
  camera->configure(ConfigurationArgument("velocity", 2.5f));
  EXPECT_EQ(camera->translation, V3f(1.0f, -2.0f, 10.0f));
  EXPECT_EQ(camera->rotation, V3f(-60.0f, 0.0f, 45.0f));
  EXPECT_FLOAT_EQ(camera->velocity, 2.5f);

  testing::internal::CaptureStdout();
  // A float for translations prints a "non-matching type" message to standard output, and
  // translation ends at zero rather than keeping (1, -2, 10).
  camera->configure(ConfigurationArgument("translations", 4.0f));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("non-matching type"), std::string::npos);
  EXPECT_EQ(camera->translation, V3f());
}

}  // namespace

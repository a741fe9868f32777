// The colour picker's fields without OpenGL: the hue/saturation colours, picking by press and by
// drag, the lightness bar's value and ramp, and the signals they emit.
#include <gtest/gtest.h>

#include <vector>

#include "OrvelGUI/gui/GuiTestSupport.h"
#include "widgets/ColorPickerDisplay.h"
#include "widgets/GrayscaleSlider.h"

namespace {

// Checks all four channels, alpha included, with a tolerance of 1e-5 so the float arithmetic in
// the colour code can pass.
void expectColor(const Vertex<4, float>& got, float r, float g, float b, float a) {
  EXPECT_NEAR(got[0], r, 1e-5);
  EXPECT_NEAR(got[1], g, 1e-5);
  EXPECT_NEAR(got[2], b, 1e-5);
  EXPECT_NEAR(got[3], a, 1e-5);
}

// Records what a field reports.
class Listener : public Principis {
 public:
  // Both handlers keep every report in order, so a test can count repeats as well as read the last
  // value.
  void color(Vertex<4, float> c) { colors.push_back(c); }
  void value(float v) { values.push_back(v); }
  std::vector<Vertex<4, float>> colors;
  std::vector<float> values;
};

class ColorPickerTest : public GuiFixture {
 protected:
  // Only the kind and hit point are set, which is all a pick reads; the point is in GUI
  // coordinates.
  InputEvent at(float x, float y) {
    InputEvent e;
    e.kind = MousePress;
    e.hitPoint = Vertex<3, float>(x, y, 0);
    return e;
  }
};

// Hue steps of one sixth go red, yellow, green, cyan, blue, magenta and back to red at 1;
// saturation 0 gives mid grey for any hue, and hue 0.25 at saturation 0.5 lies halfway between
// grey and (0.5,1,0), giving (0.5,0.75,0.25).
TEST_F(ColorPickerTest, HueAndSaturationFollowTheColourWheel) {
  struct Case {
    float h, s, r, g, b;
  } cases[] = {
      {0, 1, 1, 0, 0},    {1.0f / 6, 1, 1, 1, 0},      {1.0f / 3, 1, 0, 1, 0},
      {0.5f, 1, 0, 1, 1}, {2.0f / 3, 1, 0, 0, 1},      {5.0f / 6, 1, 1, 0, 1},
      {1, 1, 1, 0, 0},    {0.3f, 0, 0.5f, 0.5f, 0.5f}, {0.25f, 0.5f, 0.5f, 0.75f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "hue " << c.h << " saturation " << c.s);
    expectColor(ColorPickerDisplay::hueSaturationColor(c.h, c.s), c.r, c.g, c.b, 1);
  }
  // A hue outside 0 to 1 gives opaque black instead of wrapping around.
  expectColor(ColorPickerDisplay::hueSaturationColor(1.5f, 1), 0, 0, 0, 1);
  expectColor(ColorPickerDisplay::hueSaturationColor(-0.1f, 1), 0, 0, 0, 1);
}

TEST_F(ColorPickerTest, APressPicksTheColourUnderItAndADragMovesOnFromThere) {
  // The field covers (2,3) to (12,13); hue runs from left to right and saturation drops from the
  // top edge to grey at the bottom edge.
  ColorPickerDisplay* field = new ColorPickerDisplay(nullptr);
  field->setPosition(2, 3, 0);
  field->setDimensions(10, 10, 1);
  compositor->composite();
  Listener listener;
  getSignalRegistry()->connect(field, "selection changed", &listener, &Listener::color);
  expectColor(field->getColor(), 0.5f, 0.5f, 0.5f, 1);
  // A marker x below -100 marks that nothing has been picked yet.
  EXPECT_LT(field->markerPosition[0], -100) << "no marker before the first pick";

  InputEvent press = at(2, 3);
  field->dispatchEvent(press, true);
  expectColor(field->getColor(), 1, 0, 0, 1);
  EXPECT_TRUE(press.handled);
  // The top-left corner puts the marker at (-0.5,0.5), the field's left and top edges in
  // coordinates centred on the field.
  EXPECT_FLOAT_EQ(field->markerPosition[0], -0.5f);
  EXPECT_FLOAT_EQ(field->markerPosition[1], 0.5f);
  ASSERT_EQ(listener.colors.size(), 1u);

  InputEvent top = at(7, 3);
  field->pick(top);
  // The top middle, at hue 0.5 with full saturation, is cyan.
  expectColor(field->getColor(), 0, 1, 1, 1);
  InputEvent bottom = at(9, 13);
  field->pick(bottom);
  expectColor(field->getColor(), 0.5f, 0.5f, 0.5f, 1);

  // A drag adds the movement to the last point; beyond the field it clamps to the edge.
  field->pick(top);
  InputEvent drag;
  drag.kind = MouseDrag;
  // A full GUI width to the left goes far past the field's edge, so x clamps to the left edge: hue
  // 0, red, marker x -0.5.
  drag.deltaX = -kWidth;  // a whole GUI width to the left
  field->dispatchEvent(drag, true);
  expectColor(field->getColor(), 1, 0, 0, 1);
  EXPECT_FLOAT_EQ(field->markerPosition[0], -0.5f);

  // setColor reports the colour and leaves the marker.
  field->setColor(Vertex<4, float>(0.1f, 0.2f, 0.3f, 0.4f));
  // The reported colour keeps its alpha of 0.4 and is not rebuilt from the field.
  expectColor(listener.colors.back(), 0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_FLOAT_EQ(field->markerPosition[0], -0.5f);
}

// Value 0.5 gives the colour itself, 0 gives black and 1 gives white, and each half is a straight
// blend; at 0.25 the alpha is halfway from black's 1 to the colour's 0.5, giving 0.75.
TEST_F(ColorPickerTest, TheBarRunsFromBlackThroughItsColourToWhite) {
  const Vertex<4, float> red(1, 0, 0, 1);
  expectColor(GrayscaleSlider::lightened(red, 0.5f), 1, 0, 0, 1);
  expectColor(GrayscaleSlider::lightened(red, 0), 0, 0, 0, 1);
  expectColor(GrayscaleSlider::lightened(red, 1), 1, 1, 1, 1);
  expectColor(GrayscaleSlider::lightened(red, 0.25f), 0.5f, 0, 0, 1);
  expectColor(GrayscaleSlider::lightened(Vertex<4, float>(1, 0, 0, 0.5f), 0.25f), 0.5f, 0, 0, 0.75f);
}

// The bar covers y 2 to 10 and the top is value 1; a press at y 8 is 6 of 8 units down, so the
// value is 1 - 6/8 = 0.25, and points below the bar clamp to 0.
TEST_F(ColorPickerTest, TheBarsValueComesFromTheHeightAndIsReportedTwicePerPick) {
  GrayscaleSlider* bar = new GrayscaleSlider(nullptr);
  bar->setPosition(1, 2, 0);
  bar->setDimensions(1, 8, 1);
  EXPECT_TRUE(bar->hasDrawingFlag(NoBackground));
  EXPECT_FLOAT_EQ(bar->getPersonalAlpha(), 0.0f);
  compositor->composite();
  Listener listener;
  getSignalRegistry()->connect(bar, "selection changed", &listener, &Listener::value);

  InputEvent top = at(1.5f, 2);
  bar->dispatchEvent(top, true);
  EXPECT_FLOAT_EQ(bar->getValue(), 1.0f);
  // One press reports the same value twice, and the expected count depends on that.
  EXPECT_EQ(listener.values, (std::vector<float>{1.0f, 1.0f}));
  InputEvent quarter = at(1.5f, 8);
  bar->pick(quarter);
  EXPECT_FLOAT_EQ(bar->getValue(), 0.25f);
  InputEvent below = at(1.5f, 30);
  bar->pick(below);
  EXPECT_FLOAT_EQ(bar->getValue(), 0.0f);

  // setValue clamps to the range 0 to 1 in both directions.
  bar->setValue(3);
  EXPECT_FLOAT_EQ(bar->getValue(), 1.0f);
  bar->setValue(-3);
  EXPECT_FLOAT_EQ(bar->getValue(), 0.0f);
  listener.values.clear();
  bar->setBaseColor(Vertex<3, float>(1, 0, 0));
  EXPECT_TRUE(listener.values.empty()) << "the base colour is set silently";
}

}  // namespace

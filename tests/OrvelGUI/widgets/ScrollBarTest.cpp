// The scroll bar: its place along the parent's edge, presses and drags on the track, the arrows,
// the wheel over the parent and the slider it draws.
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "widgets/ImageButton.h"
#include "widgets/ScrollBar.h"

namespace {

// The host is 10 by 6 at (2, 2) and its content 5 by 20, so the content overflows only vertically,
// by 20 - 6 = 14 units.
class ScrollBars : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    host = new Widget(nullptr);
    host->setPosition(2, 2, 0);
    host->setDimensions(10, 6, 1);
    content = new Widget(host);
    content->setDimensions(5, 20, 1);
  }
  Widget* host = nullptr;
  Widget* content = nullptr;
};

TEST_F(ScrollBars, CoverTheParentsEdgeAndFollowItsSize) {
  auto* vertical = new ScrollBar(host, VerticalScrollBar);
  auto* horizontal = new ScrollBar(host, HorizontalScrollBar);
  // Each bar leaves 0.8 at both ends of its track for the arrows, so its length is the parent's
  // size less 1.6 and it starts at 0.8; the decrease arrow sits at -0.8, in the gap before the
  // start.
  EXPECT_FLOAT_EQ(vertical->getHeight(), 6 - 1.6f);
  EXPECT_FLOAT_EQ(vertical->getWidth(), 0.8f);
  EXPECT_FLOAT_EQ(vertical->getY(), 0.8f);
  EXPECT_FLOAT_EQ(vertical->decreaseArrow->getY(), -0.8f);
  EXPECT_FLOAT_EQ(vertical->increaseArrow->getWidth(), 0.8f);
  EXPECT_EQ(vertical->orientationFromParent, TopRight);
  EXPECT_EQ(vertical->increaseArrow->orientationFromParent, BottomLeft);
  EXPECT_TRUE(vertical->decreaseArrow->hasDrawingFlag(FlipVertical | ParentClippingIndependent));
  EXPECT_TRUE(vertical->increaseArrow->hasDrawingFlag(FlipVertical | FlipHorizontal));
  EXPECT_EQ(vertical->increaseArrow->layoutOrientation, Vertical);

  EXPECT_FLOAT_EQ(horizontal->getWidth(), 10 - 1.6f);
  EXPECT_FLOAT_EQ(horizontal->getHeight(), 0.8f);
  EXPECT_FLOAT_EQ(horizontal->getX(), 0.8f);
  EXPECT_FLOAT_EQ(horizontal->decreaseArrow->getX(), -0.8f);
  EXPECT_EQ(horizontal->orientationFromParent, BottomLeft);
  EXPECT_EQ(horizontal->increaseArrow->orientationFromParent, TopRight);
  EXPECT_FALSE(horizontal->increaseArrow->hasDrawingFlag(FlipHorizontal));

  // Resizing the host resizes both bars at once.
  host->setDimensions(14, 9, 1);
  EXPECT_FLOAT_EQ(vertical->getHeight(), 9 - 1.6f);
  EXPECT_FLOAT_EQ(horizontal->getWidth(), 14 - 1.6f);

  // The bar stays where it is when the parent scrolls, and is not part of the content.
  EXPECT_TRUE(vertical->hasDrawingFlag(SubPositionIndependent | Segmented));
  EXPECT_FLOAT_EQ(host->getContentBounds().extent[0], 14);
}

TEST_F(ScrollBars, PressAndDragMapTheTrackOntoTheScrollFraction) {
  auto* bar = new ScrollBar(host, VerticalScrollBar);
  // x is the middle of the 0.8-wide bar on the host's right edge at 12; top is the start of the
  // track; tolerance is two pixels.
  const float x = 2 + 10 - 0.4f;
  const float top = 2 + 0.8f;
  const float length = bar->getHeight();
  const float tolerance = 2 * unitsPerPixelY();

  // Within the first half unit: the start of the content.
  host->setSubY(-3);
  press(x, top + 0.3f);
  EXPECT_NEAR(host->getSubY(), 0, 1e-5);
  release(x, top + 0.3f);

  // The middle of the travel: half-way.
  press(x, top + (length + 0.5f) / 2);
  // (length + 0.5) / 2 is half-way from 0.5 to the end of the track, consistent with that stretch
  // mapping onto fraction 0 to 1, so subY is half of -14; any error in the fraction is multiplied
  // by the 14-unit overflow.
  EXPECT_NEAR(host->getSubY(), 0.5f * (6 - 20), 14 * tolerance);
  EXPECT_NEAR(host->getScrollFraction(1), 0.5f, tolerance);

  // A drag past the far end (over the arrow below) shows the end of the content.
  drag(x, top + length + 0.4f, 0, 10);
  // The drag ends 0.4 past the track, on the arrow, and the scroll stops at -14.
  EXPECT_NEAR(host->getSubY(), 6 - 20, 1e-4);
  release(x, top + length + 0.4f);

  // Content that starts above the parent: the start shows at minus its minimum.
  content->setY(-4);
  press(x, top + 0.2f);
  // With the content at y -4 the scroll range shifts by 4, so the start is subY 4.
  EXPECT_NEAR(host->getSubY(), 4, 1e-5);
}

TEST_F(ScrollBars, HorizontalPressesScrollAlongX) {
  content->setDimensions(30, 2, 1);
  auto* bar = new ScrollBar(host, HorizontalScrollBar);
  const float y = 2 + 6 - 0.4f;
  // The horizontal track is 8.4 long from x 2.8; 0.05 before its end gives fraction 1 and 0.1
  // after its start gives subX 0.
  press(2 + 0.8f + bar->getWidth() - 0.05f, y);
  EXPECT_NEAR(host->getScrollFraction(0), 1, 2 * unitsPerPixelX());
  press(2 + 0.8f + 0.1f, y);
  EXPECT_NEAR(host->getSubX(), 0, 1e-5);
  EXPECT_NEAR(host->getSubY(), 0, 1e-5) << "the other axis is left alone";
}

TEST_F(ScrollBars, TheWheelOverTheParentScrollsItThroughTheBar) {
  new ScrollBar(host, VerticalScrollBar);
  // (4, 4) is over the content, and the wheel events there scroll the host through its bar.
  move(4, 4);
  ASSERT_EQ(ws->mousedOverWidget, content);
  // Toward the user: toward the end of the content, at most 2 units per event.
  InputEvent e = wheel(0, -1);
  EXPECT_TRUE(e.handled);
  EXPECT_NEAR(host->getSubY(), -2, 1e-5);
  // Three notches back from -2 land on 0, the start of the content.
  wheel(0, 3);
  EXPECT_NEAR(host->getSubY(), 0, 1e-5);
}

TEST_F(ScrollBars, AnArrowScrollsWhileItIsHeld) {
  auto* bar = new ScrollBar(host, VerticalScrollBar);
  const float x = 2 + 10 - 0.4f;
  // below is 0.4 past the track's end, on the increase arrow.
  const float below = 2 + 0.8f + bar->getHeight() + 0.4f;
  press(x, below);
  ASSERT_TRUE(bar->increaseArrow->pressed);
  frames(6);
  const float held = host->getSubY();
  EXPECT_LT(held, -0.2f);
  release(x, below);
  frames(20);
  EXPECT_FLOAT_EQ(host->getSubY(), held) << "releasing the arrow stops the scroll where it is";

  // Held long enough, the decrease arrow brings the start back (3 frames per unit at speed 1).
  const float above = 2 + 0.4f;
  press(x, above);
  // At 3 frames per unit, -held * 3 frames bring subY back to 0, and the 2 extra frames show it
  // stays at the start rather than passing it.
  frames(static_cast<int>(-held * 3) + 2);
  EXPECT_NEAR(host->getSubY(), 0, 1e-4);
  release(x, above);
}

TEST_F(ScrollBars, TheSliderIsDrawnOnlyWhenTheContentOverflows) {
  auto* vertical = new OverlayRecorder<ScrollBar>(host, VerticalScrollBar);
  auto* horizontal = new OverlayRecorder<ScrollBar>(host, HorizontalScrollBar);
  // The recorder keeps the four slider corners; the horizontal bar records none while the 5-wide
  // content fits in the 10-wide host.
  compose();
  EXPECT_TRUE(horizontal->corners.empty()) << "the content fits across";
  ASSERT_EQ(vertical->corners.size(), 4u);
  // Fraction 0: 0.1 after the start, 0.75 x 0.8.
  EXPECT_NEAR(vertical->corners[0][0], 0.05f, 1e-5);
  EXPECT_NEAR(vertical->corners[0][1], 0.1f, 1e-5);
  EXPECT_NEAR(vertical->corners[2][0], 0.8f, 1e-5);
  EXPECT_NEAR(vertical->corners[2][1], 0.9f, 1e-5);

  host->setSubY(6 - 20);
  // Marked changed before composing so the bar is drawn again with the new fraction.
  vertical->markChanged();
  compose();
  ASSERT_EQ(vertical->corners.size(), 4u);
  EXPECT_NEAR(vertical->corners[2][1], vertical->getHeight() - 0.1f, 1e-4)
      << "fraction 1 ends 0.1 before the end";

  // At 25 wide the content overflows the 10-wide host, so the horizontal slider appears, 0.1 after
  // the start and 0.05 to 0.85 across.
  content->setWidth(25);
  horizontal->markChanged();
  compose();
  ASSERT_EQ(horizontal->corners.size(), 4u);
  EXPECT_NEAR(horizontal->corners[0][0], 0.1f, 1e-5);
  EXPECT_NEAR(horizontal->corners[0][1], 0.05f, 1e-5);
  EXPECT_NEAR(horizontal->corners[2][1], 0.85f, 1e-5);
}

TEST_F(ScrollBars, ADeadBarNoLongerHearsTheParentsWheel) {
  auto* bar = new ScrollBar(host, VerticalScrollBar);
  // The bar adds one listener to its parent and dying takes it away, so the host's wheel goes
  // unhandled and the scroll stays at 0.
  ASSERT_EQ(host->listeners.size(), 1u);
  bar->die();
  EXPECT_TRUE(host->listeners.empty());
  frames(1);
  move(4, 4);
  InputEvent e = wheel(0, -1);
  EXPECT_FALSE(e.handled);
  EXPECT_NEAR(host->getSubY(), 0, 1e-5);
}

TEST_F(ScrollBars, LuaBuildsBarsOnlyForTheTwoOrientationsAndWithAParent) {
  lua_State* L = luaInterface->getState();
  lua_pushnumber(L, host->id);
  lua_setglobal(L, "host");
  Captured errors(errorPrinter);
  // The orientation string is matched regardless of case and a leading space; the host's id
  // reaches Lua through a global.
  ASSERT_TRUE(lua(
      R"(v = createWidget("ScrollBar", host, " vertical"); h = createWidget("ScrollBar", host, "HORIZONTAL"))"));
  auto* v = dynamic_cast<ScrollBar*>(luaWidget("v"));
  auto* h = dynamic_cast<ScrollBar*>(luaWidget("h"));
  ASSERT_NE(v, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(v->layoutOrientation, VerticalScrollBar);
  EXPECT_EQ(h->layoutOrientation, HorizontalScrollBar);
  EXPECT_TRUE(errors.text().empty()) << errors.text();

  // An unknown orientation or parent 0 makes createWidget return 0 and print one error each.
  ASSERT_TRUE(lua(R"(d = createWidget("ScrollBar", host, "Diagonal"))"));
  EXPECT_EQ(luaNumber("d"), 0);
  EXPECT_EQ(errors.count("attempted to create non-horizontal/vertical scroll bar"), 1);
  ASSERT_TRUE(lua(R"(n = createWidget("ScrollBar", 0, "Vertical"))"));
  EXPECT_EQ(luaNumber("n"), 0);
  EXPECT_EQ(errors.count("without a parent"), 1);
}

}  // namespace

// Windows, their scroll bars and resizer corner, and window bars with their buttons.
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "widgets/ImageButton.h"
#include "widgets/OrvelWindow.h"
#include "widgets/ResizerCorner.h"
#include "widgets/ScrollBar.h"
#include "widgets/WindowBar.h"

namespace {

// Each test starts from a parentless OrvelWindow placed at (4, 4, 0), so the points pressed below
// are offsets from 4 on each axis.
class Windows : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    window = new OrvelWindow(nullptr);
    window->setPosition(4, 4, 0);
  }
  // Sends one command line to the widget's runCommand and returns its text reply; the bar tests
  // use it for the getters and for hideOnClose.
  std::string run(Widget* w, const std::string& line) { return w->runCommand(line); }
  OrvelWindow* window = nullptr;
};

TEST_F(Windows, ANewWindowIsFiveUnitsWithNoBars) {
  EXPECT_EQ(window->getDimensions(), V3f(5, 5, 5));
  // With no bars the interior is the whole 5 by 5 window.
  EXPECT_FLOAT_EQ(window->getInteriorWidth(), 5);
  EXPECT_FLOAT_EQ(window->getInteriorHeight(), 5);
  EXPECT_TRUE(window->hasDrawingFlag(DoubleSegmented));
}

TEST_F(Windows, ScrollBarsComeAndGoOnDemand) {
  window->setScrollBars(true, true);
  ScrollBar* vertical = window->verticalScrollBar;
  ASSERT_NE(vertical, nullptr);
  ASSERT_NE(window->horizontalScrollBar, nullptr);
  EXPECT_EQ(window->horizontalScrollBar->layoutOrientation, HorizontalScrollBar);
  // Each scroll bar takes 0.8 units from the interior, so with both on the interior is 5 - 0.8 =
  // 4.2 units in both width and height.
  EXPECT_FLOAT_EQ(window->getInteriorWidth(), 5 - 0.8f);
  EXPECT_FLOAT_EQ(window->getInteriorHeight(), 5 - 0.8f);

  window->setScrollBars(true, false);
  // Turning only the horizontal bar off keeps the same vertical bar object instead of building a
  // new one.
  EXPECT_EQ(window->verticalScrollBar, vertical);
  EXPECT_EQ(window->horizontalScrollBar, nullptr);
  EXPECT_FLOAT_EQ(window->getInteriorHeight(), 5) << "the removed bar stops counting at once";
  const size_t children = window->children.size();
  // Repeating the same request must be a no-op: the same bar pointer and no extra child.
  window->setScrollBars(true, false);
  EXPECT_EQ(window->verticalScrollBar, vertical);
  EXPECT_EQ(window->children.size(), children);
  // One frame runs with the vertical bar present and another after it is removed, so removal
  // happens on a window that has already been updated.
  frames(1);
  window->setVerticalScrollBar(false);
  EXPECT_EQ(window->verticalScrollBar, nullptr);
  frames(1);
}

// The outer widget is large enough to hold the window. A press at (6, 6) falls inside the window's
// span of 4 to 9, so the window must handle it, emit once, and not let the parent's listener hear
// it.
TEST_F(Windows, APressOnAWindowGoesNoFurther) {
  Listener parentHeard;
  auto* outer = new Widget(nullptr);
  outer->setDimensions(30, 30, 1);
  window->setParent(outer);
  getSignalRegistry()->connect(outer, "mouse pressed", &parentHeard, &Listener::heard);
  SignalCounter pressed(window, "mouse pressed");
  InputEvent e = press(6, 6);
  EXPECT_TRUE(e.handled);
  EXPECT_EQ(pressed.emissions, 1);
  EXPECT_EQ(parentHeard.count, 0);
}

TEST_F(Windows, TheResizerCornerResizesByTheMouseMovementInGuiUnits) {
  window->setResizable(true);
  ResizerCorner* corner = window->resizer;
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->orientationFromParent, BottomRight);
  // The corner's square sits in the window's bottom-right unit.
  const float x = 4 + 5 - 0.5f;
  // 4 + 5 - 0.5 = 8.5 on both axes.
  const float y = 4 + 5 - 0.5f;
  press(x, y);
  // The drag is given in pixels and converted by unitsPerPixel: +10 pixels in x widens the window,
  // and -20 pixels in y shortens it. Depth is untouched.
  drag(x, y, 10, -20);
  EXPECT_NEAR(window->getWidth(), 5 + 10 * unitsPerPixelX(), 1e-4);
  EXPECT_NEAR(window->getHeight(), 5 - 20 * unitsPerPixelY(), 1e-4);
  EXPECT_FLOAT_EQ(window->getDepth(), 5);
  release(x, y);

  // Never below the minimum size: zero or less would mean "the parent's size less that".
  window->resizeBy(-10, -30);
  // Asking for -10 and -30 from sizes just above 5 would go far below zero. Both axes must instead
  // stop exactly at the minimum.
  EXPECT_FLOAT_EQ(window->getWidth(), window->minimumWidth);
  EXPECT_FLOAT_EQ(window->getHeight(), window->minimumHeight);
  EXPECT_GT(window->minimumWidth, 0);
  EXPECT_GT(window->minimumHeight, 0);
  // The next grow is added to the clamped width, not to the negative size that was asked for.
  window->resizeBy(2, 0);
  EXPECT_FLOAT_EQ(window->getWidth(), window->minimumWidth + 2) << "growing again starts from there";

  window->setResizable(false);
  // Turning resizing off clears the corner pointer. A frame follows so the window is updated
  // without it.
  EXPECT_EQ(window->resizer, nullptr);
  frames(1);
}

TEST_F(Windows, ABarLiesAboveTheWindowAndDraggingItMovesTheWindow) {
  // The bar is a child of the window and follows its width. At height 1 and y -1 it occupies the
  // unit strip just above the window's top edge.
  auto* bar = new WindowBar(window, CloseButton);
  window->setWidth(8);
  EXPECT_FLOAT_EQ(bar->getWidth(), 8);
  EXPECT_FLOAT_EQ(bar->getHeight(), 1);
  EXPECT_FLOAT_EQ(bar->getY(), -1);
  // All bits of the mask must be set; other drawing flags may be set as well.
  EXPECT_EQ(bar->drawingFlags & 0x228u, 0x228u);
  EXPECT_EQ(bar->getPersonalColor(), V4f(0.5f, 0.5f, 0.5f, 0.9f));

  // Far from the buttons.
  press(4 + 6, 4 - 0.5f);
  // The press is at x 10, which is 6 units into the 8-wide bar, and at y 3.5, the middle of the
  // bar. The pixel drag moves the whole window by the converted amount.
  drag(4 + 6, 4 - 0.5f, 10, 5);
  EXPECT_NEAR(window->getX(), 4 + 10 * unitsPerPixelX(), 1e-4);
  EXPECT_NEAR(window->getY(), 4 + 5 * unitsPerPixelY(), 1e-4);
}

TEST_F(Windows, TheButtonsSitInARowAndFollowTheBarsHeight) {
  auto* bar = new WindowBar(window, CloseButton | MaximizeButton);
  ASSERT_NE(bar->closeButton, nullptr);
  // At bar height 1 each button is 0.7 square and inset by 0.15. The buttons step 0.85 along x:
  // 0.15, 1.0, 1.85.
  EXPECT_EQ(bar->closeButton->getPosition(), V3f(0.15f, 0.15f, 0));
  EXPECT_EQ(bar->closeButton->getDimensions(), V3f(0.7f, 0.7f, 1));
  EXPECT_FLOAT_EQ(bar->minimizeButton->getX(), 1.0f);
  EXPECT_FLOAT_EQ(bar->maximizeButton->getX(), 1.85f);
  // Doubling the bar height doubles every size and offset: the width becomes 1.4 and the third
  // button's x becomes 3.7.
  bar->setHeight(2);
  EXPECT_FLOAT_EQ(bar->closeButton->getWidth(), 1.4f);
  EXPECT_FLOAT_EQ(bar->maximizeButton->getX(), 3.7f);
  EXPECT_EQ(bar->closeButton->getFamilyColor(), V4f(0.7f, 0.7f, 0.7f, 1));
  // Buttons that were requested get an opaque light grey. The minimize button was not requested,
  // so it is dark and translucent, though it still exists.
  EXPECT_EQ(bar->minimizeButton->getFamilyColor(), V4f(0, 0, 0, 0.8f));
  EXPECT_EQ(bar->maximizeButton->getFamilyColor(), V4f(0.7f, 0.7f, 0.7f, 1));
}

TEST_F(Windows, OnlyTheButtonsAskedForAreConnected) {
  auto* bar = new WindowBar(window, MinimizeButton);
  SignalCounter minimized(window, "window minimized");
  SignalCounter closed(window, "window closed");
  // All three buttons exist even when only one is asked for. The getters reply with each button's
  // id.
  EXPECT_EQ(run(bar, "getCloseButton"), std::to_string(bar->closeButton->id));
  EXPECT_EQ(run(bar, "getMaximizeButton"), std::to_string(bar->maximizeButton->id));

  // The close button, dimmed: nothing happens.
  press(4 + 0.5f, 4 - 0.5f);
  release(4 + 0.5f, 4 - 0.5f);
  frames(40);
  EXPECT_EQ(closed.emissions, 0);
  EXPECT_TRUE(window->hasAnimation(Widget::windowClosingAnimationName) == false);

  // The point 5.3 lies within the minimize button's span of 5.0 to 5.7.
  press(4 + 1.3f, 4 - 0.5f);
  release(4 + 1.3f, 4 - 0.5f);
  frames(40);
  EXPECT_EQ(minimized.emissions, 1);
}

TEST_F(Windows, ABarWithoutButtonsOnlyDrags) {
  auto* bar = new WindowBar(window, 0);
  EXPECT_EQ(bar->closeButton, nullptr);
  EXPECT_TRUE(bar->children.empty());
  // With no buttons the getters reply "0".
  EXPECT_EQ(run(bar, "getCloseButton"), "0");
  EXPECT_EQ(run(bar, "getMinimizeButton"), "0");
  Captured errors(errorPrinter);
  // Neither hideOnClose nor an unknown command replies, and neither prints anything through
  // errorPrinter.
  EXPECT_EQ(run(bar, "hideOnClose"), "");
  EXPECT_EQ(run(bar, "noSuchCommand"), "") << "every name counts as handled";
  EXPECT_TRUE(errors.text().empty()) << errors.text();
}

TEST_F(Windows, HideOnCloseHidesInsteadOfClosing) {
  auto* bar = new WindowBar(window, CloseButton);
  SignalCounter closed(window, "window closed");
  run(bar, "hideOnClose");
  press(4 + 0.5f, 4 - 0.5f);
  release(4 + 0.5f, 4 - 0.5f);
  // Right after the release the window is still visible. It is hidden only after the animation's
  // frames have run, without emitting "window closed" and without a closing animation.
  EXPECT_TRUE(window->isVisible()) << "the hide is animated";
  frames(30);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(closed.emissions, 0);
  EXPECT_FALSE(window->hasAnimation(Widget::windowClosingAnimationName));
}

TEST_F(Windows, HideOnCloseOnADimmedCloseButtonReportsTheMissingConnection) {
  auto* bar = new WindowBar(window, MaximizeButton);
  testing::internal::CaptureStdout();
  // When the close button was not requested, hideOnClose prints "no connection found" to stdout.
  // Pressing that button afterwards still leaves the window hidden after 30 frames.
  run(bar, "hideOnClose");
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("no connection found"), std::string::npos) << said;
  press(4 + 0.5f, 4 - 0.5f);
  release(4 + 0.5f, 4 - 0.5f);
  frames(30);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(Windows, PressingCloseClosesTheWindow) {
  auto* bar = new WindowBar(window, CloseButton);
  SignalCounter closed(window, "window closed");
  press(4 + 0.5f, 4 - 0.5f);
  release(4 + 0.5f, 4 - 0.5f);
  // Twenty-five frames are enough for the close to emit "window closed" exactly once.
  frames(25);
  EXPECT_EQ(closed.emissions, 1);
  (void)bar;
}

TEST_F(Windows, LuaBuildsWindowsAndBars) {
  Captured errors(errorPrinter);
  // Both the "Window" and "OrvelWindow" names create an OrvelWindow. The bar's third argument
  // lists button names, which are combined into its buttons mask. A bar created with parent 0
  // gives the number 0 and reports exactly one error.
  ASSERT_TRUE(lua(R"(
    w = createWidget("Window", 0)
    o = createWidget("OrvelWindow", w)
    b = createWidget("WindowBar", w, "CloseButton MaximizeButton")
    none = createWidget("WindowBar", 0, "CloseButton")
  )"));
  ASSERT_NE(dynamic_cast<OrvelWindow*>(luaWidget("w")), nullptr);
  ASSERT_NE(dynamic_cast<OrvelWindow*>(luaWidget("o")), nullptr);
  auto* bar = dynamic_cast<WindowBar*>(luaWidget("b"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->buttons, CloseButton | MaximizeButton);
  EXPECT_EQ(luaNumber("none"), 0) << "a bar needs its window";
  EXPECT_EQ(errors.count("window bar without a window"), 1) << errors.text();
}

}  // namespace

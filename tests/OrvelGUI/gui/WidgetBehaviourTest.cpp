// Widget behaviour over time and under the user: fades, the window animations, the animation
// map, scrolling, focus by tab, Escape, dragging and the mouse-over cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BehaviourTestSupport.h"
#include "GuiTestSupport.h"
#include "graphics/Texture.h"
#include "gui/Animation.h"

namespace {

const double kPi = 3.14159265358979323846;

// Models the cosine ease the animations are expected to follow. It maps 0 to 0, 0.5 to 0.5 and 1
// to 1, so eased(k / n) is the expected progress after k of n frames.
double eased(double f) { return (1 - std::cos(kPi * f)) / 2; }

class WidgetBehaviour : public GuiFixture {
 protected:
  // With the default dt of 1, each frame advances one unit of animation time, so "twenty units" in
  // a test name means twenty frames.
  void frames(int n, float dt = 1.0f) { runFrames(app, n, dt); }
  // A window-like widget with a parent-free geometry.
  Widget* window(float w = 6, float h = 4) {
    // A top-level widget at (2, 3) with the given size; later checks compare positions back
    // against 2 and 3 after an animation restores them.
    Widget* widget = new Widget(nullptr);
    widget->setDimensions(w, h, 1);
    widget->setPosition(2, 3, 0);
    return widget;
  }
};

TEST_F(WidgetBehaviour, HidingInsideAHiddenParentOnlyClearsTheFlag) {
  Widget* parent = new Widget(nullptr);
  Widget* child = new Widget(parent);
  parent->hide(false);
  // Clearing the set first means the next check sees only what the child's own hide queued.
  compositor->dirty.clear();
  child->hide(false);
  EXPECT_FALSE(child->showing);
  EXPECT_EQ(compositor->dirty.count(child), 0u);
  child->show(true);
  EXPECT_TRUE(child->showing);
  // show(true) sets the child's flag again, but visibility still depends on every ancestor.
  EXPECT_FALSE(child->isVisible()) << "an ancestor is still hidden";
}

// Worked numbers: alpha 0.8 at frame 10 of 20 is 0.8 * (1 - eased(0.5)) = 0.4. The colour signal
// fires once per frame, and the alpha returns to 0.8 only once the widget is hidden.
TEST_F(WidgetBehaviour, FadeOutRunsTwentyUnitsThenRestoresTheAlphaAndHides) {
  Widget* w = new Widget(nullptr);
  w->setFamilyAlpha(0.8f);
  SignalCounter colour(w, "family color changed");
  w->hide(true);
  // An animated hide keeps the flag set until the fade ends.
  EXPECT_TRUE(w->showing);
  frames(10);
  EXPECT_NEAR(w->familyColor[3], 0.8 * (1 - eased(0.5)), 1e-5);
  EXPECT_TRUE(w->isVisible()) << "still showing while it fades";
  EXPECT_EQ(colour.emissions, 10);
  frames(10);
  EXPECT_FALSE(w->showing);
  EXPECT_FLOAT_EQ(w->familyColor[3], 0.8f);
}

// The fade is a child entity, so an empty children list means no fade was started. After 5 of 20
// frames the alpha is 0.5 * (1 - cos(pi/4)) / 2, about 0.073.
TEST_F(WidgetBehaviour, FadeInRisesFromZeroOnlyForAHiddenWidget) {
  Widget* w = new Widget(nullptr);
  w->setFamilyAlpha(0.5f);
  w->show(true);
  EXPECT_TRUE(w->children.empty()) << "a visible widget needs no fade";
  w->hide(false);
  w->show(true);
  EXPECT_TRUE(w->showing);
  EXPECT_FLOAT_EQ(w->familyColor[3], 0.0f);
  frames(5);
  EXPECT_NEAR(w->familyColor[3], 0.5 * eased(0.25), 1e-5);
  frames(15);
  EXPECT_FLOAT_EQ(w->familyColor[3], 0.5f);
  // A finished fade removes itself from the children.
  EXPECT_TRUE(w->children.empty());
}

TEST_F(WidgetBehaviour, ShowingDuringAFadeOutKeepsTheWidgetShown) {
  // Both an immediate and an animated show must cancel the pending hide that the fade would apply
  // at its end.
  for (bool animate : {false, true}) {
    Widget* w = new Widget(nullptr);
    w->hide(true);
    frames(5);
    w->show(animate);
    frames(30);
    EXPECT_TRUE(w->showing) << "animate " << animate;
    EXPECT_FLOAT_EQ(w->familyColor[3], 1.0f);
  }
}

TEST_F(WidgetBehaviour, AFadeStoppedDuringTheFrameDoesNotTickAgainInThatFrame) {
  Widget* w = new Widget(nullptr);
  w->hide(true);
  frames(19);
  AnimationBase* fade = nullptr;
  // The fade has no name, so it is found as the one AnimationBase among the widget's children.
  for (Entity* child : w->children)
    if (auto* animation = dynamic_cast<AnimationBase*>(child)) fade = animation;
  ASSERT_NE(fade, nullptr);
  // An entity updated earlier in the frame shows the widget; the stopped fade is still in the
  // frame's update pass and is updated after it, as the application's update does.
  w->show(false);
  // After 19 frames this is the twentieth tick, the one that would hide the widget and restore its
  // alpha.
  fade->update(1);
  EXPECT_TRUE(w->showing) << "the last tick of the stopped fade would have hidden it";
  EXPECT_FLOAT_EQ(w->familyColor[3], 1.0f);
  frames(2);
  EXPECT_TRUE(w->showing);
}

TEST_F(WidgetBehaviour, HidingAgainDuringAFadeInEndsAtTheRestingAlpha) {
  Widget* w = new Widget(nullptr);
  w->setFamilyAlpha(0.6f);
  w->hide(false);
  // After 5 frames of the fade-in the alpha is partly risen; the fade-out must still finish at the
  // 0.6 set before, not at the partial value.
  w->show(true);
  frames(5);
  w->hide(true);
  frames(25);
  EXPECT_FALSE(w->showing);
  EXPECT_FLOAT_EQ(w->familyColor[3], 0.6f);
}

TEST_F(WidgetBehaviour, EscapeClosesOrHidesByUsageFlags) {
  // One row per key press: the usage flags, the key, whether keyPressed reports it handled,
  // whether a closing animation is registered, and whether a fade child appears.
  struct Case {
    uint64_t flags;
    int32_t key;
    bool handled;
    bool closing;
    bool fading;
  };
  for (const Case& c :
       {Case{CloseOnEscape | HideOnEscape, EscapeKey, true, true, false},
        Case{HideOnEscape, EscapeKey, true, false, true}, Case{0, EscapeKey, false, false, false},
        Case{CloseOnEscape, 'a', false, false, false}}) {
    Widget* w = window();
    w->addUsageFlag(c.flags);
    InputEvent key = keyEvent(KeyPress, c.key);
    EXPECT_EQ(w->keyPressed(key), c.handled);
    EXPECT_EQ(w->hasAnimation(Widget::windowClosingAnimationName), c.closing);
    // In the closing row the child count is zero, so the closing animation lives in the animation
    // map and not among the children. When both flags are set, closing wins over hiding.
    EXPECT_EQ(w->children.size(), c.fading ? 1u : 0u);
  }
}

TEST_F(WidgetBehaviour, DraggingMovesByTheAnchorCorner) {
  struct Case {
    int32_t orientation;
    float dx, dy;  // expected change in GUI units per pixel of drag right and down
  };
  // GUI units per window pixel on each axis; a drag delta is given in pixels.
  const float unitX = static_cast<float>(ws->guiWidth) / kWidth;
  const float unitY = static_cast<float>(ws->guiHeight) / kHeight;
  // The anchor corner decides the sign. An anchor on the right flips x, one on the bottom flips y,
  // and Center does not move. For example, TopRight with deltaX 10 gives x = 2 - 10 * unitX.
  for (const Case& c :
       {Case{TopLeft, unitX, unitY}, Case{TopRight, -unitX, unitY}, Case{BottomLeft, unitX, -unitY},
        Case{BottomRight, -unitX, -unitY}, Case{Center, 0, 0}}) {
    Widget* w = window();
    w->addUsageFlag(Draggable);
    w->orientFromPersonal(c.orientation);
    InputEvent drag;
    drag.kind = MouseDrag;
    drag.deltaX = 10;
    drag.deltaY = 20;
    EXPECT_TRUE(w->mouseDragged(drag)) << c.orientation;
    EXPECT_NEAR(w->position[0], 2 + 10 * c.dx, 1e-4) << c.orientation;
    EXPECT_NEAR(w->position[1], 3 + 20 * c.dy, 1e-4) << c.orientation;
  }
  Widget* fixed = window();
  InputEvent drag;
  drag.kind = MouseDrag;
  drag.deltaX = 10;
  // Without the Draggable usage flag, the drag is not handled and the position stays put.
  EXPECT_FALSE(fixed->mouseDragged(drag));
  EXPECT_FLOAT_EQ(fixed->position[0], 2);
}

TEST_F(WidgetBehaviour, MinimiseTogglesTheHeightOverThirtyUnits) {
  Widget* w = window(6, 4);
  SignalCounter minimized(w, "window minimized");
  w->windowMinimize();
  frames(15);
  // Halfway through the 30-unit animation the height is 4 * (1 - 0.5) = 2.
  EXPECT_NEAR(w->dimensions[1], 4 * (1 - eased(0.5)), 1e-4);
  frames(15);
  EXPECT_FLOAT_EQ(w->dimensions[1], 0.0f);
  EXPECT_EQ(w->windowState, static_cast<uint64_t>(Minimized));
  EXPECT_EQ(minimized.emissions, 1);
  // A completed minimise keeps its animation registered, unlike the restore below.
  EXPECT_TRUE(w->hasAnimation(Widget::windowMinimizingAnimationName));

  w->windowMinimize();
  // Thirty frames restore the height; the extra frame lets the restore run its end step.
  frames(31);
  EXPECT_FLOAT_EQ(w->dimensions[1], 4.0f);
  EXPECT_EQ(w->windowState, 0u);
  EXPECT_EQ(minimized.emissions, 2) << "announced at either end";
  frames(1);
  EXPECT_FALSE(w->hasAnimation(Widget::windowMinimizingAnimationName)) << "a completed restore ends it";
}

TEST_F(WidgetBehaviour, MaximiseFillsTheGuiAndASecondMaximiseRestores) {
  Widget* w = window(6, 4);
  SignalCounter maximized(w, "window maximized");
  w->windowMinimize();
  frames(30);
  ASSERT_EQ(w->windowState, static_cast<uint64_t>(Minimized));
  // The maximise starts from whatever height it finds, here 0.5. The later restore returns to this
  // value, not to the original 4.
  w->dimensions[1] = 0.5f;  // the height where the minimise left it
  const float height = w->dimensions[1];
  w->windowMaximize();
  // Maximising cancels a minimise and clears its state bit before the first frame runs.
  EXPECT_FALSE(w->hasAnimation(Widget::windowMinimizingAnimationName));
  EXPECT_EQ(w->windowState & Minimized, 0u);
  frames(1);
  EXPECT_NEAR(w->dimensions[1], height + (ws->guiHeight - 2 - height) * eased(1.0 / 30), 1e-3)
      << "the minimise stopped where it was";
  frames(29);
  EXPECT_FLOAT_EQ(w->dimensions[0], static_cast<float>(ws->guiWidth));
  // The maximised frame fills the GUI width and leaves two units of height, with its top-left
  // corner at (0, 1).
  EXPECT_FLOAT_EQ(w->dimensions[1], static_cast<float>(ws->guiHeight) - 2);
  EXPECT_FLOAT_EQ(w->position[0], 0);
  EXPECT_FLOAT_EQ(w->position[1], 1);
  EXPECT_EQ(w->windowState, static_cast<uint64_t>(Maximized));
  EXPECT_EQ(maximized.emissions, 1);

  // A second maximise animates back to the size and position saved when the first one began.
  w->windowMaximize();
  frames(31);
  EXPECT_FLOAT_EQ(w->dimensions[0], 6);
  EXPECT_NEAR(w->dimensions[1], height, 1e-4);
  EXPECT_FLOAT_EQ(w->position[0], 2);
  EXPECT_FLOAT_EQ(w->position[1], 3);
  EXPECT_EQ(w->windowState, 0u);
  EXPECT_EQ(maximized.emissions, 2);
  frames(1);
  EXPECT_FALSE(w->hasAnimation(Widget::windowMaximizingAnimationName));
}

TEST_F(WidgetBehaviour, CloseShrinksFadesAnnouncesAndDies) {
  Widget* w = window(6, 4);
  SignalCounter closed(w, "window closed");
  SignalCounter dying(w, "dying");
  w->windowClose();
  w->windowClose();
  frames(10);
  // Alpha and geometry ease together over 20 units: alpha 1 - 0.5 = 0.5 and x 2 + 3 * 0.5 = 3.5 at
  // frame 10.
  EXPECT_NEAR(w->familyColor[3], 1 - eased(0.5), 1e-5);
  EXPECT_NEAR(w->position[0], 2 + 3 * eased(0.5), 1e-4) << "moves towards its horizontal middle";
  frames(10);
  EXPECT_FLOAT_EQ(w->dimensions[0], 1);
  EXPECT_FLOAT_EQ(w->dimensions[1], 1);
  EXPECT_EQ(closed.emissions, 1) << "a second close while closing is ignored";
  EXPECT_EQ(dying.emissions, 1);
  // Once the close finishes, the widget announces it, dies and leaves the registry.
  EXPECT_EQ(ws->getWidget(w->id), nullptr);
}

TEST_F(WidgetBehaviour, ClosingChildOfAParentRelativeSizeEndsAtOneUnit) {
  Widget* parent = window(10, 8);
  Widget* child = new Widget(parent);
  // A width of -2 is relative to the parent's width, giving 10 - 2 = 8. With ProportionalX, the
  // stored x is a fraction of the parent.
  child->setDimensions(-2, 3, 1);
  child->makeProportional(ProportionalX);
  child->windowClose();
  // After 19 of 20 frames the width is within 0.1 of the final 1 unit.
  frames(19);
  EXPECT_NEAR(child->getWidth(), 1.0f, 0.1f);
  EXPECT_FLOAT_EQ(child->position[0], 0) << "a proportional x does not move";
}

TEST_F(WidgetBehaviour, AWidgetThatDiesMidAnimationTakesItsAnimationsAlong) {
  Widget* w = window(6, 4);
  w->windowMaximize();
  frames(3);
  Widget* other = window(6, 4);
  other->windowClose();
  frames(3);
  w->die();
  other->die();
  // The animations write into the widgets' fields: after the widgets are deleted they must not
  // run any more (the sanitizer build reports any write).
  frames(40);
  SUCCEED();
}

TEST_F(WidgetBehaviour, AnimationMapForgetsAnimationsThatDie) {
  Widget* w = new Widget(nullptr);
  float value = 0;
  auto* a = new Animation<float>(&value);
  // addAnimation returns the animation it registered.
  EXPECT_EQ(w->addAnimation(Widget::scrollingAnimationName, a), a);
  EXPECT_TRUE(w->hasAnimation(Widget::scrollingAnimationName));
  EXPECT_EQ(w->getAnimation(Widget::scrollingAnimationName), a);
  a->die();
  // An animation that dies drops its own map entry.
  EXPECT_FALSE(w->hasAnimation(Widget::scrollingAnimationName));

  auto* b = new Animation<float>(&value);
  w->addAnimation(Widget::scrollingAnimationName, b);
  // removeAnimation reports true only while an entry exists under the name.
  EXPECT_TRUE(w->removeAnimation(Widget::scrollingAnimationName));
  EXPECT_FALSE(w->removeAnimation(Widget::scrollingAnimationName));
  auto* c = new Animation<float>(&value);
  w->addAnimation(Widget::scrollingAnimationName, c);
  Captured errors(errorPrinter);
  // b was removed and c now holds the name, so b's death must neither erase c nor report an error.
  b->die();
  EXPECT_EQ(w->getAnimation(Widget::scrollingAnimationName), c)
      << "the removed one no longer reaches the map";
  EXPECT_TRUE(errors.text().empty()) << errors.text();
  c->die();
}

// A 10 x 10 box holding a 4 x 14 child at the top: the content reaches 4 units below the box.
struct ScrollBox {
  Widget* box;
  Widget* child;
  // childY shifts the child vertically; a negative value puts part of the content above the box's
  // top edge.
  explicit ScrollBox(float childY = 0) {
    box = new Widget(nullptr);
    box->setDimensions(10, 10, 1);
    child = new Widget(box);
    child->setDimensions(4, 14, 1);
    child->setPosition(0, childY, 0);
  }
};

TEST_F(WidgetBehaviour, ScrollStepsAtAThirdOfTheSpeedAndLandsOnTheEnd) {
  ScrollBox s;
  SignalCounter moved(s.box, "sub position changed");
  std::vector<float> ys;
  for (int i = 0; i < 5; ++i) {
    // With speed 3 each call moves the content by one unit, a third of the speed. The fifth call
    // is clamped at -4, that is 10 - 14.
    s.box->scroll(0, 1, 0, 3);
    ys.push_back(s.box->subPosition[1]);
  }
  EXPECT_EQ(ys, (std::vector<float>{-1, -2, -3, -4, -4}));
  // Five emissions for five calls: the clamped fifth call still signals.
  EXPECT_EQ(moved.emissions, 5);
  EXPECT_FLOAT_EQ(s.box->getScrollFraction(1), 1.0f);
  // The step would be 10 units up but stops at 0, the top end.
  s.box->scroll(0, -7, 0, 30);
  EXPECT_FLOAT_EQ(s.box->subPosition[1], 0.0f) << "only the sign counts; a long step lands on the near end";
  EXPECT_FLOAT_EQ(s.box->getScrollFraction(1), 0.0f);
  EXPECT_FLOAT_EQ(s.box->getScrollFraction(0), 0.0f) << "content that fits has nothing to scroll";
  // Axis 3 does not exist and reports 0.
  EXPECT_FLOAT_EQ(s.box->getScrollFraction(3), 0.0f);
}

TEST_F(WidgetBehaviour, ContentAboveTheTopScrollsBackToIt) {
  ScrollBox s(-3);
  // The content spans -3 to 11, which is 4 units more than the box. Three of those are already
  // above the top, so the fraction is 3 / 4.
  EXPECT_FLOAT_EQ(s.box->getScrollFraction(1), 3.0f / 4.0f);
  s.box->scroll(0, -1, 0, 1000);
  // Scrolling up moves the sub-position to +3, which brings the child's top back to the box's top.
  EXPECT_FLOAT_EQ(s.box->subPosition[1], 3);
  EXPECT_FLOAT_EQ(s.box->getScrollFraction(1), 0);
}

TEST_F(WidgetBehaviour, AnimatedScrollTakesDistanceTimesThreeOverSpeed) {
  ScrollBox s;
  // Duration: distance 4 times 3, divided by speed 2, gives 6 units, so frame 3 is the midpoint.
  s.box->scrollAnimated(0, 1, 0, 2);  // 4 units at 2/3 per unit: 6 units
  ASSERT_TRUE(s.box->hasAnimation(Widget::scrollingAnimationName));
  frames(3);
  EXPECT_NEAR(s.box->subPosition[1], -4 * eased(0.5), 1e-5);
  frames(3);
  EXPECT_FLOAT_EQ(s.box->subPosition[1], -4);
  // One more frame lets the finished animation leave the map.
  frames(1);
  EXPECT_FALSE(s.box->hasAnimation(Widget::scrollingAnimationName));

  // Going back 4 units at speed 1 takes 12 units, so stopping after 2 frames leaves the content in
  // mid-move.
  s.box->scrollAnimated(0, -1, 0, 1);
  frames(2);
  s.box->stopScrolling();
  const float stopped = s.box->subPosition[1];
  frames(5);
  EXPECT_FLOAT_EQ(s.box->subPosition[1], stopped);
  EXPECT_FALSE(s.box->hasAnimation(Widget::scrollingAnimationName));
}

TEST_F(WidgetBehaviour, AnotherAnimatedScrollReplacesTheRunningOne) {
  ScrollBox s;
  // The first scroll would take 12 units; the second replaces it after 2 frames and heads back to
  // the top.
  s.box->scrollAnimated(0, 1, 0, 1);
  frames(2);
  s.box->scrollAnimated(0, -1, 0, 3);
  frames(20);
  EXPECT_FLOAT_EQ(s.box->subPosition[1], 0) << "the first scroll no longer pulls the other way";
  // A speed of 0 gives no finite duration under the distance-times-three-over-speed rule.
  s.box->scrollAnimated(0, 1, 0, 0);
  frames(1);
  EXPECT_FLOAT_EQ(s.box->subPosition[1], -4) << "no usable speed: the move is immediate";
}

TEST_F(WidgetBehaviour, TabMovesFocusToTheNextChildThatAcceptsIt) {
  Widget* form = new Widget(nullptr);
  Widget* fields[4];
  // Four children of the form; only fields 0, 2 and 3 are made to accept focus.
  for (Widget*& f : fields) f = new Widget(form);
  fields[0]->acceptFocus();
  fields[2]->acceptFocus();
  fields[3]->acceptFocus();
  // tabSelect starts from the given child and moves by the signed step, skipping children that
  // refuse focus and wrapping at either end.
  form->tabSelect(fields[0], 1);
  EXPECT_EQ(ws->focusedEntity, fields[2]) << "skips the child that refuses";
  form->tabSelect(fields[3], 1);
  EXPECT_EQ(ws->focusedEntity, fields[0]) << "wraps around";
  form->tabSelect(fields[0], -1);
  EXPECT_EQ(ws->focusedEntity, fields[3]);
  fields[0]->refuseFocus();
  fields[2]->refuseFocus();
  fields[3]->takeFocus();
  form->tabSelect(fields[3], 1);
  EXPECT_EQ(ws->focusedEntity, fields[3]) << "no other child accepts";
  Widget* stranger = new Widget(nullptr);
  // A starting widget that is not among the form's children aborts with a message containing
  // "found".
  EXPECT_DEATH(form->tabSelect(stranger, 1), "found");
}

TEST_F(WidgetBehaviour, MouseOverCursorIsPushedOnEnterAndPoppedOnlyFromTheTop) {
  Texture cursor(2, 2);
  Texture other(2, 2);
  Widget* w = new Widget(nullptr);
  w->setMouseOverCursor(&cursor);
  SignalCounter entered(w, "mouse entered");
  InputEvent enter;
  enter.kind = MouseEnter;
  // With a cursor set, entering pushes that cursor and returns false without the entity's "mouse
  // entered" signal.
  EXPECT_FALSE(w->mouseEntered(enter));
  EXPECT_EQ(entered.emissions, 0);
  EXPECT_TRUE(ws->customCursorOn);
  ASSERT_EQ(ws->cursorStack.size(), 2u) << "the arrow at the bottom, then the widget's cursor";
  EXPECT_EQ(ws->cursorStack.back().texture, &cursor);
  InputEvent exit;
  exit.kind = MouseExit;
  // Another cursor is pushed on top, so the widget's cursor is no longer at the top of the stack.
  ws->pushCursor(&other);
  SignalCounter exited(w, "mouse exited");
  EXPECT_FALSE(w->mouseExited(exit));
  EXPECT_EQ(exited.emissions, 1) << "not on top: the entity behaviour";
  EXPECT_EQ(ws->cursorStack.size(), 3u);
  // Once the other cursor is popped, the widget's cursor is on top again. Exiting now pops it,
  // down to the single arrow, and emits no signal.
  ws->popCursor();
  EXPECT_FALSE(w->mouseExited(exit));
  EXPECT_EQ(exited.emissions, 1);
  EXPECT_EQ(ws->cursorStack.size(), 1u);
  w->setMouseOverCursor(nullptr);
  // With the cursor cleared, entering falls back to the entity behaviour and emits the signal.
  EXPECT_FALSE(w->mouseEntered(enter));
  EXPECT_EQ(entered.emissions, 1);
}

}  // namespace

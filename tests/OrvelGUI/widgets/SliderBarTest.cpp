// The slider bar: its layout, the value's mapping onto the knob's travel, presses and drags,
// "value changed" in both modes, the value text and bound variables.
#include <gtest/gtest.h>

#include "TextControlsSupport.h"
#include "widgets/SliderBar.h"
#include "widgets/TextDisplay.h"

namespace {

// Each bar is 12 x 1 at (2, 2). The fixture's typeface makes every digit 1 unit wide, so text
// widths are whole numbers.
class SliderBars : public TextControlsFixture {
 protected:
  // decimal selects whole-number mode when 0 and three-decimal mode when 1; low and high are the
  // ends of the range.
  SliderBar* make(int decimal, double low, double high) {
    auto* bar = new SliderBar(nullptr, decimal, low, high);
    bar->setPosition(2, 2, 0);
    bar->setDimensions(12, 1, 1);
    return bar;
  }
};

TEST_F(SliderBars, TheTrackLeavesRoomForTheValueTextAndTheKnobMapsTheRange) {
  SliderBar* bar = make(0, 0, 10);
  // The value text is given the width of the wider end, "10", which is 2 units. The track gets the
  // rest: 12 - 2 = 10.
  EXPECT_DOUBLE_EQ(bar->valueTextWidth, 2) << "\"10\" is wider than \"0\"";
  EXPECT_EQ(bar->valueText->getText(), "0");
  EXPECT_FLOAT_EQ(bar->track->getWidth(), 10);
  EXPECT_FLOAT_EQ(bar->valueText->getX(), 10);
  EXPECT_FLOAT_EQ(bar->knob->getY(), 0.25f);
  // The knob travels from 0.5 to 10 - 0.5 - 0.8.
  EXPECT_FLOAT_EQ(bar->knob->getX(), 0.5f);
  bar->setValue(10);
  // The knob moves from 0.5 to 8.7, a travel of 8.2 for the range 0 to 10. Value 5 is half of that
  // travel: 0.5 + 4.1.
  EXPECT_FLOAT_EQ(bar->knob->getX(), 8.7f);
  bar->setValue(5);
  EXPECT_FLOAT_EQ(bar->knob->getX(), 0.5f + 4.1f);
  EXPECT_EQ(bar->valueText->getText(), "5");

  // "Vol" takes 3 units plus a 0.1 gap, so the track starts at 3.1 and is 6.9 wide. Its travel is
  // 6.9 - 1.8 = 5.1, and value 5 sits halfway along it.
  bar->setLabel("Vol");
  EXPECT_FLOAT_EQ(bar->track->getX(), 3.1f);
  EXPECT_FLOAT_EQ(bar->track->getWidth(), 12 - 2 - 3.1f);
  EXPECT_FLOAT_EQ(bar->knob->getX(), 3.1f + 0.5f + 0.5f * (6.9f - 1.8f));

  SliderBar* wide = make(0, -5, 120);
  // "120" is the wider end text, so the value text is 3 units wide.
  EXPECT_DOUBLE_EQ(wide->valueTextWidth, 3);
}

TEST_F(SliderBars, WholeNumberModeAnnouncesOnlyChangesOfTheRoundedValue) {
  SliderBar* bar = make(0, 0, 10);
  SignalCounter changed(bar, "value changed");
  // 0.4 rounds to 0, the same as the start, so nothing is announced. 0.6 rounds to 1 and is
  // announced; 1.2 also rounds to 1 and is not.
  bar->setValue(0.4);
  EXPECT_EQ(changed.emissions, 0);
  bar->setValue(0.6);
  EXPECT_EQ(changed.emissions, 1);
  bar->setValue(1.2);
  EXPECT_EQ(changed.emissions, 1);
  EXPECT_EQ(bar->getValueAsInt(), 1);
  EXPECT_EQ(bar->valueText->getText(), "1");
}

TEST_F(SliderBars, DecimalModeAnnouncesEveryRealChange) {
  SliderBar* bar = make(1, 0, 1);
  SignalCounter changed(bar, "value changed");
  bar->setValue(0.25);
  EXPECT_EQ(changed.emissions, 1);
  EXPECT_EQ(bar->valueText->getText(), "0.250");
  // A change of 0.000001 is not announced, but the new value is still kept.
  bar->setValue(0.250001);
  EXPECT_EQ(changed.emissions, 1);
  EXPECT_DOUBLE_EQ(bar->getValue(), 0.250001) << "a tiny change is still stored";
  bar->setValue(0.3);
  EXPECT_EQ(changed.emissions, 2);
}

TEST_F(SliderBars, FormatsWholeNumbersAndThreeDecimals) {
  SliderBar* whole = make(0, 0, 10);
  SliderBar* decimals = make(1, 0, 10);
  struct Case {
    SliderBar* bar;
    double value;
    const char* text;
  };
  // Whole-number mode rounds halves away from zero: 2.5 gives 3 and -0.6 gives -1. Decimal mode
  // always shows three places.
  for (const Case& c :
       {Case{whole, 2.5, "3"}, Case{whole, 2.49, "2"}, Case{whole, -0.6, "-1"}, Case{decimals, 2.5, "2.500"},
        Case{decimals, 0.05, "0.050"}, Case{decimals, 3, "3.000"}, Case{decimals, 12.007, "12.007"},
        Case{decimals, -2.5, "-2.500"}})
    EXPECT_EQ(c.bar->formatValue(c.value), c.text) << c.value;
}

TEST_F(SliderBars, PressesOnTheTrackPutTheKnobUnderThePointer) {
  SliderBar* bar = make(0, 0, 10);
  const float y = 2.1f;
  // The tolerance is two pixels' worth of value: one track unit is worth 10 / 8.2 of value.
  const float tolerance = 2 * unitsPerPixelX() / 8.2f * 10;
  // A press 0.1 into the track lies before the knob's first position at 0.5, so the value is
  // clamped to 0. A press at 9.95 lies past the travel and gives 10.
  press(2 + 0.1f, y);
  EXPECT_DOUBLE_EQ(bar->getValue(), 0);
  release(2 + 0.1f, y);
  press(2 + 9.95f, y);
  EXPECT_DOUBLE_EQ(bar->getValue(), 10);
  release(2 + 9.95f, y);
  press(2 + 5.0f, y);
  EXPECT_NEAR(bar->getValue(), 5, tolerance);
}

TEST_F(SliderBars, DraggingTheKnobMovesItByTheMouseAndStopsAtTheEnds) {
  SliderBar* bar = make(0, 0, 10);
  // The holder is draggable, which lets the test check that a drag on the knob does not move the
  // parent.
  auto* holder = new Widget(nullptr);
  holder->addUsageFlag(Draggable);
  holder->setDimensions(30, 30, 1);
  bar->setParent(holder);
  // 0.9 lies on the knob, which starts at x 0.5.
  press(2 + 0.9f, 2.5f);
  InputEvent e = drag(2 + 0.9f, 2.5f, 100, 0);
  EXPECT_TRUE(e.handled);
  // 100 pixels of drag become 100 x unitsPerPixelX track units, scaled by 10 / 8.2 into value.
  EXPECT_NEAR(bar->getValue(), 100 * unitsPerPixelX() / 8.2f * 10, 1e-3);
  EXPECT_EQ(holder->getPosition(), V3f(0, 0, 0)) << "the drag goes no further";
  // Drags far past either end clamp the value to 10 or 0.
  drag(2 + 0.9f, 2.5f, 1000, 0);
  EXPECT_DOUBLE_EQ(bar->getValue(), 10);
  drag(2 + 0.9f, 2.5f, -5000, 0);
  EXPECT_DOUBLE_EQ(bar->getValue(), 0);
}

TEST_F(SliderBars, BoundVariablesFollowTheValue) {
  SliderBar* bar = make(0, 0, 10);
  int count = 7;
  float ratio = 0;
  double exact = 0;
  bar->bindInt(&count);
  EXPECT_DOUBLE_EQ(bar->getValue(), 7);
  // Binding a second variable takes its value (0) and also writes it to the int that is already
  // bound.
  bar->bindFloat(&ratio);
  EXPECT_DOUBLE_EQ(bar->getValue(), 0) << "binding takes the variable's value";
  EXPECT_EQ(count, 0);
  bar->bindDouble(&exact);
  bar->setValue(7.9);
  // The bound int gets 7 from 7.9, while getValueAsInt rounds the same value to 8.
  EXPECT_EQ(count, 7);
  EXPECT_FLOAT_EQ(ratio, 7.9f);
  EXPECT_DOUBLE_EQ(exact, 7.9);
  EXPECT_EQ(bar->getValueAsInt(), 8);
}

TEST_F(SliderBars, EqualEndsKeepTheKnobAtTheStart) {
  SliderBar* bar = make(0, 3, 3);
  bar->setValue(3);
  EXPECT_FLOAT_EQ(bar->knob->getX(), 0.5f);
  // When both ends are equal, a press in the middle of the track leaves the value at 3.
  press(2 + 6, 2.1f);
  EXPECT_DOUBLE_EQ(bar->getValue(), 3);
}

}  // namespace

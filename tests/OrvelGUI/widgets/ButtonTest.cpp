// Buttons and check boxes: captions that size the button, presses on the caption, the button's
// text commands, and the check box's toggling and signal.
#include <gtest/gtest.h>

#include "TextControlsSupport.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/TextDisplay.h"

namespace {

class Buttons : public TextControlsFixture {
 protected:
  // Hands the whole line to the widget's own command parser and returns its reply, so a test can
  // read what a query command answers.
  std::string run(Widget* w, const std::string& line) { return w->runCommand(line); }
};

// Records the states a check box announces.
class StateLog : public Principis {
 public:
  // Appends every announced state in arrival order, so a repeated state shows up twice rather than
  // being merged.
  void heard(int32_t state) { states.push_back(state); }
  std::vector<int32_t> states;
};

// With "OK" at the default size the button is 3 by 1, the caption fills its whole width, and both
// caption alignments are centred.
TEST_F(Buttons, TheCaptionSizesTheButtonWithHalfATextHeightEachSide) {
  auto* button = new Button(nullptr, "OK");
  EXPECT_EQ(button->getDimensions(), V3f(3, 1, 0));
  EXPECT_TRUE(button->hasDrawingFlag(Segmented));
  TextDisplay* caption = button->getTextDisplay();
  EXPECT_EQ(caption->horizontalAlignment, Centered);
  EXPECT_EQ(caption->verticalAlignment, Centered);
  EXPECT_FLOAT_EQ(caption->getWidth(), 3) << "the caption covers the whole button";

  caption->setFontSize(2);
  // Doubling the font size doubles both the text height and the side padding, so the button
  // becomes 6 by 2 without any command.
  EXPECT_EQ(button->getDimensions(), V3f(6, 2, 0)) << "a new font size resizes the button";
  run(button, "setText \"Wide W\"");
  EXPECT_EQ(caption->getText(), "Wide W");
  // At font size 2 the width is twice the caption's unit-size width plus 2, that is half of the
  // 2-unit text height on each side.
  EXPECT_FLOAT_EQ(button->getWidth(), 2 * (3 + 1 + 1 + 1 + 0.3f + 3) + 2);
}

TEST_F(Buttons, SizeMatchingCanBeTurnedOffAndOnAgain) {
  auto* button = new Button(nullptr, "OK");
  // With matching off, a longer caption leaves the width at the 3 it had for "OK".
  run(button, "setMatchTextSize FALSE");
  EXPECT_FALSE(button->matchTextSize);
  run(button, "setText longer");
  EXPECT_FLOAT_EQ(button->getWidth(), 3);
  // Each spelling must be read as true: quoted with spaces around it, lower case, and followed by
  // a comma and more text.
  for (const char* word : {"\" TRUE \"", "true", "True,extra"}) {
    // The flag is reset before each word, so every spelling has to switch it on by itself.
    button->matchTextSize = false;
    run(button, std::string("setMatchTextSize ") + word);
    EXPECT_TRUE(button->matchTextSize) << word;
  }
  EXPECT_FLOAT_EQ(button->getWidth(), 3) << "turning it on resizes nothing by itself";
  // Matching applies again only once the caption changes, so the width changes here and not when
  // the flag was set.
  run(button, "setText abc");
  EXPECT_FLOAT_EQ(button->getWidth(), 4);
  // "yes" is not one of the accepted spellings, so it sets the flag to false.
  run(button, "setMatchTextSize yes");
  EXPECT_FALSE(button->matchTextSize);
}

TEST_F(Buttons, CommandsCheckTheirArguments) {
  auto* button = new Button(nullptr, "OK");
  Captured errors(errorPrinter);
  // Without quotes the caption counts as two arguments, so the command fails, both the line and
  // the failure reason are printed, and the text stays "OK".
  run(button, "setText two words");
  EXPECT_EQ(errors.count("setText two words"), 1) << errors.text();
  EXPECT_EQ(errors.count("failed, incorrect arguments"), 1) << errors.text();
  EXPECT_EQ(button->getTextDisplay()->getText(), "OK");
  run(button, "setText \"two words\"");
  EXPECT_EQ(button->getTextDisplay()->getText(), "two words");
  run(button, "setFontSize");
  run(button, "setMatchTextSize");
  // The three failures are the unquoted setText and the two commands given no argument; missing
  // arguments are reported as incorrect, not as an unknown command.
  EXPECT_EQ(errors.count("incorrect arguments"), 3);
  EXPECT_EQ(errors.count("unrecognized command"), 0);
  run(button, "setFontSize 0.5");
  EXPECT_FLOAT_EQ(button->getTextDisplay()->format.fontSize, 0.5f);

  // The caption's id comes back as its decimal string, which a script can then use to address the
  // caption.
  const std::string captionId = run(button, "getTextDisplay");
  EXPECT_EQ(captionId, std::to_string(button->getTextDisplay()->id));
  // Other names reach the widget commands.
  run(button, "setPosition 3,4,0");
  EXPECT_EQ(button->getPosition(), V3f(3, 4, 0));
}

// The button sits at (2,2), so (4,2.5) falls on its caption; the press is counted on the button
// and the caption emits nothing of its own.
TEST_F(Buttons, APressOnTheCaptionPressesTheButton) {
  auto* button = new Button(nullptr, "Press me");
  button->setPosition(2, 2, 0);
  SignalCounter onButton(button, "mouse pressed");
  SignalCounter onCaption(button->getTextDisplay(), "mouse pressed");
  press(4, 2.5f);
  EXPECT_TRUE(button->pressed);
  EXPECT_EQ(onButton.emissions, 1);
  EXPECT_EQ(onCaption.emissions, 0);
  // A release far outside the button still clears the pressed state.
  release(40, 30);
  EXPECT_FALSE(button->pressed);
}

TEST_F(Buttons, CheckBoxesToggleOnEveryPressAndAnnounceIt) {
  auto* box = new CheckBox(nullptr, "Sound");
  box->setPosition(2, 2, 0);
  // The width is the caption's 5 plus the 1.2 offset at which the label starts to the right of the
  // 1 by 1 box.
  EXPECT_EQ(box->getDimensions(), V3f(5 + 1.2f, 1, 1));
  ASSERT_NE(box->label, nullptr);
  EXPECT_FLOAT_EQ(box->label->getX(), 1.2f);
  EXPECT_EQ(box->box->getDimensions(), V3f(1, 1, 1));
  // A personal alpha of 0 means the check box draws no background of its own.
  EXPECT_FLOAT_EQ(box->getPersonalAlpha(), 0);
  EXPECT_EQ(box->getState(), 0);

  StateLog log;
  getSignalRegistry()->connect(box, "checked state changed", &log, &StateLog::heard);
  press(2.5f, 2.5f);  // on the box
  EXPECT_TRUE(box->isChecked());
  release(2.5f, 2.5f);
  // A press on the caption toggles the box just as a press on the box does, so the second press
  // unchecks it.
  press(5, 2.5f);  // on the caption
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(log.states, std::vector<int32_t>({1, 0}));
  box->setChecked(0);
  EXPECT_EQ(log.states, std::vector<int32_t>({1, 0, 0})) << "announced also without a change";

  // An empty caption creates no label at all, and the check box shrinks to the box alone.
  auto* bare = new CheckBox(nullptr, "");
  EXPECT_EQ(bare->label, nullptr);
  EXPECT_EQ(bare->getDimensions(), V3f(1, 1, 1));
}

TEST_F(Buttons, LuaMakesButtonsAndCheckBoxesWithTheirCaptions) {
  // The third argument to createWidget becomes the caption of either kind of widget.
  ASSERT_TRUE(lua(R"(b = createWidget("Button", 0, "Go"); c = createWidget("CheckBox", 0, "Fast"))"));
  auto* button = dynamic_cast<Button*>(luaWidget("b"));
  auto* box = dynamic_cast<CheckBox*>(luaWidget("c"));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(button->getTextDisplay()->getText(), "Go");
  EXPECT_EQ(box->label->getText(), "Fast");
}

}  // namespace

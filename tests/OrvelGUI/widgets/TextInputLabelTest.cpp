// Typing into a text input (typed text, Backspace, Tab, Enter, focus tint) and placing text labels
// around the widget they label.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TextTestSupport.h"
#include "gui/EventTranslator.h"
#include "widgets/TextInput.h"
#include "widgets/TextLabel.h"

namespace {

class TextInputTest : public TextFixture {
 protected:
  // The test typeface is given before the text is set, and the box is 10 wide and 1.2 tall.
  TextInput* input(Widget* parent, const std::string& text = "") {
    TextInput* in = useFace(new TextInput(parent, ""));
    in->setDimensions(10, 1.2f, 1);
    in->setText(text);
    return in;
  }
  // A KeyPress carries a key code and optional modifiers, but no typed character.
  void press(Entity* target, int32_t key, uint64_t modifiers = 0) {
    InputEvent e = keyEvent(KeyPress, key);
    e.modifiers = modifiers;
    target->dispatchEvent(e, true);
  }
  // A TextEntry carries the typed character; only these events add text.
  void type(Entity* target, int32_t character) {
    InputEvent e = keyEvent(TextEntry, character);
    target->dispatchEvent(e, true);
  }
};

TEST_F(TextInputTest, TypingAppendsAndBackspaceRemovesTheLastCharacter) {
  TextInput* in = input(nullptr);
  SignalCounter changed(in, "text changed");
  // Two typed characters and Backspace (key 8) give "h" and three "text changed" signals.
  type(in, 'h');
  type(in, 'i');
  press(in, 8);
  EXPECT_EQ(in->getText(), "h");
  EXPECT_EQ(changed.emissions, 3);
  // Key 127 also deletes, emptying the input for a fourth signal; pressing it again on empty text
  // emits nothing.
  press(in, 127);
  EXPECT_EQ(in->getText(), "");
  press(in, 127);
  EXPECT_EQ(changed.emissions, 4) << "Backspace on an empty input changes nothing";
  // Keys without a character are consumed and do nothing.
  press(in, LeftArrowKey);
  press(in, ShiftKey);
  EXPECT_EQ(in->getText(), "");
  EXPECT_EQ(changed.emissions, 4);
}

TEST_F(TextInputTest, CharactersComeFromTypedTextOnceAndOnlyWhenTheGlyphSheetHasThem) {
  // The AltGr modifier alone must not make the key press type 'q'.
  TextInput* in = input(nullptr);
  // AltGr+Q on a German layout: the key press carries the key, the typed text the character.
  press(in, 'q', AlternateModifier);
  type(in, '@');
  EXPECT_EQ(in->getText(), "@") << "the key press types nothing of its own";
  // The first three characters lie beyond the test sheet's glyphs, 7 and 127 are control
  // characters, so none of the five is added.
  for (int32_t character : {0xE4, 0x20AC, 0x1F600, 7, 127}) type(in, character);
  EXPECT_EQ(in->getText(), "@") << "characters without a glyph, and control characters, are skipped";
  type(in, '~');
  EXPECT_EQ(in->getText(), "@~");
}

TEST_F(TextInputTest, TypedTextFromSdlReachesTheFocusedInputOnce) {
  TextInput* in = input(nullptr);
  ws->giveFocusTo(in);
  EventTranslator translator;
  // The translator needs the window height, since SDL and the GUI measure y from opposite edges.
  translator.setWindowHeight(kHeight);
  auto deliver = [&](const SDL_Event& event) {
    // One SDL event may become up to two input events; each goes to the window system, which
    // routes it to the focused input.
    InputEvent records[2];
    for (int i = 0, n = translator.translate(event, records); i < n; ++i) ws->handleEvent(records[i]);
  };
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_2;
  key.key.keysym.mod = KMOD_LSHIFT;
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // Shift+2 types a quotation mark on a German layout, not the US "@".
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "\"");
  // The key down arrives first and must add nothing; only the text event's character is typed.
  deliver(key);
  deliver(text);
  EXPECT_EQ(in->getText(), "\"");
}

TEST_F(TextInputTest, EnterReportsInOneLineAndTypesALineFeedInMany) {
  TextInput* in = input(nullptr, "go");
  SignalCounter entered(in, "text enter");
  SignalCounter keys(in, "key pressed");
  // In a single-line input, Return emits "text enter" and leaves the text unchanged.
  press(in, ReturnKey);
  EXPECT_EQ(entered.emissions, 1);
  EXPECT_EQ(in->getText(), "go");
  EXPECT_EQ(keys.emissions, 1) << "the dispatch emits the key after the input handled it";

  // Multi-line and 5 units tall, the input instead appends a line feed for Return and a tab for
  // Tab, with no further "text enter".
  in->addTextStyle(MultiLine);
  in->setDimensions(10, 5, 1);
  press(in, ReturnKey);
  press(in, TabKey);
  EXPECT_EQ(in->getText(), "go\n\t");
  EXPECT_EQ(entered.emissions, 1);
}

TEST_F(TextInputTest, TabMovesTheFocusAndEscapeGoesNoFurther) {
  Widget* window = new Widget(nullptr);
  window->setDimensions(20, 20, 1);
  window->addUsageFlag(CloseOnEscape);
  TextInput* first = input(window, "a");
  TextInput* second = input(window, "b");
  TextInput* third = input(window, "c");
  ws->giveFocusTo(second);
  // Tab moves focus to the next input in creation order, Shift+Tab to the previous one.
  press(second, TabKey);
  EXPECT_EQ(ws->focusedEntity, third);
  press(third, TabKey, ShiftModifier);
  EXPECT_EQ(ws->focusedEntity, second);
  press(second, TabKey, ShiftModifier);
  EXPECT_EQ(ws->focusedEntity, first);

  SignalCounter closed(window, "window closed");
  // The input consumes Escape, so the parent's CloseOnEscape neither emits "window closed" nor
  // starts the closing animation.
  press(first, EscapeKey);
  EXPECT_EQ(closed.emissions, 0);
  EXPECT_FALSE(window->hasAnimation(Widget::windowClosingAnimationName));
}

TEST_F(TextInputTest, FocusTintsTheBoxAndLosingItUndoesTheTint) {
  TextInput* in = input(nullptr);
  // An unfocused input has a 0.9 grey box with a background and text inset 0.1 from its left edge.
  EXPECT_TRUE((in->getPersonalColor() == Vertex<4, float>(0.9f, 0.9f, 0.9f, 1.0f)));
  EXPECT_FALSE(in->hasDrawingFlag(NoBackground));
  EXPECT_FLOAT_EQ(in->textOffsets[0], 0.1f);
  ws->giveFocusTo(in);
  // Focus lowers red to 0.81, 0.9 times 0.9, while blue keeps 0.9; losing focus restores 0.9 on
  // every channel.
  EXPECT_NEAR(in->getPersonalRed(), 0.81f, 1e-6);
  EXPECT_NEAR(in->getPersonalBlue(), 0.9f, 1e-6);
  ws->giveFocusTo(nullptr);
  EXPECT_NEAR(in->getPersonalRed(), 0.9f, 1e-6);
  EXPECT_NEAR(in->getPersonalGreen(), 0.9f, 1e-6);
}

TEST_F(TextInputTest, CursorMovesByOneAndStaysWithinTheText) {
  TextInput* in = input(nullptr, "abc");
  // Each call with 1 advances the cursor one place, 0 to 2; a step of 5 is ignored.
  in->moveCursor(1);
  in->moveCursor(1);
  EXPECT_EQ(in->cursor, 2);
  in->moveCursor(5);
  EXPECT_EQ(in->cursor, 2) << "only single steps move it";
  in->moveCursor(1);
  in->moveCursor(1);
  // Two more steps stop at the text's length, 3.
  EXPECT_EQ(in->cursor, 3);
  in->setText("a");
  in->moveCursor(0);
  // After setText("a") the cursor is at 1, the end of the new text; two steps back stop at 0.
  EXPECT_EQ(in->cursor, 1);
  in->moveCursor(-1);
  in->moveCursor(-1);
  EXPECT_EQ(in->cursor, 0);
}

class TextLabelTest : public TextFixture {
 protected:
  TextLabel* label(Widget* parent, const std::string& text, int32_t where, int32_t alignment) {
    // The fixture's typeface is set before the text, so the label measures with it.
    TextLabel* l = useFace(new TextLabel(parent, "", where, alignment));
    l->setText(text);
    return l;
  }
  // The label's rectangle in its parent's coordinates, from the transform it is drawn with.
  std::vector<float> box(TextLabel* l) {
    // Maps the label's own corners (0, 0) and (width, height) through its local transform into the
    // parent's space.
    const OrvelTransformation t = l->getLocalTransform();
    const Vertex<3, float> a = t.transformPoint(Vertex<3, float>(0, 0, 0));
    const Vertex<3, float> b = t.transformPoint(Vertex<3, float>(l->getWidth(), l->getHeight(), 0));
    return {a[0], a[1], b[0], b[1]};
  }
  void expectBox(const std::vector<float>& got, std::vector<float> want) {
    // Compares the four corner values, left, top, right and bottom, within 1e-4.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "corner value " << i;
  }
};

TEST_F(TextLabelTest, AboveAndCentredSitsOverTheMiddleOfItsWidget) {
  Widget* field = new Widget(nullptr);
  field->setDimensions(10, 2, 1);
  // "abcd" is four 1-unit glyphs, so the label is 4 by 1, and centred over a 10-wide field its x
  // is (10 - 4) / 2 = 3.
  TextLabel* l = label(field, "abcd", Above, Centered);
  EXPECT_FLOAT_EQ(l->getWidth(), 4.0f);
  EXPECT_FLOAT_EQ(l->getHeight(), 1.0f);
  EXPECT_FLOAT_EQ(l->getX(), 3.0f);
  EXPECT_FLOAT_EQ(l->getY(), -0.3f);
  // getY reads -0.3, yet the drawn box runs from -1.3 to -0.3, leaving a gap of 0.3 above the
  // field.
  expectBox(box(l), {3, -1.3f, 7, -0.3f});
  EXPECT_TRUE(l->hasDrawingFlag(ParentClippingIndependent | SubPositionIndependent));

  // Resizing the parent re-centres; a new alignment waits for the next resize or text.
  field->setWidth(20);
  // Widened to 20, the field re-centres the label at (20 - 4) / 2 = 8.
  EXPECT_FLOAT_EQ(l->getX(), 8.0f);
  l->runCommand("setTextAlignment RightAligned");
  EXPECT_FLOAT_EQ(l->getX(), 8.0f);
  l->setText("ab");
  EXPECT_FLOAT_EQ(l->getWidth(), 2.0f);
  // Setting text measures "ab" as 2 wide and applies the pending right alignment: 20 - 2 = 18.
  EXPECT_FLOAT_EQ(l->getX(), 18.0f);
}

TEST_F(TextLabelTest, EverySideKeepsTheGapOutsideTheWidget) {
  Widget* field = new Widget(nullptr);
  field->setDimensions(10, 2, 1);
  // With the field 10 by 2 and a gap of 0.3 on every side, "ab" (2 by 1) sits above at -1.3..-0.3,
  // below at 2.3..3.3, left at -2.3..-0.3 and right at 10.3..12.3.
  expectBox(box(label(field, "ab", Above, LeftAligned)), {0, -1.3f, 2, -0.3f});
  expectBox(box(label(field, "ab", Below, LeftAligned)), {0, 2.3f, 2, 3.3f});
  expectBox(box(label(field, "ab", Left, LeftAligned)), {-2.3f, 0, -0.3f, 1});
  expectBox(box(label(field, "ab", Right, LeftAligned)), {10.3f, 0, 12.3f, 1});
  // Along the left and right sides, RightAligned means the bottom.
  expectBox(box(label(field, "ab", Right, RightAligned)), {10.3f, 1, 12.3f, 2});
  // Centred along a side, y becomes (2 - 1) / 2 = 0.5.
  expectBox(box(label(field, "ab", Left, Centered)), {-2.3f, 0.5f, -0.3f, 1.5f});
}

TEST_F(TextLabelTest, CommandsCheckTheirWordsExactly) {
  Widget* field = new Widget(nullptr);
  field->setDimensions(10, 2, 1);
  TextLabel* l = label(field, "ab", Above, LeftAligned);
  Capture errors(errorPrinter);
  l->runCommand("setOffset 1");
  EXPECT_FLOAT_EQ(l->getY(), -0.3f) << "the offset waits for the next placement";
  // The new side places the label again, with the stored offset now applied.
  l->runCommand("setRelativePosition Left");
  EXPECT_FLOAT_EQ(l->getX(), -1.0f);
  EXPECT_EQ(l->relativePosition, Left);
  // Words are case-sensitive and setOffset needs a value, so these three calls fail and leave the
  // side and alignment as they were.
  l->runCommand("setRelativePosition left");
  l->runCommand("setTextAlignment centered");
  l->runCommand("setOffset");
  EXPECT_EQ(errors.count("failed, incorrect arguments"), 3u);
  EXPECT_EQ(l->relativePosition, Left);
  EXPECT_EQ(l->alignment, LeftAligned);
  // Commands the label does not know go on to its text display, which answers getText.
  EXPECT_EQ(l->runCommand("getText"), "ab") << "other names reach the text display";
}

TEST_F(TextLabelTest, ALabelWithoutAParentIsReportedAndHarmless) {
  Capture errors(errorPrinter);
  // Without a parent the label prints an error, but it stays usable and still measures "abc" as 3
  // wide.
  TextLabel* l = label(nullptr, "ab", Below, Centered);
  EXPECT_NE(errors.text().find("needs the widget it labels"), std::string::npos);
  l->setText("abc");
  EXPECT_FLOAT_EQ(l->getWidth(), 3.0f);
}

TEST_F(TextLabelTest, TheLabelStopsFollowingWhenItDies) {
  Widget* field = new Widget(nullptr);
  field->setDimensions(10, 2, 1);
  TextLabel* l = label(field, "ab", Above, Centered);
  l->die();
  // Iterates over a copy because each entry is erased during the loop; the entity leaves the
  // window system before it is deleted.
  for (Entity* e : std::set<Entity*>(app->pendingDeletions)) {
    ws->forgetEntity(e);
    app->pendingDeletions.erase(e);
    delete e;
  }
  // Resizing the field must no longer reach the deleted label.
  field->setWidth(30);
  EXPECT_FLOAT_EQ(field->getWidth(), 30.0f);
}

}  // namespace

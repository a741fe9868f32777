/*
 * Tests the translation of SDL events into engine InputEvent records. A parameterised table feeds
 * each single event to a fresh translator and checks the first record it writes. The
 * EventTranslatorSequence fixture keeps one translator across calls to check the state it carries:
 * the previous modifier bits, the last mouse position, a pinned cursor and queued typed text. The
 * static helpers modifierBits and decodeUtf8 are checked directly. Every translator gets a window
 * height before use, because record y counts up from the bottom: with height 600, window y 100
 * becomes 500.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/EventTranslator.h"

namespace {

// Builds a key event with type and state kept consistent. Zero-initialising with e{} leaves every
// unset field 0, and mod defaults to none, so a case names only the modifiers it tests.
SDL_Event key(bool down, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

// Builds a button event. The position defaults to (10, 20) because the table cases never compare x
// or y; only the sequence tests pass their own.
SDL_Event button(bool down, uint8_t which, uint8_t clicks = 1, int x = 10, int y = 20) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = which;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Builds a motion event. state is the SDL mask of held buttons, which decides between a move and a
// drag, and xrel/yrel are the deltas the record is expected to carry.
SDL_Event motion(uint32_t state, int xrel, int yrel, int x = 10, int y = 20) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.state = state;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  return e;
}

// Builds a wheel event. Only the float preciseX/preciseY amounts are set, so the expected deltas
// show how the translator truncates and signs them; direction lets a case flip both axes.
SDL_Event wheel(float preciseX, float preciseY, uint32_t direction = SDL_MOUSEWHEEL_NORMAL) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseX = preciseX;
  e.wheel.preciseY = preciseY;
  e.wheel.direction = direction;
  e.wheel.mouseX = 10;
  e.wheel.mouseY = 20;
  return e;
}

// Builds an event with only its type set, for event kinds the translator is expected to skip.
SDL_Event other(uint32_t type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// One event into a fresh translator and the first record out.
struct SingleCase {
  std::string name;
  SDL_Event event;
  // The number translate returns. 0 means no record was written, and the test then checks only
  // that the modifier state stayed 0.
  int count;
  int32_t kind;
  // keyCode and button are compared only when they are not unset, because key records and mouse
  // records fill different fields.
  int32_t keyCode;
  int32_t button;
  // Compared for every case that makes a record. The bits are 1 control, 2 shift, 4 alt and 8
  // super, as the cases show.
  uint64_t modifiers;
  // unset here skips both delta checks; deltaY is only compared alongside deltaX.
  int32_t deltaX;
  int32_t deltaY;
};

// A value that no case expects, so it can mark the fields a case leaves uncompared.
constexpr int32_t unset = -999;

class EventTranslatorTable : public ::testing::TestWithParam<SingleCase> {};

TEST_P(EventTranslatorTable, TranslatesOneEvent) {
  const SingleCase& c = GetParam();
  EventTranslator translator;
  // The height must be set before translate, because y is flipped against it.
  translator.setWindowHeight(600);
  // Two slots, because a modifier key makes a key record plus a ModifierState record.
  InputEvent records[2];
  ASSERT_EQ(translator.translate(c.event, records), c.count);
  // An ignored event must not touch the tracked modifiers. For example, CapsLockAlone carries
  // KMOD_CAPS, which maps to no bit, so the state stays 0.
  if (c.count == 0) {
    EXPECT_EQ(translator.getPreviousModifiers(), 0u);
    return;
  }
  EXPECT_EQ(records[0].kind, c.kind);
  if (c.keyCode != unset) {
    EXPECT_EQ(records[0].keyCode, c.keyCode);
  }
  if (c.button != unset) {
    EXPECT_EQ(records[0].button, c.button);
  }
  EXPECT_EQ(records[0].modifiers, c.modifiers);
  if (c.deltaX != unset) {
    EXPECT_EQ(records[0].deltaX, c.deltaX);
    EXPECT_EQ(records[0].deltaY, c.deltaY);
  }
  // Every freshly translated record starts unhandled, so routing can mark it later.
  EXPECT_FALSE(records[0].handled);
}

// Worked rules from the table. Caps lock changes only letters, and shift reverses it: z with caps
// gives 90 and with caps and shift gives 122, while caps with 1 stays '1'. Shift picks the shifted
// character for digits and punctuation. Control, alt and super leave the character alone and only
// set bits. The left button maps to 0, right to 1, and both middle and X1 to 2. Only clicks == 2
// on the left button is a double click, so three clicks is a plain press again.
std::vector<SingleCase> singleCases() {
  // Short alias so the rows stay readable. A keyCode of u on a zero-count row is never read.
  const int32_t u = unset;
  // Wheel rows trace the sign and truncation. preciseY -1.6 gives -1 and 0.4 gives 0. x is
  // negated, so preciseX -0.7 becomes 0.7 and truncates to 0. A flipped wheel of (1, 3) negates
  // both axes, giving deltaX 1 and deltaY -3.
  return {
      // Keys: arrows and Escape have their own codes, everything else is its character.
      {"EscapePress", key(true, SDLK_ESCAPE), 1, KeyPress, 65307, u, 0, u, u},
      {"EscapeRelease", key(false, SDLK_ESCAPE), 1, KeyRelease, 27, u, 0, u, u},
      {"LeftPress", key(true, SDLK_LEFT), 1, KeyPress, 1000, u, 0, u, u},
      {"RightRelease", key(false, SDLK_RIGHT), 1, KeyRelease, 1001, u, 0, u, u},
      {"UpPress", key(true, SDLK_UP), 1, KeyPress, 1002, u, 0, u, u},
      {"DownRelease", key(false, SDLK_DOWN), 1, KeyRelease, 1003, u, 0, u, u},
      {"ShiftLeftArrow", key(true, SDLK_LEFT, KMOD_LSHIFT), 1, KeyPress, 1000, u, 2, u, u},
      {"PlainLetter", key(true, SDLK_a), 1, KeyPress, 97, u, 0, u, u},
      {"ShiftLetter", key(true, SDLK_a, KMOD_LSHIFT), 1, KeyPress, 65, u, 2, u, u},
      {"ControlLetter", key(true, SDLK_a, KMOD_LCTRL), 1, KeyPress, 97, u, 1, u, u},
      {"AltLetter", key(true, SDLK_a, KMOD_RALT), 1, KeyPress, 97, u, 4, u, u},
      {"SuperQ", key(true, SDLK_q, KMOD_LGUI), 1, KeyPress, 113, u, 8, u, u},
      {"CapsLockLetter", key(true, SDLK_z, KMOD_CAPS), 1, KeyPress, 90, u, 0, u, u},
      {"CapsLockShiftLetter", key(true, SDLK_z, KMOD_CAPS | KMOD_RSHIFT), 1, KeyPress, 122, u, 2, u, u},
      {"CapsLockDigit", key(true, SDLK_1, KMOD_CAPS), 1, KeyPress, '1', u, 0, u, u},
      {"ShiftDigit", key(true, SDLK_1, KMOD_LSHIFT), 1, KeyPress, '!', u, 2, u, u},
      {"ShiftSlash", key(true, SDLK_SLASH, KMOD_LSHIFT), 1, KeyPress, '?', u, 2, u, u},
      {"ShiftBackquote", key(true, SDLK_BACKQUOTE, KMOD_LSHIFT), 1, KeyPress, '~', u, 2, u, u},
      {"Backquote", key(true, SDLK_BACKQUOTE), 1, KeyPress, 96, u, 0, u, u},
      {"Space", key(true, SDLK_SPACE), 1, KeyPress, 32, u, 0, u, u},
      {"Return", key(true, SDLK_RETURN), 1, KeyPress, 13, u, 0, u, u},
      {"KeypadEnter", key(true, SDLK_KP_ENTER), 1, KeyPress, 13, u, 0, u, u},
      {"Tab", key(true, SDLK_TAB), 1, KeyPress, 9, u, 0, u, u},
      {"Backspace", key(true, SDLK_BACKSPACE), 1, KeyPress, 127, u, 0, u, u},
      {"ForwardDelete", key(true, SDLK_DELETE), 1, KeyPress, 63272, u, 0, u, u},
      {"F1", key(true, SDLK_F1), 1, KeyPress, 63236, u, 0, u, u},
      {"F12", key(false, SDLK_F12), 1, KeyRelease, 63247, u, 0, u, u},
      {"F13", key(true, SDLK_F13), 1, KeyPress, 63248, u, 0, u, u},
      {"Home", key(true, SDLK_HOME), 1, KeyPress, 63273, u, 0, u, u},
      {"PageDown", key(true, SDLK_PAGEDOWN), 1, KeyPress, 63277, u, 0, u, u},
      {"KeypadDigit", key(true, SDLK_KP_7), 1, KeyPress, '7', u, 0, u, u},
      {"LayoutCharacter", key(true, 0xE9), 1, KeyPress, 0xE9, u, 0, u, u},
      {"CharacterBeyondSixteenBits", key(true, 0x1F600), 1, KeyPress, 0xD83D, u, 0, u, u},
      {"KeyWithoutCharacter", key(true, SDLK_VOLUMEUP), 0, 0, u, u, 0, u, u},
      {"CapsLockAlone", key(true, SDLK_CAPSLOCK, KMOD_CAPS), 0, 0, u, u, 0, u, u},
      // Mouse buttons: only the second click of the left button is a double click.
      {"LeftPress", button(true, SDL_BUTTON_LEFT, 1), 1, MousePress, u, 0, 0, 0, 0},
      {"LeftDoubleClick", button(true, SDL_BUTTON_LEFT, 2), 1, MouseDoubleClick, u, 0, 0, 0, 0},
      {"LeftTripleClick", button(true, SDL_BUTTON_LEFT, 3), 1, MousePress, u, 0, 0, 0, 0},
      {"LeftRelease", button(false, SDL_BUTTON_LEFT, 2), 1, MouseRelease, u, 0, 0, 0, 0},
      {"RightDoubleClick", button(true, SDL_BUTTON_RIGHT, 2), 1, MousePress, u, 1, 0, 0, 0},
      {"RightRelease", button(false, SDL_BUTTON_RIGHT), 1, MouseRelease, u, 1, 0, 0, 0},
      {"MiddlePress", button(true, SDL_BUTTON_MIDDLE, 2), 1, MousePress, u, 2, 0, 0, 0},
      {"SideRelease", button(false, SDL_BUTTON_X1), 1, MouseRelease, u, 2, 0, 0, 0},
      // Motion: a held button makes a drag of that button, the left one first.
      {"Move", motion(0, 3, -4), 1, MouseMove, u, 3, 0, 3, -4},
      {"LeftDrag", motion(SDL_BUTTON_LMASK, -2, 5), 1, MouseDrag, u, 0, 0, -2, 5},
      {"RightDrag", motion(SDL_BUTTON_RMASK, 1, 1), 1, MouseDrag, u, 1, 0, 1, 1},
      {"MiddleDrag", motion(SDL_BUTTON_MMASK, 0, 7), 1, MouseDrag, u, 2, 0, 0, 7},
      {"LeftAndRightDrag", motion(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, 1, 0), 1, MouseDrag, u, 0, 0, 1, 0},
      // Wheel: amounts truncate toward zero; away from the user is positive y, right is negative x.
      {"WheelAway", wheel(0, 1), 1, MouseScroll, u, u, 0, 0, 1},
      {"WheelToward", wheel(0, -2), 1, MouseScroll, u, u, 0, 0, -2},
      {"TrackpadFraction", wheel(0, 0.4f), 1, MouseScroll, u, u, 0, 0, 0},
      {"TrackpadNegativeFraction", wheel(-0.7f, -1.6f), 1, MouseScroll, u, u, 0, 0, -1},
      {"WheelRight", wheel(1, 0), 1, MouseScroll, u, u, 0, -1, 0},
      {"WheelFlipped", wheel(1, 3, SDL_MOUSEWHEEL_FLIPPED), 1, MouseScroll, u, u, 0, 1, -3},
      // Events the engine has no record for.
      {"WindowEvent", other(SDL_WINDOWEVENT), 0, 0, u, u, 0, u, u},
      {"TextInput", other(SDL_TEXTINPUT), 0, 0, u, u, 0, u, u},
      {"Quit", other(SDL_QUIT), 0, 0, u, u, 0, u, u},
  };
}

// Appending the index keeps the generated test names unique, because the key rows and the mouse
// rows both use LeftPress and RightRelease.
INSTANTIATE_TEST_SUITE_P(Cases, EventTranslatorTable, ::testing::ValuesIn(singleCases()),
                         [](const ::testing::TestParamInfo<SingleCase>& info) {
                           return info.param.name + std::to_string(info.index);
                         });

// One translator lives through a whole test, so each feed sees the modifiers and position left by
// the earlier ones.
class EventTranslatorSequence : public ::testing::Test {
 protected:
  void SetUp() override { translator.setWindowHeight(600); }
  // Every call overwrites the same two records, so a test must check the results before it feeds
  // the next event.
  int feed(const SDL_Event& e) { return translator.translate(e, records); }

  EventTranslator translator;
  InputEvent records[2];
};

// A modifier key makes two records: a key record whose code names the modifier, then a
// ModifierState record carrying the new bits. On release both carry 0.
TEST_F(EventTranslatorSequence, ShiftPressAndReleaseMakeKeyAndStateRecords) {
  ASSERT_EQ(feed(key(true, SDLK_LSHIFT, KMOD_LSHIFT)), 2);
  EXPECT_EQ(records[0].kind, KeyPress);
  EXPECT_EQ(records[0].keyCode, 241);
  EXPECT_EQ(records[0].modifiers, 2u);
  EXPECT_EQ(records[1].kind, ModifierState);
  EXPECT_EQ(records[1].modifiers, 2u);

  ASSERT_EQ(feed(key(false, SDLK_LSHIFT, KMOD_NONE)), 2);
  EXPECT_EQ(records[0].kind, KeyRelease);
  EXPECT_EQ(records[0].keyCode, 241);
  EXPECT_EQ(records[0].modifiers, 0u);
  EXPECT_EQ(records[1].kind, ModifierState);
  EXPECT_EQ(records[1].modifiers, 0u);
}

TEST_F(EventTranslatorSequence, EachModifierKeyHasItsCode) {
  struct {
    SDL_Keycode sym;
    int32_t code;
    uint64_t bit;
  } keys[] = {{SDLK_LCTRL, 240, 1}, {SDLK_RCTRL, 240, 1}, {SDLK_LSHIFT, 241, 2}, {SDLK_RSHIFT, 241, 2},
              {SDLK_LGUI, 242, 8},  {SDLK_RGUI, 242, 8},  {SDLK_LALT, 243, 4},   {SDLK_RALT, 243, 4}};
  // Every key is fed with KMOD_NONE, so the translator must take the bit from the key sym itself.
  // The left and right keys share one code and one bit.
  for (const auto& k : keys) {
    // The press is recognised whether or not SDL has folded the key into the state yet.
    ASSERT_EQ(feed(key(true, k.sym, KMOD_NONE)), 2) << k.code;
    EXPECT_EQ(records[0].kind, KeyPress);
    EXPECT_EQ(records[0].keyCode, k.code);
    EXPECT_EQ(records[1].modifiers, k.bit);
    ASSERT_EQ(feed(key(false, k.sym, KMOD_NONE)), 2) << k.code;
    EXPECT_EQ(records[0].kind, KeyRelease);
    EXPECT_EQ(records[0].keyCode, k.code);
    EXPECT_EQ(records[1].modifiers, 0u);
  }
}

// When several bits change in one event, only one key record is made, and its code comes from the
// changed bits in a fixed priority, not from the key sym.
TEST_F(EventTranslatorSequence, SeveralChangedModifiersMakeOneKeyRecordInFixedOrder) {
  // Shift and command appear together (say after the window regains focus): command comes first.
  ASSERT_EQ(feed(key(true, SDLK_LGUI, KMOD_LGUI | KMOD_LSHIFT)), 2);
  EXPECT_EQ(records[0].keyCode, 242);
  EXPECT_EQ(records[1].modifiers, 8u | 2u);
  // Control before everything else.
  ASSERT_EQ(feed(key(true, SDLK_LALT, KMOD_LGUI | KMOD_LSHIFT | KMOD_LALT | KMOD_RCTRL)), 2);
  // The previous state was 8|2 and the new one adds control and alt, giving 15. Control wins, so
  // the code is 240 even though the key pressed is alt.
  EXPECT_EQ(records[0].keyCode, 240);
  EXPECT_EQ(records[1].modifiers, 15u);
}

// Records appear only when the folded bits change. Both shifts map to bit 2, so the second press
// and the first release leave 2 unchanged and give 0 records.
TEST_F(EventTranslatorSequence, ReleasingOneOfTwoHeldShiftsChangesNothing) {
  ASSERT_EQ(feed(key(true, SDLK_LSHIFT, KMOD_LSHIFT)), 2);
  EXPECT_EQ(feed(key(true, SDLK_RSHIFT, KMOD_LSHIFT | KMOD_RSHIFT)), 0);
  EXPECT_EQ(feed(key(false, SDLK_LSHIFT, KMOD_RSHIFT)), 0);
  EXPECT_EQ(translator.getPreviousModifiers(), 2u);
  ASSERT_EQ(feed(key(false, SDLK_RSHIFT, KMOD_NONE)), 2);
  EXPECT_EQ(records[0].kind, KeyRelease);
  EXPECT_EQ(records[1].modifiers, 0u);
}

// Caps lock maps to no bit, so its press and release give no records and the control bit 1 is
// kept.
TEST_F(EventTranslatorSequence, LockKeysNeitherMakeRecordsNorForgetModifiers) {
  ASSERT_EQ(feed(key(true, SDLK_LCTRL, KMOD_LCTRL)), 2);
  EXPECT_EQ(feed(key(true, SDLK_CAPSLOCK, KMOD_LCTRL | KMOD_CAPS)), 0);
  EXPECT_EQ(feed(key(false, SDLK_CAPSLOCK, KMOD_LCTRL | KMOD_CAPS)), 0);
  EXPECT_EQ(translator.getPreviousModifiers(), 1u);
}

TEST_F(EventTranslatorSequence, AnyRecordedEventUpdatesThePreviousModifiers) {
  // The shift press was never seen, but a key typed with shift held makes its release known.
  ASSERT_EQ(feed(key(true, SDLK_b, KMOD_LSHIFT)), 1);
  EXPECT_EQ(records[0].keyCode, 'B');
  // The letter record already set the previous modifiers to 2, so this release is a change from 2
  // to 0 and gives two records.
  ASSERT_EQ(feed(key(false, SDLK_LSHIFT, KMOD_NONE)), 2);
  EXPECT_EQ(records[0].kind, KeyRelease);
  EXPECT_EQ(records[0].keyCode, 241);
}

// The button and wheel builders set no modifiers, so these records carry the bits tracked from key
// events. They read 2 while shift is held and 0 after it is released.
TEST_F(EventTranslatorSequence, MouseEventsCarryTheHeldModifiers) {
  ASSERT_EQ(feed(key(true, SDLK_LSHIFT, KMOD_LSHIFT)), 2);
  ASSERT_EQ(feed(button(true, SDL_BUTTON_LEFT)), 1);
  EXPECT_EQ(records[0].modifiers, 2u);
  ASSERT_EQ(feed(wheel(0, 1)), 1);
  EXPECT_EQ(records[0].modifiers, 2u);
  ASSERT_EQ(feed(key(false, SDLK_LSHIFT, KMOD_NONE)), 2);
  ASSERT_EQ(feed(motion(0, 1, 1)), 1);
  EXPECT_EQ(records[0].modifiers, 0u);
}

// Records carry y as height minus the window y: 600 - 100 = 500, 600 - 0 = 600, and after the
// height becomes 300, 300 - 299 = 1. Key records, which have no position of their own, reuse the
// last mouse position.
TEST_F(EventTranslatorSequence, PositionsCountUpFromTheBottomAndKeysCarryTheLastMousePosition) {
  ASSERT_EQ(feed(motion(0, 0, 0, 30, 100)), 1);
  EXPECT_EQ(records[0].x, 30);
  EXPECT_EQ(records[0].y, 500);
  ASSERT_EQ(feed(key(true, SDLK_a)), 1);
  EXPECT_EQ(records[0].x, 30);
  EXPECT_EQ(records[0].y, 500);
  ASSERT_EQ(feed(key(true, SDLK_LCTRL, KMOD_LCTRL)), 2);
  EXPECT_EQ(records[0].x, 30);
  EXPECT_EQ(records[0].y, 500);
  ASSERT_EQ(feed(button(true, SDL_BUTTON_LEFT, 1, 0, 0)), 1);
  EXPECT_EQ(records[0].x, 0);
  EXPECT_EQ(records[0].y, 600);
  translator.setWindowHeight(300);
  ASSERT_EQ(feed(button(false, SDL_BUTTON_LEFT, 1, 5, 299)), 1);
  EXPECT_EQ(records[0].y, 1);
}

// While the cursor is pinned, motion records report the pinned point as given, so 70 is not
// flipped to 530, while the deltas pass through. After unpinning, the event position is used
// again, and with height 600 a window y of 300 flips to 300.
TEST_F(EventTranslatorSequence, PinnedCursorKeepsItsPlaceWhileDeltasArrive) {
  translator.pinCursor(40, 70);
  ASSERT_EQ(feed(motion(0, 12, -9, 300, 300)), 1);
  EXPECT_EQ(records[0].x, 40);
  EXPECT_EQ(records[0].y, 70);
  EXPECT_EQ(records[0].deltaX, 12);
  EXPECT_EQ(records[0].deltaY, -9);
  translator.unpinCursor();
  ASSERT_EQ(feed(motion(0, 1, 1, 300, 300)), 1);
  EXPECT_EQ(records[0].x, 300);
  EXPECT_EQ(records[0].y, 300);
}

// Maps SDL modifier flags to the engine bits, with left and right giving the same bit. Lock flags
// and KMOD_MODE give no bit.
TEST(EventTranslatorBits, ModifierBitsIgnoreLocksAndAltGr) {
  EXPECT_EQ(EventTranslator::modifierBits(KMOD_NONE), 0u);
  EXPECT_EQ(EventTranslator::modifierBits(KMOD_RCTRL), 1u);
  EXPECT_EQ(EventTranslator::modifierBits(KMOD_RSHIFT), 2u);
  EXPECT_EQ(EventTranslator::modifierBits(KMOD_LALT), 4u);
  EXPECT_EQ(EventTranslator::modifierBits(KMOD_RGUI), 8u);
  EXPECT_EQ(EventTranslator::modifierBits(KMOD_CAPS | KMOD_NUM | KMOD_MODE | KMOD_SCROLL), 0u);
}

// snprintf truncates to the fixed text buffer and always terminates it, so any input fits.
SDL_Event typed(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  return e;
}

// Text typed on any layout: the text-input event names the characters, the key events the keys.
TEST_F(EventTranslatorSequence, TypedTextBecomesOneTextEntryPerCharacter) {
  // Sets the last mouse position, so the TextEntry records can be checked for it: (30, 500).
  feed(motion(0, 0, 0, 30, 100));
  // AltGr+Q on a German layout: the key is q, the character "@".
  ASSERT_EQ(feed(key(true, SDLK_q, KMOD_RALT)), 1);
  EXPECT_EQ(records[0].kind, KeyPress);
  EXPECT_EQ(records[0].keyCode, 'q') << "the key keeps its code for shortcuts";
  ASSERT_EQ(feed(typed("@")), 1);
  EXPECT_EQ(records[0].kind, TextEntry);
  EXPECT_EQ(records[0].keyCode, '@');
  EXPECT_EQ(records[0].x, 30);
  EXPECT_EQ(records[0].y, 500);

  // Several characters at once come two per call, then from takeTypedText.
  ASSERT_EQ(feed(typed(u8"a\u00e9\u20ac")), 2);
  EXPECT_EQ(records[0].keyCode, 'a');
  EXPECT_EQ(records[1].keyCode, 0xE9);
  ASSERT_TRUE(translator.hasTypedText());
  ASSERT_EQ(translator.takeTypedText(records), 1);
  EXPECT_EQ(records[0].kind, TextEntry);
  EXPECT_EQ(records[0].keyCode, 0x20AC);
  EXPECT_FALSE(translator.hasTypedText());
  // An empty queue and empty text both give 0 records.
  EXPECT_EQ(translator.takeTypedText(records), 0);
  EXPECT_EQ(feed(typed("")), 0);
}

// decodeUtf8 returns the decoded characters and drops malformed sequences. Decoding resumes at the
// next byte, so a letter after a bad byte is still kept, as in "\x80x" giving 'x'.
TEST(EventTranslatorText, DecodesUtf8AndSkipsMalformedSequences) {
  struct {
    const char* text;
    std::vector<uint32_t> characters;
  } cases[] = {
      {"Az~", {'A', 'z', '~'}},
      {u8"\u00e4\u00df", {0xE4, 0xDF}},
      {u8"\u20ac", {0x20AC}},
      {u8"\U0001F600", {0x1F600}},
      {"\xC3", {}},                      // cut short
      {"\x80x", {'x'}},                  // a stray continuation byte
      {"\xC0\xAF", {}},                  // an overlong slash
      {"\xED\xA0\x80", {}},              // a surrogate
      {"\xC3" "a", {'a'}},               // a lead byte without its continuation
  };
  // Streams the input text on failure, so the message shows which case broke.
  for (const auto& c : cases) EXPECT_EQ(EventTranslator::decodeUtf8(c.text), c.characters) << c.text;
}

}  // namespace

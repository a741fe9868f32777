#include "gui/EventTranslator.h"

#include <cmath>
#include <cstring>

namespace {

// Truncates toward zero as a float-to-int conversion does, without the undefined behaviour of
// a value out of range.
int32_t truncateToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

struct ModifierKeyInfo {
  uint64_t bit;
  uint16_t otherSide;
};

// The modifier bit a modifier key stands for, with SDL's flag for the same key on the other side
// of the keyboard; bit 0 when the key is no modifier.
ModifierKeyInfo modifierKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LCTRL:
      return {ControlModifier, KMOD_RCTRL};
    case SDLK_RCTRL:
      return {ControlModifier, KMOD_LCTRL};
    case SDLK_LSHIFT:
      return {ShiftModifier, KMOD_RSHIFT};
    case SDLK_RSHIFT:
      return {ShiftModifier, KMOD_LSHIFT};
    case SDLK_LALT:
      return {AlternateModifier, KMOD_RALT};
    case SDLK_RALT:
      return {AlternateModifier, KMOD_LALT};
    case SDLK_LGUI:
      return {CommandModifier, KMOD_RGUI};
    case SDLK_RGUI:
      return {CommandModifier, KMOD_LGUI};
    default:
      return {0, 0};
  }
}

// Keys that only change a lock or a keyboard level: like a modifier key they report a modifier
// change, which makes no record because they have no bit of their own.
bool isLockKey(SDL_Keycode key) {
  return key == SDLK_CAPSLOCK || key == SDLK_NUMLOCKCLEAR || key == SDLK_MODE;
}

char shiftedSymbol(char c) {
  static const char plain[] = "`1234567890-=[]\\;',./";
  static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
  const char* at = std::strchr(plain, c);
  return at != nullptr && c != '\0' ? shifted[at - plain] : c;
}

}  // namespace

uint64_t EventTranslator::modifierBits(uint16_t sdlModifiers) {
  uint64_t bits = 0;
  if (sdlModifiers & KMOD_SHIFT) bits |= ShiftModifier;
  if (sdlModifiers & KMOD_GUI) bits |= CommandModifier;
  if (sdlModifiers & KMOD_CTRL) bits |= ControlModifier;
  if (sdlModifiers & KMOD_ALT) bits |= AlternateModifier;
  return bits;
}

int32_t EventTranslator::characterKeyCode(SDL_Keycode key, bool shifted, bool capsLock) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return ReturnKey;
    case SDLK_TAB:
      return TabKey;
    case SDLK_BACKSPACE:
      return BackspaceKey;
    case SDLK_DELETE:
      return DeleteKey;
    case SDLK_INSERT:
      return InsertKey;
    case SDLK_HOME:
      return HomeKey;
    case SDLK_END:
      return EndKey;
    case SDLK_PAGEUP:
      return PageUpKey;
    case SDLK_PAGEDOWN:
      return PageDownKey;
    case SDLK_PRINTSCREEN:
      return PrintScreenKey;
    case SDLK_SCROLLLOCK:
      return ScrollLockKey;
    case SDLK_PAUSE:
      return PauseKey;
    case SDLK_APPLICATION:
    case SDLK_MENU:
      return MenuKey;
    case SDLK_KP_0:
      return '0';
    case SDLK_KP_1:
      return '1';
    case SDLK_KP_2:
      return '2';
    case SDLK_KP_3:
      return '3';
    case SDLK_KP_4:
      return '4';
    case SDLK_KP_5:
      return '5';
    case SDLK_KP_6:
      return '6';
    case SDLK_KP_7:
      return '7';
    case SDLK_KP_8:
      return '8';
    case SDLK_KP_9:
      return '9';
    case SDLK_KP_PERIOD:
      return '.';
    case SDLK_KP_DIVIDE:
      return '/';
    case SDLK_KP_MULTIPLY:
      return '*';
    case SDLK_KP_MINUS:
      return '-';
    case SDLK_KP_PLUS:
      return '+';
    case SDLK_KP_EQUALS:
      return '=';
    default:
      break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) return F1Key + (key - SDLK_F1);
  if (key >= SDLK_F13 && key <= SDLK_F24) return F1Key + 12 + (key - SDLK_F13);
  if (key >= 32 && key < 127) {
    char c = static_cast<char>(key);
    if (c >= 'a' && c <= 'z') return shifted != capsLock ? c - 'a' + 'A' : c;
    return shifted ? shiftedSymbol(c) : c;
  }
  // Other layouts name their keys by the Unicode character they type; the record keeps its first
  // UTF-16 unit.
  if ((key & SDLK_SCANCODE_MASK) == 0 && key >= 128 && key <= 0x10FFFF) {
    if (key < 0x10000) return key;
    return 0xD800 + ((key - 0x10000) >> 10);
  }
  return 0;
}

void EventTranslator::pinCursor(int x, int y) {
  cursorPinned = true;
  pinnedX = x;
  pinnedY = y;
}

void EventTranslator::placeAt(InputEvent& record, int sdlX, int sdlY) {
  if (cursorPinned) {
    record.x = pinnedX;
    record.y = pinnedY;
    return;
  }
  record.x = sdlX;
  record.y = windowHeight - sdlY;
}

int EventTranslator::translate(const SDL_Event& event, InputEvent records[2]) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return translateMouseButton(event.button, records[0]);
    case SDL_MOUSEMOTION:
      return translateMouseMotion(event.motion, records[0]);
    case SDL_MOUSEWHEEL:
      return translateMouseWheel(event.wheel, records[0]);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return translateKey(event.key, records);
    case SDL_TEXTINPUT:
      return translateText(event.text, records);
    default:
      return 0;
  }
}

int EventTranslator::translateMouseButton(const SDL_MouseButtonEvent& event, InputEvent& record) {
  lastX = event.x;
  lastY = event.y;
  placeAt(record, event.x, event.y);
  bool down = event.type == SDL_MOUSEBUTTONDOWN;
  if (event.button == SDL_BUTTON_LEFT) {
    record.button = LeftButton;
    // Only the second click of a quick series is a double click; the third is a press again.
    record.kind = down ? (event.clicks == 2 ? MouseDoubleClick : MousePress) : MouseRelease;
  } else {
    record.button = event.button == SDL_BUTTON_RIGHT ? RightButton : OtherButton;
    record.kind = down ? MousePress : MouseRelease;
  }
  record.deltaX = 0;
  record.deltaY = 0;
  record.modifiers = heldModifiers;
  previousModifiers = heldModifiers;
  return 1;
}

int EventTranslator::translateMouseMotion(const SDL_MouseMotionEvent& event, InputEvent& record) {
  lastX = event.x;
  lastY = event.y;
  placeAt(record, event.x, event.y);
  if (event.state & SDL_BUTTON_LMASK) {
    record.kind = MouseDrag;
    record.button = LeftButton;
  } else if (event.state & SDL_BUTTON_RMASK) {
    record.kind = MouseDrag;
    record.button = RightButton;
  } else if (event.state != 0) {
    record.kind = MouseDrag;
    record.button = OtherButton;
  } else {
    record.kind = MouseMove;
    record.button = NoButton;
  }
  record.deltaX = event.xrel;
  record.deltaY = event.yrel;
  record.modifiers = heldModifiers;
  previousModifiers = heldModifiers;
  return 1;
}

int EventTranslator::translateMouseWheel(const SDL_MouseWheelEvent& event, InputEvent& record) {
  lastX = event.mouseX;
  lastY = event.mouseY;
  placeAt(record, event.mouseX, event.mouseY);
  // Away from the user is a positive y, as SDL has it; a positive x scrolls the view to the
  // left, the opposite of SDL's sign.
  double sign = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
  record.kind = MouseScroll;
  record.deltaX = truncateToInt(-sign * event.preciseX);
  record.deltaY = truncateToInt(sign * event.preciseY);
  record.modifiers = heldModifiers;
  previousModifiers = heldModifiers;
  return 1;
}

int EventTranslator::translateModifierChange(uint64_t modifiers, InputEvent records[2]) {
  // Only the first changed key gets a record, in this order; the ModifierState record that
  // follows carries all of them.
  static const struct {
    uint64_t bit;
    int32_t keyCode;
  } order[] = {{ControlModifier, ControlKey},
               {CommandModifier, CommandKey},
               {ShiftModifier, ShiftKey},
               {AlternateModifier, AlternateKey}};
  for (const auto& entry : order) {
    if (((modifiers ^ previousModifiers) & entry.bit) == 0) continue;
    placeAt(records[0], lastX, lastY);
    records[0].kind = (modifiers & entry.bit) != 0 ? KeyPress : KeyRelease;
    records[0].keyCode = entry.keyCode;
    records[0].modifiers = modifiers;
    records[1] = InputEvent();
    records[1].kind = ModifierState;
    records[1].modifiers = modifiers;
    previousModifiers = modifiers;
    return 2;
  }
  return 0;
}

int EventTranslator::translateKey(const SDL_KeyboardEvent& event, InputEvent records[2]) {
  const SDL_Keycode key = event.keysym.sym;
  const uint16_t sdlModifiers = event.keysym.mod;
  const bool down = event.type == SDL_KEYDOWN;
  uint64_t modifiers = modifierBits(sdlModifiers);

  ModifierKeyInfo modifier = modifierKey(key);
  if (modifier.bit != 0) {
    // Do not depend on whether SDL has already folded this key into the state it reports; a
    // release leaves the bit set only while the same key on the other side is still held.
    if (down) {
      modifiers |= modifier.bit;
    } else if ((sdlModifiers & modifier.otherSide) == 0) {
      modifiers &= ~modifier.bit;
    }
    heldModifiers = modifiers;
    return translateModifierChange(modifiers, records);
  }
  heldModifiers = modifiers;
  if (isLockKey(key)) return translateModifierChange(modifiers, records);

  int32_t keyCode = 0;
  switch (key) {
    case SDLK_LEFT:
      keyCode = LeftArrowKey;
      break;
    case SDLK_RIGHT:
      keyCode = RightArrowKey;
      break;
    case SDLK_UP:
      keyCode = UpArrowKey;
      break;
    case SDLK_DOWN:
      keyCode = DownArrowKey;
      break;
    case SDLK_ESCAPE:
      keyCode = down ? EscapeKey : EscapeReleaseKey;
      break;
    default:
      keyCode = characterKeyCode(key, (sdlModifiers & KMOD_SHIFT) != 0, (sdlModifiers & KMOD_CAPS) != 0);
      break;
  }
  // A key that types nothing the engine knows (a dead key, a media key) makes no record rather
  // than one with a made-up code.
  if (keyCode == 0) return 0;

  placeAt(records[0], lastX, lastY);
  records[0].kind = down ? KeyPress : KeyRelease;
  records[0].keyCode = keyCode;
  records[0].modifiers = modifiers;
  previousModifiers = modifiers;
  return 1;
}

int EventTranslator::translateText(const SDL_TextInputEvent& event, InputEvent records[2]) {
  for (uint32_t character : decodeUtf8(event.text)) typedText.push_back(character);
  return takeTypedText(records);
}

int EventTranslator::takeTypedText(InputEvent records[2]) {
  int count = 0;
  while (count < 2 && !typedText.empty()) {
    InputEvent& record = records[count++];
    placeAt(record, lastX, lastY);
    record.kind = TextEntry;
    record.keyCode = static_cast<int32_t>(typedText.front());
    record.modifiers = heldModifiers;
    typedText.pop_front();
  }
  if (count > 0) previousModifiers = heldModifiers;
  return count;
}

std::vector<uint32_t> EventTranslator::decodeUtf8(const char* text) {
  std::vector<uint32_t> out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const unsigned char lead = *p++;
    int extra;
    uint32_t code;
    if (lead < 0x80) {
      out.push_back(lead);
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      code = lead & 0x07;
    } else {
      continue;  // a stray continuation byte or an invalid lead
    }
    int taken = 0;
    while (taken < extra && (*p & 0xC0) == 0x80) {
      code = (code << 6) | (*p++ & 0x3F);
      ++taken;
    }
    if (taken < extra) continue;
    // Overlong forms, surrogates and values past Unicode's range are no characters.
    static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) continue;
    out.push_back(code);
  }
  return out;
}

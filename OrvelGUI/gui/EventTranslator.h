// Turns SDL's events into the engine's InputEvent records. Kept free of any window or SDL call so
// that it depends only on the event and the little state it carries: the modifier bits reported
// last, the mouse position seen last and the window height that turns SDL's top-down y around.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "gui/InputEvent.h"

class EventTranslator {
 public:
  // Fills one or two records from the event and returns how many: 0 when the event means nothing
  // to the engine, 2 for a modifier change (a key record, then a ModifierState record).
  int translate(const SDL_Event& event, InputEvent records[2]);

  // Height of the window's drawing area in pixels; y of every record counts up from its bottom.
  void setWindowHeight(int height) { windowHeight = height; }
  int getWindowHeight() const { return windowHeight; }

  // While the mouse is captured for mouse look the cursor stays where it was captured, so every
  // record reports that position (bottom-up window pixels) while the deltas keep coming.
  void pinCursor(int x, int y);
  void unpinCursor() { cursorPinned = false; }
  bool isCursorPinned() const { return cursorPinned; }

  // Characters of text-input events not yet handed out: one event may carry several, and each
  // becomes a TextEntry record of its own, at most two per call.
  bool hasTypedText() const { return !typedText.empty(); }
  int takeTypedText(InputEvent records[2]);

  // The Unicode code points of UTF-8 text; malformed sequences are skipped.
  static std::vector<uint32_t> decodeUtf8(const char* text);

  // The modifier bits of the last event that made records.
  uint64_t getPreviousModifiers() const { return previousModifiers; }

  // The bits an SDL modifier state stands for: control 1, shift 2, alternate 4, command 8 (the
  // Super key). Lock keys and AltGr have no bit.
  static uint64_t modifierBits(uint16_t sdlModifiers);

  // The key code of a key that is not a modifier, or 0 when the key has none; the arrows and
  // Escape are left to the caller because their codes depend on press or release. Shift (or caps
  // lock, for letters) gives the shifted character of a US keyboard.
  static int32_t characterKeyCode(SDL_Keycode key, bool shifted, bool capsLock);

 private:
  int translateMouseButton(const SDL_MouseButtonEvent& event, InputEvent& record);
  int translateMouseMotion(const SDL_MouseMotionEvent& event, InputEvent& record);
  int translateMouseWheel(const SDL_MouseWheelEvent& event, InputEvent& record);
  int translateKey(const SDL_KeyboardEvent& event, InputEvent records[2]);
  int translateModifierChange(uint64_t modifiers, InputEvent records[2]);
  int translateText(const SDL_TextInputEvent& event, InputEvent records[2]);
  void placeAt(InputEvent& record, int sdlX, int sdlY);

  uint64_t previousModifiers = 0;
  // The modifiers held as the keyboard events reported them last; mouse events carry none of
  // their own in SDL.
  uint64_t heldModifiers = 0;
  int windowHeight = 0;
  int lastX = 0;
  int lastY = 0;
  bool cursorPinned = false;
  int pinnedX = 0;
  int pinnedY = 0;
  std::deque<uint32_t> typedText;
};

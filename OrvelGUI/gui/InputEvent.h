// The one record in which every mouse, keyboard, scroll, modifier and focus event travels from the
// desktop shell through the application object and the windowing system to the entities.
// A plain value: copied freely, created on the stack.
#pragma once

#include <cstdint>

#include "geometry/Vertex.h"

// One bit per kind, so that listeners can subscribe to several kinds with one mask.
enum EventKind : int32_t {
  MousePress = 1,
  MouseRelease = 2,
  MouseMove = 4,
  MouseDrag = 8,
  MouseDoubleClick = 16,
  KeyPress = 32,
  KeyRelease = 64,
  MouseScroll = 128,
  ModifierState = 256,
  MouseEnter = 512,
  MouseExit = 1024,
  FocusLost = 2048,
  FocusGained = 4096,
  // A character typed, however the keyboard layout makes it (shift, AltGr, dead keys): keyCode
  // holds its Unicode code point. The key presses that typed it arrive on their own as well, for
  // shortcuts; text fields take their characters from these records alone.
  TextEntry = 8192,
};

enum ModifierKeys : uint64_t {
  ControlModifier = 1,
  ShiftModifier = 2,
  AlternateModifier = 4,
  CommandModifier = 8,
};

enum MouseButton : int32_t {
  LeftButton = 0,
  RightButton = 1,
  OtherButton = 2,
  NoButton = 3,
};

// Keys that do not arrive as their own character. Printable keys arrive as the character with
// shift applied; the keys without a character use the values of the private-use function-key
// table that desktop keyboards have long used (F1 is 63236).
enum KeyCode : int32_t {
  TabKey = 9,
  ReturnKey = 13,
  EscapeReleaseKey = 27,
  SpaceKey = 32,
  BackspaceKey = 127,
  ControlKey = 240,
  ShiftKey = 241,
  CommandKey = 242,
  AlternateKey = 243,
  LeftArrowKey = 1000,
  RightArrowKey = 1001,
  UpArrowKey = 1002,
  DownArrowKey = 1003,
  F1Key = 63236,
  InsertKey = 63271,
  DeleteKey = 63272,
  HomeKey = 63273,
  EndKey = 63275,
  PageUpKey = 63276,
  PageDownKey = 63277,
  PrintScreenKey = 63278,
  ScrollLockKey = 63279,
  PauseKey = 63280,
  MenuKey = 63285,
  EscapeKey = 65307,
};

struct InputEvent {
  // Window pixels from the left edge and from the bottom edge.
  int32_t x = 0;
  int32_t y = 0;
  // Mouse movement in pixels (y positive downwards), or the scroll amount (y positive away from
  // the user) of a scroll event.
  int32_t deltaX = 0;
  int32_t deltaY = 0;
  // Where the windowing system's picking ray met the widget under the mouse.
  Vertex<3, float> hitPoint;
  int32_t button = NoButton;
  int32_t keyCode = 0;
  // Set by the first entity that handles the event; every dispatch step stops once it is set.
  bool handled = false;
  uint64_t modifiers = 0;
  int32_t kind = 0;
};

// A one-unit box that toggles between checked and unchecked on every press, with an optional
// caption beside it; presses on the box or the caption toggle it too. It announces each change
// as "checked state changed" with the new state.
#pragma once

#include <cstdint>
#include <string>

#include "gui/Widget.h"

class TextDisplay;
class Texture;

class CheckBox : public Widget {
 public:
  // 0 unchecked, 1 checked; 2 only while it is being constructed.
  int32_t state = 2;
  Texture* checkedTexture = nullptr;
  Texture* uncheckedTexture = nullptr;
  // Null when made with an empty text.
  TextDisplay* label = nullptr;
  // The square that shows the box texture.
  Widget* box = nullptr;

  CheckBox(Widget* parent, const std::string& text);
  ~CheckBox() override;

  bool mousePressed(InputEvent& event) override;
  // s is 0 or 1; emits "checked state changed" on every call, also when s is the current state.
  virtual void setChecked(int32_t s);

  bool isChecked() const { return state == 1; }
  int32_t getState() const { return state; }
};

// A field the user types into: it takes the keyboard focus, appends typed characters, removes the
// last one with Backspace, moves the focus with Tab and reports Enter with "text enter". With the
// MultiLine style Tab and Enter type a tab and a line feed instead.
#pragma once

#include <cstdint>
#include <string>

#include "widgets/TextDisplay.h"

class TextInput : public TextDisplay {
 public:
  // A character index between 0 and the text's length; editing always works at the end.
  int32_t cursor = 0;

  TextInput(Widget* parent, const std::string& text);
  ~TextInput() override;

  // Consumes every key that reaches it, so none goes on to the window behind. Backspace, Tab and
  // Return edit or move on; characters arrive as typed text.
  bool keyPressed(InputEvent& event) override;
  // Appends the typed character when the glyph sheet has it.
  bool textEntered(InputEvent& event) override;
  // Undoes the focus tint.
  bool focusLost(InputEvent& event) override;
  // Tints the box bluish while the input holds the focus.
  bool focusGained(InputEvent& event) override;

  // Steps of -1, 0 or +1 move the cursor; it is then kept within the text.
  virtual void moveCursor(int32_t delta);
};

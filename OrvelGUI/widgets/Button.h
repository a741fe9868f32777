// The standard push button: an ImageButton with the "button" textures and a centred caption,
// which by default sizes the button to its text (half a text height of margin on each side).
// Presses on the caption press the button.
#pragma once

#include <string>
#include <vector>

#include "widgets/ImageButton.h"

class TextDisplay;

class Button : public ImageButton {
 public:
  // The caption, a child covering the whole button.
  TextDisplay* textDisplay = nullptr;
  // Whether every change of the caption resizes the button to the text.
  bool matchTextSize = true;

  Button(Widget* parent, const std::string& text);
  ~Button() override;

  // "setFontSize", "setText", "getTextDisplay", "setMatchTextSize"; other names go to Widget.
  bool command(const std::string& name, const std::vector<std::string>& arguments,
               std::string& result) override;
  // Sizes the button to the caption's text when size matching is on.
  virtual void textChanged();

  TextDisplay* getTextDisplay() { return textDisplay; }
};

// One choice of a DropDownMenu's popup: a row with a centred caption that lights up under the
// mouse. The menu acts on its "mouse pressed".
#pragma once

#include <string>

#include "gui/Widget.h"

class TextDisplay;

class DropDownMenuItem : public Widget {
 public:
  TextDisplay* textDisplay = nullptr;

  DropDownMenuItem(Widget* parent, const std::string& text);
  ~DropDownMenuItem() override;

  // All three are handled, so that their signals are emitted on the item.
  bool mousePressed(InputEvent& event) override;
  // The highlight.
  bool mouseEntered(InputEvent& event) override;
  // Back to no background.
  bool mouseExited(InputEvent& event) override;

  std::string getText();
};

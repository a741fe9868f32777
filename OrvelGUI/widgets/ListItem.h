// One row of a ListWidget: a caption on the "list item background", which shows only while the
// item is selected (the list tints it). Presses on the row or its caption select it.
#pragma once

#include <string>

#include "gui/Widget.h"

class TextDisplay;

class ListItem : public Widget {
 public:
  TextDisplay* textDisplay = nullptr;

  // Made only by the list.
  ListItem(Widget* parent, const std::string& text);
  ~ListItem() override;

  // Handled, so that "mouse pressed" is emitted on the item.
  bool mousePressed(InputEvent& event) override;

  std::string getText();
};

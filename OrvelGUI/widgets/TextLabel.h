// A caption attached to the outside of another widget (above, below, left or right of it) that
// keeps its place and its alignment along that side when the widget is resized. It always has
// the size of its text.
#pragma once

#include <cstdint>
#include <string>

#include "widgets/TextDisplay.h"

enum RelativePosition : int32_t {
  Above = 0,
  Below = 1,
  Left = 2,
  Right = 3,
};

class TextLabel : public TextDisplay {
 public:
  int32_t relativePosition = Above;
  // Along the side: LeftAligned keeps the label where it is, Centered centres it on the side,
  // RightAligned puts it at the side's far end (the bottom for Left and Right).
  int32_t alignment = LeftAligned;
  // The gap between the label and its widget.
  float offset = 0.3f;

  // The parent is the widget labelled; without one the label is placed nowhere in particular.
  TextLabel(Widget* parent, const std::string& text, int32_t where, int32_t alignment);
  ~TextLabel() override;

  bool command(const std::string& name, const std::vector<std::string>& arguments,
               std::string& result) override;
  // Keeps the label the size of its text and in its place.
  void textChanged() override;

  // Places the label along its side from the text's and the parent's sizes.
  virtual void updatePosition();

  void setRelativePosition(int32_t where);
};

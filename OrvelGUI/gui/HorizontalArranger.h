// HorizontalArranger: a row of widgets, left to right, each the spacing after the one before,
// all given one common height (the tallest so far, capped by maximumHeight).
#pragma once

#include "gui/Arranger.h"

class HorizontalArranger : public Arranger {
 public:
  HorizontalArranger() = default;

  // Moves the later widgets right to make room and puts the widget after its predecessor, at the
  // predecessor's depth.
  int insertWidget(Widget* widget, int index) override;
  // Closes the gap; the common height is recomputed from the others, never below 1.
  void removeWidgetAt(int index) override;
  void setSpacing(float value) override;
  void fitHeights() override;
  // From the first widget's left edge to the last widget's right edge; 0 when empty.
  float getTotalWidth() override;
};

// VerticalArranger: a column of widgets, top to bottom, each the spacing below the one before,
// all given one common width (the widest so far, capped by maximumWidth).
#pragma once

#include "gui/Arranger.h"

class VerticalArranger : public Arranger {
 public:
  VerticalArranger() = default;

  // Moves the later widgets down to make room and puts the widget below its predecessor.
  int insertWidget(Widget* widget, int index) override;
  // Closes the gap; the common width is recomputed from the others, never below 1.
  void removeWidgetAt(int index) override;
  void setSpacing(float value) override;
  void fitWidths() override;
  // From the first widget's top to the last widget's bottom; 0 when empty.
  float getTotalHeight() override;
};

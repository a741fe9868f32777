// The small square in a resizable window's bottom-right corner: dragging it reports the mouse
// movement in GUI units as "resizer dragged" (dx, dy), which the window turns into a new size.
#pragma once

#include "gui/Widget.h"

class ResizerCorner : public Widget {
 public:
  explicit ResizerCorner(Widget* parent);
  ~ResizerCorner() override;

  bool mouseDragged(InputEvent& event) override;

  // The mouse movement of the event turned from window pixels into GUI units, per axis; false
  // (and nothing written) while the window or the GUI has no size yet.
  static bool dragInGuiUnits(const InputEvent& event, float& dx, float& dy);
};

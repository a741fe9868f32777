// The GUI's window: a panel with the "window background" texture that takes the mouse presses
// made on it, and that can carry a vertical and a horizontal scroll bar and a resizer corner.
// Dialogs and screens derive from it; a WindowBar above it gives it a title bar.
#pragma once

#include "gui/Widget.h"

class ResizerCorner;
class ScrollBar;

class OrvelWindow : public Widget {
 public:
  // Children the window created; each exists exactly while its pointer is set.
  ScrollBar* horizontalScrollBar = nullptr;
  ScrollBar* verticalScrollBar = nullptr;
  ResizerCorner* resizer = nullptr;
  // The smallest width and height resizeBy leaves: a size of zero or less would mean "the
  // parent's size less that much" to the layout, and dialogs lay their parts out in what is left.
  float minimumWidth = 1.0f;
  float minimumHeight = 1.0f;

  // A null parent makes a top-level window. A new window is 5 x 5 x 5.
  explicit OrvelWindow(Widget* parent);
  ~OrvelWindow() override;

  // A press on a window goes no further.
  bool mousePressed(InputEvent& event) override;
  // The size less the scroll bar across that axis, when there is one.
  float getInteriorWidth() override;
  float getInteriorHeight() override;

  // true creates the bar when missing; false lets the bar die and forgets it at once.
  virtual void setVerticalScrollBar(bool on);
  virtual void setScrollBars(bool vertical, bool horizontal);
  // true adds a resizer corner whose drags resize the window; false removes it.
  virtual void setResizable(bool on);
  // Never below the minimum size; the depth stays.
  virtual void resizeBy(float dx, float dy);

 private:
  void setHorizontalScrollBar(bool on);
};

// The title bar lying just above a window, as wide as the window and one unit high: dragging it
// moves the window, and its close, minimize and maximize buttons (those asked for are bright and
// connected, the others dimmed) run the window's close, minimize and maximize animations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/Widget.h"

class ImageButton;

enum WindowBarButtons : uint8_t {
  CloseButton = 1,
  MinimizeButton = 2,
  MaximizeButton = 4,
};

class WindowBar : public Widget {
 public:
  // Null unless the bar was made with buttons; then all three exist, bright or dimmed.
  ImageButton* closeButton = nullptr;
  ImageButton* minimizeButton = nullptr;
  ImageButton* maximizeButton = nullptr;
  // The WindowBarButtons bits asked for.
  uint8_t buttons = 0;

  // The window is required; buttons is a mask of WindowBarButtons (0: dragging only).
  WindowBar(Widget* parentis, int buttons);
  ~WindowBar() override;

  // "getCloseButton", "getMinimizeButton", "getMaximizeButton" answer the button's id ("0" when
  // there is none); "hideOnClose" makes the close button hide the window instead of closing it.
  // Every name counts as handled, also those passed on to the widget commands.
  bool command(const std::string& name, const std::vector<std::string>& arguments,
               std::string& result) override;
  // Moves the window by the mouse movement.
  bool mouseDragged(InputEvent& event) override;

  // Places the buttons in a row from the left, vertically centred, sized from the bar's height.
  void layout();
};

/*
 * Keeps the arranger's widget list in order and moves the widgets along with the arranger. The
 * fitting and size methods of this base do nothing or return 0.
 */
#include "gui/Arranger.h"

#include <algorithm>

#include "gui/GuiAssert.h"
#include "gui/Widget.h"

int Arranger::insertWidget(Widget* widget, int index) {
  // With three widgets, -1 inserts at 3.
  if (index == -1) index = static_cast<int>(widgets.size());
  ORVEL_GUI_ASSERT(index >= 0 && index <= static_cast<int>(widgets.size()), "OrvelGUI/Arranger");
  widgets.insert(widgets.begin() + index, widget);
  return index;
}

void Arranger::removeWidgetAt(int index) {
  ORVEL_GUI_ASSERT(index >= 0 && index < static_cast<int>(widgets.size()), "OrvelGUI/Arranger");
  widgets.erase(widgets.begin() + index);
}

void Arranger::setMaximumWidth(float value) {
  maximumWidth = value;
  fitWidths();
}

void Arranger::setMaximumHeight(float value) {
  maximumHeight = value;
  fitHeights();
}

void Arranger::setSpacing(float value) { spacing = value; }

void Arranger::setPosition(float x, float y, float z) {
  const Vertex<3, float> target(x, y, z);
  // Only the change is applied: moving from (0, 0, 0) to (10, 5, 0) shifts each widget by (10, 5,
  // 0), keeping its place relative to the arranger.
  const Vertex<3, float> change(x - position[0], y - position[1], z - position[2]);
  position = target;
  for (Widget* widget : widgets) widget->translate(change);
}

void Arranger::setAuxiliaryFlag(bool value) { auxiliaryFlag = value; }

void Arranger::fitWidths() {}

void Arranger::fitHeights() {}

int Arranger::indexOf(Widget* widget) {
  auto found = std::find(widgets.begin(), widgets.end(), widget);
  return found == widgets.end() ? -1 : static_cast<int>(found - widgets.begin());
}

float Arranger::getTotalHeight() { return 0; }

float Arranger::getTotalWidth() { return 0; }

float Arranger::getX() { return position[0]; }

float Arranger::getY() { return position[1]; }

float Arranger::getZ() { return position[2]; }

// Grows to the larger extent, then caps: common 40, extent 60 and cap 50 give 50; a cap of 0 or
// less leaves 60.
float Arranger::grownCommon(float common, float extent, float cap) {
  common = std::max(common, extent);
  if (cap > 0) common = std::min(common, cap);
  return common;
}

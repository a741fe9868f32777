/*
 * insertWidget and removeWidgetAt shift the later widgets along y by a widget's height plus
 * spacing, with y growing downward. Both then give every widget commonWidth through fitWidths.
 * setSpacing instead moves each widget by its index times the change in spacing.
 */
#include "gui/VerticalArranger.h"

#include <algorithm>

#include "gui/GuiAssert.h"
#include "gui/Widget.h"

int VerticalArranger::insertWidget(Widget* widget, int index) {
  const int i = Arranger::insertWidget(widget, index);
  const float room = widget->getHeight() + spacing;
  for (int k = static_cast<int>(widgets.size()) - 1; k > i; --k) widgets[k]->translate(0, room, 0);
  commonWidth = grownCommon(commonWidth, widget->getWidth(), maximumWidth);
  if (i > 0) {
    Widget* previous = widgets[i - 1];
    widget->setPosition(previous->getX(), previous->getY(), 0);
    // Example: a previous widget at y 0 with height 20 and spacing 5 puts the new widget at y 25.
    // The later widgets were already moved by the new widget's height plus 5.
    widget->translate(0, previous->getHeight() + spacing, 0);
  } else {
    widget->setPosition(position);
  }
  fitWidths();
  return i;
}

void VerticalArranger::removeWidgetAt(int index) {
  ORVEL_GUI_ASSERT(index >= 0 && index < static_cast<int>(widgets.size()), "OrvelGUI/Arranger");
  Widget* removed = widgets[index];
  const float room = -removed->getHeight() - spacing;
  for (int k = static_cast<int>(widgets.size()) - 1; k > index; --k) widgets[k]->translate(0, room, 0);
  commonWidth = 1.0f;
  for (int k = 0; k < static_cast<int>(widgets.size()); ++k)
    if (k != index) commonWidth = std::max(commonWidth, widgets[k]->getWidth());
  if (maximumWidth > 0) commonWidth = std::min(commonWidth, maximumWidth);
  fitWidths();
  // The base removal comes last, so the loops above still see the removed widget at index.
  Arranger::removeWidgetAt(index);
}

void VerticalArranger::setSpacing(float value) {
  const float change = value - spacing;
  // Widget k moves by k times the change: going from spacing 5 to 8 moves widget 2 by 6 and leaves
  // widget 0 in place.
  for (size_t k = 0; k < widgets.size(); ++k) widgets[k]->translate(0, static_cast<float>(k) * change, 0);
  spacing = value;
}

void VerticalArranger::fitWidths() {
  // A maximumWidth of 0 or below means no cap.
  if (maximumWidth > 0) commonWidth = std::min(commonWidth, maximumWidth);
  for (Widget* widget : widgets) widget->setWidth(commonWidth);
}

float VerticalArranger::getTotalHeight() {
  if (widgets.empty()) return 0;
  return widgets.back()->getY() + widgets.back()->getHeight() - widgets.front()->getY();
}

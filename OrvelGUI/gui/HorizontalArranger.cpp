/*
 * Lays out a row by translating widgets directly: an insert shifts later widgets right by the
 * newcomer's width plus spacing, a removal shifts them back, and commonHeight, capped by
 * fitHeights, becomes every widget's height.
 */
#include "gui/HorizontalArranger.h"

#include <algorithm>

#include "gui/GuiAssert.h"
#include "gui/Widget.h"

int HorizontalArranger::insertWidget(Widget* widget, int index) {
  const int i = Arranger::insertWidget(widget, index);
  const float room = widget->getWidth() + spacing;
  // The base insert already put the new widget at i, so only later ones move; a 40-wide widget
  // with spacing 5 shifts them by 45.
  for (int k = static_cast<int>(widgets.size()) - 1; k > i; --k) widgets[k]->translate(room, 0, 0);
  commonHeight = grownCommon(commonHeight, widget->getHeight(), maximumHeight);
  if (i > 0) {
    Widget* previous = widgets[i - 1];
    widget->setPosition(previous->getPosition());
    widget->translate(previous->getWidth() + spacing, 0, 0);
  } else {
    widget->setPosition(position);
  }
  fitHeights();
  return i;
}

void HorizontalArranger::removeWidgetAt(int index) {
  ORVEL_GUI_ASSERT(index >= 0 && index < static_cast<int>(widgets.size()), "OrvelGUI/Arranger");
  Widget* removed = widgets[index];
  const float room = -removed->getWidth() - spacing;
  for (int k = static_cast<int>(widgets.size()) - 1; k > index; --k) widgets[k]->translate(room, 0, 0);
  // Starts at 1 so a row left empty keeps height 1; the removed widget is skipped because the base
  // removal runs last.
  commonHeight = 1.0f;
  for (int k = 0; k < static_cast<int>(widgets.size()); ++k)
    if (k != index) commonHeight = std::max(commonHeight, widgets[k]->getHeight());
  if (maximumHeight > 0) commonHeight = std::min(commonHeight, maximumHeight);
  fitHeights();
  Arranger::removeWidgetAt(index);
}

void HorizontalArranger::setSpacing(float value) {
  const float change = value - spacing;
  // Widget k has k gaps before it, so it moves k times the change: spacing 5 to 8 moves widget 2
  // by 6.
  for (size_t k = 0; k < widgets.size(); ++k) widgets[k]->translate(static_cast<float>(k) * change, 0, 0);
  spacing = value;
}

void HorizontalArranger::fitHeights() {
  if (maximumHeight > 0) commonHeight = std::min(commonHeight, maximumHeight);
  for (Widget* widget : widgets) widget->setHeight(commonHeight);
}

float HorizontalArranger::getTotalWidth() {
  if (widgets.empty()) return 0;
  return widgets.back()->getX() + widgets.back()->getWidth() - widgets.front()->getX();
}

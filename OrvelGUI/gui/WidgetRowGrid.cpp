/*
 * Places widgets row by row across the owner's width. Each call to addRow splits that width into
 * equal cells and positions the widgets at nextRowPosition's y and z. It then moves the y down
 * past the row's tallest widget plus the spacing. translate shifts every stored widget along with
 * the next row's start.
 */
#include "gui/WidgetRowGrid.h"

#include <algorithm>

#include "gui/Widget.h"

WidgetRowGrid::WidgetRowGrid(Widget* owner) : owner(owner) {}

void WidgetRowGrid::addRow(const std::vector<Widget*>& row) {
  if (row.empty()) {
    // No cells to divide the width into: only the gap below the previous row is left.
    nextRowPosition[1] += spacing;
    return;
  }
  rows.push_back(row);
  const double n = static_cast<double>(row.size());
  // Example: an owner 10 wide with margin and spacing 0.1 and three widgets gives cells of (10 -
  // 0.2 - 0.2) / 3 = 3.2.
  const float cell =
      static_cast<float>((static_cast<double>(owner->getWidth()) - 2.0 * margin - (n - 1.0) * spacing) / n);
  float x = margin;
  float rowHeight = 0;
  const float X = nextRowPosition[0];
  const float Y = nextRowPosition[1];
  const float Z = nextRowPosition[2];
  for (Widget* widget : row) {
    if (widget->getWidth() > cell) widget->setWidth(cell);
    const float w = widget->getWidth();
    switch (alignment) {
      case AlignLeft:
        widget->setPosition(x + X, Y, Z);
        break;
      case AlignRight:
        widget->setPosition(X + cell + x - w, Y, Z);
        break;
      case AlignCentered:
        // Example: a 2-wide widget in the first 3.2 cell lands at (3.2 - 2) * 0.5 + 0.1 = 0.7 plus
        // X, and the next cell starts at 0.1 + 3.2 + 0.1 = 3.4.
        widget->setPosition(static_cast<float>((cell - w) * 0.5 + x + X), Y, Z);
        break;
      default:
        break;
    }
    rowHeight = std::max(rowHeight, widget->getHeight());
    x = x + cell + spacing;
  }
  // The next row starts below the tallest widget of this row plus one spacing.
  nextRowPosition[1] = spacing + nextRowPosition[1] + rowHeight;
}

void WidgetRowGrid::addRow(Widget* first, Widget* second, Widget* third, Widget* fourth, Widget* fifth,
                           Widget* sixth, Widget* seventh) {
  std::vector<Widget*> row = {first};
  for (Widget* widget : {second, third, fourth, fifth, sixth, seventh})
    if (widget != nullptr) row.push_back(widget);
  addRow(row);
}

void WidgetRowGrid::translate(const Vertex<3, float>& change) {
  for (int i = 0; i < 3; ++i) nextRowPosition[i] += change[i];
  for (const std::vector<Widget*>& row : rows)
    for (Widget* widget : row) widget->translate(change);
}

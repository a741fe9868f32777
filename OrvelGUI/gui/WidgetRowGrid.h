// WidgetRowGrid: lays widgets out in rows that fill an owner widget's width. Each row divides the
// width into equal cells between a margin and separated by a spacing, shrinks widgets wider than
// their cell, places each in its cell (left, right or centred) and starts the next row below the
// tallest widget. Neither the owner nor the widgets are owned.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Vertex.h"

class Widget;

class WidgetRowGrid {
 public:
  enum Alignment : int32_t {
    AlignLeft = 0,
    AlignRight = 1,
    AlignCentered = 2,
  };

  Widget* owner;
  // Each row in left-to-right order.
  std::vector<std::vector<Widget*>> rows;
  // Between the owner's edges and the outer cells.
  float margin = 0.1f;
  // Between neighbouring cells and between rows.
  float spacing = 0.1f;
  // x is added to the cell positions; y and z are the next row's.
  Vertex<3, float> nextRowPosition{0.0f, 0.0f, 0.0f};
  // Any other value leaves the widgets where they are.
  int32_t alignment = AlignCentered;

  explicit WidgetRowGrid(Widget* owner);

  // An empty row is not kept; it only moves the next row's start down by the spacing.
  void addRow(const std::vector<Widget*>& row);
  // A row of the first widget and every non-null one of the others, in argument order.
  void addRow(Widget* first, Widget* second = nullptr, Widget* third = nullptr, Widget* fourth = nullptr,
              Widget* fifth = nullptr, Widget* sixth = nullptr, Widget* seventh = nullptr);
  // Moves the start of the next row and every widget laid out so far.
  void translate(const Vertex<3, float>& change);
};

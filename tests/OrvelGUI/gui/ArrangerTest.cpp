// Columns, rows and the row grid: where widgets go when they are inserted, removed and moved, and
// the common widths and heights they are given.
#include <gtest/gtest.h>

#include <vector>

#include "GuiTestSupport.h"
#include "gui/HorizontalArranger.h"
#include "gui/VerticalArranger.h"
#include "gui/WidgetRowGrid.h"

namespace {

// Fixture for the arranger tests; it builds loose widgets and checks positions with a small
// tolerance.
class Arrangers : public GuiFixture {
 protected:
  // Makes a parentless widget of the given width, height and z, with depth 1, so each test can
  // hand arrangers widgets of different sizes.
  Widget* sized(float w, float h, float z = 0) {
    Widget* widget = new Widget(nullptr);
    widget->setDimensions(w, h, 1);
    widget->setZ(z);
    return widget;
  }
  // Compares each coordinate within 1e-5, since sums of spacings such as 1 + 0.1 are not exact in
  // float.
  static void expectAt(Widget* w, float x, float y, float z) {
    EXPECT_NEAR(w->position[0], x, 1e-5);
    EXPECT_NEAR(w->position[1], y, 1e-5);
    EXPECT_NEAR(w->position[2], z, 1e-5);
  }
};

TEST_F(Arrangers, ColumnStacksWidgetsAndGivesThemTheWidestWidth) {
  struct Case {
    float maximum;
    float width;
  };
  // A maximum of -1 leaves the common width at the widest widget's 5, while 4.5 caps it below
  // that.
  for (const Case& c : {Case{-1, 5}, Case{4.5f, 4.5f}}) {
    VerticalArranger column;
    column.setSpacing(0.1f);
    column.setMaximumWidth(c.maximum);
    Widget* a = sized(4, 1, 7);
    Widget* b = sized(5, 2, 7);
    Widget* d = sized(2, 3, 7);
    // An index of -1 appends, and the returned value is the slot the widget took.
    EXPECT_EQ(column.insertWidget(a, -1), 0);
    EXPECT_EQ(column.insertWidget(b, -1), 1);
    EXPECT_EQ(column.insertWidget(d, -1), 2);
    // Worked offsets: b starts after a's height 1 plus spacing 0.1, at 1.1, and d after 1.1 + 2 +
    // 0.1, at 3.2. The widgets' own z of 7 is replaced by the column's 0.
    expectAt(a, 0, 0, 0);
    expectAt(b, 0, 1.1f, 0);
    expectAt(d, 0, 3.2f, 0);
    for (Widget* w : {a, b, d}) EXPECT_FLOAT_EQ(w->getWidth(), c.width);
    // Total height is 1 + 2 + 3 plus two gaps of 0.1, with no gap after the last widget.
    EXPECT_NEAR(column.getTotalHeight(), 6.2f, 1e-5);
  }
}

TEST_F(Arrangers, ColumnEditsMoveTheOthers) {
  VerticalArranger column;
  column.setSpacing(0.1f);
  Widget* a = sized(4, 1);
  Widget* b = sized(5, 2);
  Widget* d = sized(2, 3);
  for (Widget* w : {a, b, d}) column.insertWidget(w, -1);

  // A maximum set after insertion is applied at once to every widget already placed.
  column.setMaximumWidth(3);
  for (Widget* w : {a, b, d}) EXPECT_FLOAT_EQ(w->getWidth(), 3);

  Widget* top = sized(1, 0.5f);
  // Inserting at 0 pushes the rest down: a moves to 0.5 + 0.1 = 0.6 and d to 0.6 + 1 + 0.1 + 2 +
  // 0.1 = 3.8.
  EXPECT_EQ(column.insertWidget(top, 0), 0);
  expectAt(top, 0, 0, 0);
  expectAt(a, 0, 0.6f, 0);
  expectAt(d, 0, 3.8f, 0);
  EXPECT_EQ(column.indexOf(b), 2);
  // A widget the column never received yields -1.
  EXPECT_EQ(column.indexOf(sized(1, 1)), -1);

  column.removeWidgetAt(2);  // b, 2 high
  // With b gone, d closes up to 0.6 + 1 + 0.1 = 1.7.
  expectAt(d, 0, 1.7f, 0);
  EXPECT_EQ(column.widgets.size(), 3u);
  EXPECT_FLOAT_EQ(column.commonWidth, 3) << "recomputed, capped";

  // A new spacing re-lays the column: a lands at 0.5 + 0.3 = 0.8 and d at 0.8 + 1 + 0.3 = 2.1.
  column.setSpacing(0.3f);
  expectAt(top, 0, 0, 0);
  expectAt(a, 0, 0.8f, 0);
  expectAt(d, 0, 2.1f, 0);

  // Moving the column shifts every widget by its origin, so d lands at 5 + 2.1 = 7.1.
  column.setPosition(5, 5, 0);
  expectAt(top, 5, 5, 0);
  expectAt(d, 5, 7.1f, 0);
  EXPECT_FLOAT_EQ(column.getX(), 5);
}

// The column first widens narrow to wide's 3. After narrow is set back to 0.5 and wide is removed,
// the recomputed width of 0.5 is raised to the floor of 1. Emptying the column leaves a total
// height of 0.
TEST_F(Arrangers, RemovalNeverShrinksTheCommonExtentBelowOne) {
  VerticalArranger column;
  Widget* narrow = sized(0.5f, 1);
  Widget* wide = sized(3, 1);
  column.insertWidget(narrow, -1);
  column.insertWidget(wide, -1);
  narrow->setWidth(0.5f);  // narrowed by its owner after the layout
  column.removeWidgetAt(1);
  EXPECT_FLOAT_EQ(narrow->getWidth(), 1);
  column.removeWidgetAt(0);
  EXPECT_EQ(column.getTotalHeight(), 0);
}

// The row advances x by width plus spacing (1.1, then 1.1 + 2 + 0.1 = 3.2). It gives every widget
// the tallest height, 5, and puts each at the row's z of 2 whatever its own z.
TEST_F(Arrangers, RowMirrorsTheColumnAlongXAndKeepsTheLeftNeighboursDepth) {
  HorizontalArranger row;
  row.setSpacing(0.1f);
  row.setPosition(0, 0, 2);
  Widget* a = sized(1, 4, 2);
  Widget* b = sized(2, 5, 9);
  Widget* d = sized(3, 2, 9);
  for (Widget* w : {a, b, d}) row.insertWidget(w, -1);
  expectAt(a, 0, 0, 2);
  expectAt(b, 1.1f, 0, 2);
  expectAt(d, 3.2f, 0, 2);
  for (Widget* w : {a, b, d}) EXPECT_FLOAT_EQ(w->getHeight(), 5);
  EXPECT_NEAR(row.getTotalWidth(), 6.2f, 1e-5);
  EXPECT_EQ(row.getTotalHeight(), 0) << "a row has no total height";

  // The maximum height caps the common height for every widget already in the row.
  row.setMaximumHeight(3);
  for (Widget* w : {a, b, d}) EXPECT_FLOAT_EQ(w->getHeight(), 3);
  // Removing a slides b to 0 and d to 2 + 0.1 = 2.1; a spacing of 0.5 then puts d at 2.5.
  row.removeWidgetAt(0);
  expectAt(b, 0, 0, 2);
  expectAt(d, 2.1f, 0, 2);
  row.setSpacing(0.5f);
  expectAt(d, 2.5f, 0, 2);
  row.setMaximumWidth(0.5f);
  EXPECT_FLOAT_EQ(d->getWidth(), 3) << "a row does not use a maximum width";
}

// Cells are (10 − 0.1 × 4) / 3 = 3.2 wide, with 0.1 margins and gaps, and each widget is centred
// in its cell. So a sits at 0.1 + (3.2 − 2) / 2 = 0.7, b at 3.4 + 0.6 = 4.0 and c at 6.7 + 0.6 =
// 7.3, and the next row starts below the tallest, at 3 + 0.1.
TEST_F(Arrangers, GridCentresEachRowInEqualCells) {
  Widget* owner = sized(10, 10);
  WidgetRowGrid grid(owner);
  Widget* a = sized(2, 1);
  Widget* b = sized(2, 3);
  Widget* c = sized(2, 2);
  grid.addRow({a, b, c});
  expectAt(a, 0.7f, 0, 0);
  expectAt(b, 4.0f, 0, 0);
  expectAt(c, 7.3f, 0, 0);
  EXPECT_NEAR(grid.nextRowPosition[1], 3.1f, 1e-5);

  Widget* wide = sized(5, 1);
  Widget* small = sized(1, 1);
  // The null entry is dropped, leaving three cells. wide, at 5, is shrunk to the cell width 3.2
  // and starts at the cell's left edge, 0.1. The next row then moves down by 0.1 plus the tallest
  // height, 2.
  grid.addRow(wide, small, nullptr, sized(1, 2));
  EXPECT_FLOAT_EQ(wide->getWidth(), 3.2f) << "shrunk to its cell";
  expectAt(wide, 0.1f, 3.1f, 0);
  EXPECT_NEAR(grid.nextRowPosition[1], 3.1f + 0.1f + 2, 1e-5);
  EXPECT_EQ(grid.rows.size(), 2u);
  EXPECT_EQ(grid.rows[1].size(), 3u);
}

TEST_F(Arrangers, GridAlignsLeftRightOrNotAtAll) {
  struct Case {
    int32_t alignment;
    float x;
  };
  // With one cell of 10 − 0.2 = 9.8, left alignment puts the widget at the margin, 0.1, and right
  // alignment at 0.1 + 9.8 − 2 = 7.9. An alignment value of 7 leaves the x of 42 that was set
  // beforehand.
  for (const Case& c : {Case{WidgetRowGrid::AlignLeft, 0.1f},
                        Case{WidgetRowGrid::AlignRight, 0.1f + 9.8f - 2}, Case{7, 42}}) {
    Widget* owner = sized(10, 10);
    WidgetRowGrid grid(owner);
    grid.alignment = c.alignment;
    Widget* only = sized(2, 1);
    only->setX(42);
    grid.addRow(only);
    EXPECT_NEAR(only->position[0], c.x, 1e-5) << c.alignment;
  }
}

// a is first centred at 0.1 + (9.8 − 2) / 2 = 4.0 with y 0, so translating by (1, 2) puts it at
// (5, 2) and moves the next row's start to x 1, y 1.1 + 2. An empty row adds only the 0.1 gap and
// is not stored, and b then lands at x 1 + 4 = 5.
TEST_F(Arrangers, GridTranslatesWhatItLaidOutAndTheNextRow) {
  Widget* owner = sized(10, 10);
  WidgetRowGrid grid(owner);
  Widget* a = sized(2, 1);
  grid.addRow(a);
  grid.translate(Vertex<3, float>(1, 2, 0));
  expectAt(a, 5, 2, 0);
  EXPECT_NEAR(grid.nextRowPosition[0], 1, 1e-5);
  EXPECT_NEAR(grid.nextRowPosition[1], 3.1f, 1e-5);
  grid.addRow(std::vector<Widget*>{});
  EXPECT_NEAR(grid.nextRowPosition[1], 3.2f, 1e-5) << "an empty row leaves only a gap";
  EXPECT_EQ(grid.rows.size(), 1u);
  Widget* b = sized(2, 1);
  grid.addRow(b);
  expectAt(b, 5, 3.2f, 0);
}

}  // namespace

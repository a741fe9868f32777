// The compositor without OpenGL: clipping against ancestors, draw order, retained rebuilding,
// hidden subtrees and the ranges of self-drawing widgets, read from its entries and vertex array.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "GuiTestSupport.h"
#include "widgets/OpenGLWidget.h"

namespace {

// Fixture that builds placed widgets and reads back what the compositor wrote for them.
class CompositorTest : public GuiFixture {
 protected:
  // A widget at (x, y) of size w x h.
  Widget* make(Widget* parent, float x, float y, float w, float h) {
    Widget* widget = new Widget(parent);
    widget->setPosition(x, y, 0);
    widget->setDimensions(w, h, 1);
    return widget;
  }

  // The bounding box (min x, min y, max x, max y) of a widget's vertices in the array.
  std::vector<float> boxOf(Widget* w) {
    const WidgetEntry& e = compositor->widgetEntries.at(w);
    std::vector<float> box = {1e9f, 1e9f, -1e9f, -1e9f};
    for (int i = e.firstVertex; i < e.firstVertex + e.vertexCount; ++i) {
      const float* p = compositor->vertexArray->accV(i);
      box[0] = std::min(box[0], p[0]);
      box[1] = std::min(box[1], p[1]);
      box[2] = std::max(box[2], p[0]);
      box[3] = std::max(box[3], p[1]);
    }
    return box;
  }
};

// Compares the four box values within 1e-3 and names the failing one.
void expectBox(const std::vector<float>& got, std::vector<float> want, const char* what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << what << " " << i;
}

// Counts how often the compositor has it emit its polygons.
class CountingWidget : public Widget {
 public:
  using Widget::Widget;
  // Counts each emission and then emits normally, so the output is unchanged.
  void composePolygons() override {
    ++composed;
    Widget::composePolygons();
  }
  int composed = 0;
};

TEST_F(CompositorTest, ChildPolygonsAndRegionsAreClippedByTheirAncestors) {
  // The parent spans 1..5; the child, at parent-relative 3, spans 4..6 and is cut to 4..5.
  Widget* parent = make(nullptr, 1, 1, 4, 4);
  Widget* child = make(parent, 3, 3, 2, 2);
  Widget* grandchild = make(child, -1, -1, 3, 3);
  compositor->composite();
  expectBox(boxOf(parent), {1, 1, 5, 5}, "parent");
  expectBox(boxOf(child), {4, 4, 5, 5}, "child cut at the parent's corner");
  // The grandchild's rectangle (3..6) is cut by the child's clipped region (4..5).
  expectBox(boxOf(grandchild), {4, 4, 5, 5}, "grandchild");
  // The child's stored region must stay within the clipped x range 4..5 and have at least three
  // edges to enclose an area.
  const RegionPolygon& region = child->getStoredClipRegion();
  ASSERT_GE(region.edges.size(), 3u);
  for (const auto& edge : region.edges) {
    EXPECT_GE(edge.start[0], 4 - 1e-4);
    EXPECT_LE(edge.start[0], 5 + 1e-4);
  }

  // Entirely outside: nothing is written, and its region is empty, so it cannot be picked.
  Widget* outside = make(parent, 10, 10, 2, 2);
  compositor->composite();
  EXPECT_EQ(compositor->widgetEntries.at(outside).vertexCount, 0);
  EXPECT_LE(outside->getStoredClipRegion().edges.size(), 2u);
}

// The window spans 1..11 and the pane 2..4. Both test widgets start at 2 and are 5 wide, reaching
// 7 and crossing the pane's edge. ClippingIndependent is clipped only by the root region, and
// ParentClippingIndependent skips the pane and takes the window's region.
TEST_F(CompositorTest, ClippingIndependenceChoosesTheRegionAboveOrTheRoot) {
  Widget* window = make(nullptr, 1, 1, 10, 10);
  Widget* pane = make(window, 1, 1, 2, 2);
  Widget* free = make(pane, 0, 0, 5, 5);
  free->addDrawingFlag(ClippingIndependent);
  Widget* parentClipped = make(pane, 0, 0, 5, 5);
  parentClipped->addDrawingFlag(ParentClippingIndependent);
  compositor->composite();
  expectBox(boxOf(free), {2, 2, 7, 7}, "clipped by the root region only");
  expectBox(boxOf(parentClipped), {2, 2, 7, 7}, "clipped by the window, not the pane");
  // Grown to 15, the widgets would reach 17: the root region lets that through, while the window
  // cuts it at 11.
  free->setDimensions(15, 15, 1);
  parentClipped->setDimensions(15, 15, 1);
  compositor->composite();
  expectBox(boxOf(free), {2, 2, 17, 17}, "root region");
  expectBox(boxOf(parentClipped), {2, 2, 11, 11}, "window region");
}

// With nothing marked, composition returns before measuring anything. The subsystem count keeps
// the sentinel −7, and the resized window emits no "dimensions changed".
TEST_F(CompositorTest, NothingChangedMeansNoWorkAtAll) {
  make(nullptr, 0, 0, 2, 2);
  compositor->composite();
  SignalCounter dimensions(ws, "dimensions changed");
  Compositor_t::subsystemCount = -7;
  setWindow(app, 900, 600);  // would change the GUI size if anything measured it
  compositor->composite();
  EXPECT_EQ(Compositor_t::subsystemCount, -7);
  EXPECT_EQ(dimensions.emissions, 0);
}

// Each widget emits once on the first composition. Moving b marks b and its subtree, so b and
// bChild emit again and a does not, and bChild's vertices follow b to x 2. The array then holds
// six vertices for each of the three widgets, 18 in all.
TEST_F(CompositorTest, OnlyMarkedWidgetsAndTheirSubtreesEmitAgain) {
  CountingWidget* a = new CountingWidget(nullptr);
  CountingWidget* b = new CountingWidget(nullptr);
  CountingWidget* bChild = new CountingWidget(b);
  compositor->composite();
  EXPECT_EQ(a->composed + b->composed + bChild->composed, 3);
  b->setX(2);
  compositor->composite();
  EXPECT_EQ(a->composed, 1);
  EXPECT_EQ(b->composed, 2);
  EXPECT_EQ(bChild->composed, 2);
  // The moved subtree's vertices moved with it; the rest stayed.
  EXPECT_NEAR(boxOf(bChild)[0], 2, 1e-4);
  EXPECT_NEAR(boxOf(a)[0], 0, 1e-4);
  EXPECT_EQ(compositor->vertexArray->activeSize, 18);
}

// Parent and view write six vertices each, 12, and the view gets one GL range. Hiding the parent
// empties the array, drops the range, and clears the parent's stored region and the view's
// polygons. Showing it writes them all again.
TEST_F(CompositorTest, HiddenSubtreeWritesNothingUntilShownAndMarked) {
  Widget* parent = make(nullptr, 0, 0, 4, 4);
  OpenGLWidget* view = new OpenGLWidget(parent);
  compositor->composite();
  EXPECT_EQ(compositor->vertexArray->activeSize, 12);
  EXPECT_EQ(compositor->glRanges.size(), 1u);
  parent->hide(false);
  compositor->composite();
  EXPECT_EQ(compositor->vertexArray->activeSize, 0);
  EXPECT_TRUE(compositor->glRanges.empty());
  EXPECT_TRUE(parent->getStoredClipRegion().edges.empty());
  EXPECT_TRUE(compositor->widgetEntries.at(view).polygons.empty());
  parent->show(false);
  compositor->composite();
  EXPECT_EQ(compositor->vertexArray->activeSize, 12);
  EXPECT_EQ(compositor->glRanges.size(), 1u);
}

// Root draws first, and its children follow in ascending draw priority: early at 1 first, late at
// 20 last. Among equal priorities, z decides (raised at 0.5 after those at 0), then creation
// order. firstVertex in the array follows the same order as drawIndex.
TEST_F(CompositorTest, DrawOrderFollowsPriorityThenZThenChildOrder) {
  Widget* root = make(nullptr, 0, 0, 10, 10);
  Widget* late = make(root, 0, 0, 1, 1);
  late->setDrawPriority(20);
  Widget* first = make(root, 0, 0, 1, 1);
  Widget* second = make(root, 0, 0, 1, 1);
  Widget* raised = make(root, 0, 0, 1, 1);
  raised->setZ(0.5f);
  Widget* early = make(root, 0, 0, 1, 1);
  early->setDrawPriority(1);
  compositor->composite();
  const std::vector<Widget*> expected = {root, early, first, second, raised, late};
  for (size_t i = 1; i < expected.size(); ++i) {
    EXPECT_LT(expected[i - 1]->drawIndex, expected[i]->drawIndex) << i;
    EXPECT_LT(compositor->widgetEntries.at(expected[i - 1]).firstVertex,
              compositor->widgetEntries.at(expected[i]).firstVertex)
        << i;
  }
}

// The view's own quad takes vertices 0..5 and the priority-0 child 6..11, so the custom range and
// the next child both start at 12. With no tinting ancestor, the inherited colour is white.
TEST_F(CompositorTest, SelfDrawingWidgetsDrawBetweenTheirChildren) {
  OpenGLWidget* view = new OpenGLWidget(nullptr);
  view->setDimensions(4, 4, 1);
  Widget* below = make(view, 0, 0, 1, 1);
  below->setDrawPriority(0);
  Widget* above = make(view, 0, 0, 1, 1);
  compositor->composite();
  ASSERT_EQ(compositor->glRanges.size(), 1u);
  EXPECT_EQ(compositor->glRanges[0].widget, view);
  // After its own quad and the child of priority 0, before the child of priority 10.
  EXPECT_EQ(compositor->glRanges[0].firstVertex, 12);
  EXPECT_EQ(compositor->widgetEntries.at(above).firstVertex, 12);
  EXPECT_EQ(compositor->widgetEntries.at(below).firstVertex, 6);
  EXPECT_EQ(view->inheritedColor, V4f(1.0f, 1.0f, 1.0f, 1.0f));

  // A self-drawing widget with no children and the highest priority gets a range that starts at
  // the end of the array, after every written vertex.
  OpenGLWidget* lone = new OpenGLWidget(nullptr);
  lone->setDrawPriority(50);
  compositor->composite();
  ASSERT_EQ(compositor->glRanges.size(), 2u);
  EXPECT_EQ(compositor->glRanges[1].widget, lone);
  EXPECT_EQ(compositor->glRanges[1].firstVertex, compositor->vertexArray->activeSize);

  // The colour its ancestors pass down, written at every composition of the widget.
  Widget* tint = make(nullptr, 0, 0, 1, 1);
  // The family colour set on tint reaches its child as inheritedColor.
  tint->setFamilyColor(0.5f, 0.25f, 1, 1);
  OpenGLWidget* tinted = new OpenGLWidget(tint);
  compositor->composite();
  EXPECT_EQ(tinted->inheritedColor, V4f(0.5f, 0.25f, 1.0f, 1.0f));
}

// Emits one polygon of two corners and one untextured triangle.
class DegenerateWidget : public Widget {
 public:
  using Widget::Widget;
  // A polygon of only two corners followed by a real triangle, both untextured.
  void drawBorders() override {
    polyTexture(nullptr);
    polyVertex(0, 0, 0);
    polyVertex(1, 0, 0);
    endPolygon();
    polyVertex(0, 0, 0);
    polyVertex(1, 0, 0);
    polyVertex(1, 1, 0);
    endPolygon();
  }
};

// Both polygons stay in the entry, but only the triangle's three vertices are written, and
// untextured vertices get texture coordinates (−1, −1).
TEST_F(CompositorTest, PolygonsOfTwoCornersAreKeptButWriteNothing) {
  DegenerateWidget* w = new DegenerateWidget(nullptr);
  compositor->composite();
  const WidgetEntry& e = compositor->widgetEntries.at(w);
  ASSERT_EQ(e.polygons.size(), 2u);
  EXPECT_EQ(e.vertexCount, 3);
  EXPECT_EQ(compositor->vertexArray->activeSize, 3);
  for (int i = 0; i < 3; ++i) {
    const float* t = compositor->vertexArray->accT(0, i);
    EXPECT_EQ(t[0], -1);
    EXPECT_EQ(t[1], -1);
  }
}

// die removes the view's entry, its GL range and any dirty mark immediately. The next composition
// empties the removed list and leaves only other's six vertices, with other at draw index 0.
TEST_F(CompositorTest, RemovedWidgetsLeaveNoEntryAndNoRange) {
  OpenGLWidget* view = new OpenGLWidget(nullptr);
  Widget* other = make(nullptr, 0, 0, 1, 1);
  compositor->composite();
  ASSERT_EQ(compositor->glRanges.size(), 1u);
  view->die();
  EXPECT_FALSE(compositor->widgetEntries.count(view));
  EXPECT_TRUE(compositor->glRanges.empty());
  EXPECT_FALSE(compositor->dirty.count(view));
  compositor->composite();
  EXPECT_TRUE(compositor->removed.empty());
  EXPECT_EQ(compositor->vertexArray->activeSize, 6);
  EXPECT_EQ(other->drawIndex, 0);
}

// push() with no argument adds a default entry, which getActive then sets. getNPrevious counts
// down from the top and returns the bottom entry when asked past it, so 7 gives 1. Popping an
// empty stack ends the process with an assertion on "!objects.empty()".
TEST_F(CompositorTest, MetaStackAnswersBelowTheTopAndAtTheBottom) {
  MetaStack<int> stack;
  stack.push(1);
  stack.push(2);
  stack.push();
  stack.getActive() = 3;
  EXPECT_EQ(stack.getNPrevious(0), 3);
  EXPECT_EQ(stack.getNPrevious(1), 2);
  EXPECT_EQ(stack.getNPrevious(7), 1);
  EXPECT_EQ(stack.front(), 1);
  stack.clear();
  EXPECT_DEATH(stack.pop(), "!objects.empty()");
}

}  // namespace

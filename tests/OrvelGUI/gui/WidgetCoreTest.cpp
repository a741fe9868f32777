// The widget base: defaults, setters and their signals, effective and proportional geometry, the
// local transformation, and the polygons the widget emits for its borders and backgrounds.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "GuiTestSupport.h"
#include "graphics/Texture.h"

namespace {

class WidgetCore : public GuiFixture {};

Vertex<3, float> v3(float x, float y, float z) { return V3f(x, y, z); }

// Compares each of the three components within 1e-4, and labels a failure with the given name and
// the component index.
void expectNear(const Vertex<3, float>& a, const Vertex<3, float>& b, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-4) << what << " component " << i;
}

TEST_F(WidgetCore, NewWidgetStartsWithTheDocumentedLook) {
  Widget& w = *new Widget(nullptr);
  EXPECT_TRUE(w.showing);
  EXPECT_EQ(w.personalColor, V4f(1.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_EQ(w.familyColor, V4f(1.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_EQ(w.dimensions, v3(1, 1, 1));
  EXPECT_EQ(w.position, v3(0, 0, 0));
  EXPECT_EQ(w.drawPriority, 10);
  EXPECT_EQ(w.texture, nullptr);
  EXPECT_EQ(w.drawingFlags | w.usageFlags | w.windowState, 0u);
  EXPECT_EQ(w.orientationFromParent, TopLeft);
  EXPECT_TRUE(w.isWidget());
  EXPECT_EQ(ws->getWidget(w.id), &w);
  // A new widget is queued for compositing straight away.
  EXPECT_TRUE(compositor->dirty.count(&w));
  // The first widget filled the flag-name tables; they are exact and two-way.
  EXPECT_EQ(Widget::drawingFlagNames.get("ExternalLeftBorder"), 0x100000u);
  EXPECT_EQ(Widget::drawingFlagNames.valueToName[0x80000], "ExternalRightBorder");
  EXPECT_EQ(Widget::usageFlagNames.get("HideOnEscape"), 4u);
  // Lookup is case-sensitive, so a lower-case name has no entry.
  EXPECT_EQ(Widget::drawingFlagNames.nameToValue.count("externalborder"), 0u);
}

// One setter under test. emitsOnRepeat marks a setter that signals and queues the widget even when
// the value it sets is unchanged.
struct SetterCase {
  const char* name;
  const char* signal;
  std::function<void(Widget&)> set;
  bool emitsOnRepeat;
};

TEST_F(WidgetCore, SettersEmitOnlyOnRealChangesExceptTheAlwaysKind) {
  Texture tex(2, 2);
  const std::vector<SetterCase> cases = {
      {"setPosition", "position changed", [](Widget& w) { w.setPosition(1, 2, 3); }, false},
      {"setY", "position changed", [](Widget& w) { w.setY(4); }, false},
      {"setSubPosition", "sub position changed", [](Widget& w) { w.setSubPosition(1, 0, 0); }, false},
      {"setDimensions", "dimensions changed", [](Widget& w) { w.setDimensions(3, 4, 1); }, false},
      {"setPersonalColor", "personal color changed", [](Widget& w) { w.setPersonalColor(0.5f, 1, 1, 1); },
       false},
      {"setFamilyAlpha", "family color changed", [](Widget& w) { w.setFamilyAlpha(0.25f); }, false},
      {"setRotationZ", "rotation changed", [](Widget& w) { w.setRotationZ(30); }, false},
      {"setTexture", "texture changed", [&](Widget& w) { w.setTexture(&tex); }, false},
      {"orientFromParent", "orientation from parent changed", [](Widget& w) { w.orientFromParent(Center); },
       false},
      {"setRotations", "rotation changed", [](Widget& w) { w.setRotations(1, 2, 3); }, true},
      {"setDrawPriority", "draw priority changed", [](Widget& w) { w.setDrawPriority(3); }, true},
  };
  for (const SetterCase& c : cases) {
    Widget& w = *new Widget(nullptr);
    SignalCounter counter(&w, c.signal);
    // The first call always changes the value from its default, so it must signal once.
    c.set(w);
    EXPECT_EQ(counter.emissions, 1) << c.name;
    // Clearing the set means the second call's queuing is judged on its own.
    compositor->dirty.clear();
    c.set(w);
    EXPECT_EQ(counter.emissions, c.emitsOnRepeat ? 2 : 1) << c.name;
    EXPECT_EQ(compositor->dirty.count(&w), c.emitsOnRepeat ? 1u : 0u) << c.name;
  }
  // Within 1e-5 counts as equal.
  Widget& w = *new Widget(nullptr);
  SignalCounter counter(&w, "position changed");
  w.setPosition(0.000001f, 0, 0);
  EXPECT_EQ(counter.emissions, 0);
}

TEST_F(WidgetCore, FlagsAndTexturesChangeSilently) {
  Widget& w = *new Widget(nullptr);
  compositor->dirty.clear();
  // Drawing flags neither signal nor queue the widget, so after a flag change the widget must be
  // marked changed by hand before it is drawn again.
  w.addDrawingFlag(FlipHorizontal);
  EXPECT_TRUE(compositor->dirty.empty());
  w.addDrawingFlag(ExternalLeftBorder | ExternalTopBorder | ExternalRightBorder);
  // ExternalBorder is the four side bits together; it tests true only when all four are set.
  EXPECT_FALSE(w.hasDrawingFlag(ExternalBorder));
  w.addDrawingFlag(ExternalBottomBorder);
  EXPECT_TRUE(w.hasDrawingFlag(ExternalBorder));

  Texture a(1, 1), b(1, 1);
  w.setTexture(&a);
  w.setAltTexture(&b);
  // swapTextures exchanges the main and alternate textures, so two swaps restore the original
  // pair.
  w.swapTextures();
  EXPECT_EQ(w.getTexture(), &b);
  w.swapTextures();
  EXPECT_EQ(w.getTexture(), &a);
  EXPECT_EQ(w.getAltTexture(), &b);
}

TEST_F(WidgetCore, HiddenWidgetStoresAndEmitsButIsNotQueued) {
  Widget& w = *new Widget(nullptr);
  // The flag is cleared directly, so this case only tests setter behaviour on a hidden widget.
  w.showing = false;
  compositor->dirty.clear();
  SignalCounter counter(&w, "position changed");
  w.setX(5);
  EXPECT_EQ(counter.emissions, 1);
  EXPECT_EQ(w.getStoredX(), 5);
  // The value is stored and signalled, but a hidden widget is not queued for compositing.
  EXPECT_TRUE(compositor->dirty.empty());
}

TEST_F(WidgetCore, NegativeWidthFollowsEveryParentResize) {
  Widget& parent = *new Widget(nullptr);
  parent.setWidth(10);
  Widget& child = *new Widget(&parent);
  SignalCounter counter(&child, "dimensions changed");
  // A negative width means the parent's width minus that amount: 10 - 2 = 8, and 12 - 2 = 10 after
  // the parent grows.
  child.setWidth(-2);
  EXPECT_EQ(counter.emissions, 1);
  EXPECT_FLOAT_EQ(child.getWidth(), 8);
  parent.setWidth(12);
  EXPECT_EQ(counter.emissions, 2);
  EXPECT_FLOAT_EQ(child.getWidth(), 10);
  // A second negative setting adds a second relay.
  child.setWidth(-3);
  EXPECT_EQ(counter.emissions, 3);
  parent.setWidth(14);
  // With two relays registered, one parent resize gives two emissions, 3 to 5.
  EXPECT_EQ(counter.emissions, 5);
}

TEST_F(WidgetCore, EffectiveGeometryResolvesProportionsAndNegativeExtents) {
  Widget& parent = *new Widget(nullptr);
  parent.setDimensions(10, 6, 4);
  Widget& child = *new Widget(&parent);
  child.setHeight(-1);
  // Parent height 6 plus -1 gives 5.
  EXPECT_FLOAT_EQ(child.getHeight(), 5);
  Widget& top = *new Widget(nullptr);
  top.setHeight(-1);
  // Without a parent the negative value is returned as stored.
  EXPECT_FLOAT_EQ(top.getHeight(), -1);

  Widget& fraction = *new Widget(&parent);
  fraction.setPosition(0.5f, 0.25f, 0.5f);
  fraction.setDimensions(0.5f, 0.5f, 1);
  // Proportional values are fractions of the parent: x 0.5 * 10 = 5, y 0.25 * 6 = 1.5, z 0.5 * 4 =
  // 2 and width 0.5 * 10 = 5. Height is not proportional, so it stays 0.5.
  fraction.makeProportional(ProportionalX | ProportionalY | ProportionalZ | ProportionalWidth);
  EXPECT_FLOAT_EQ(fraction.getX(), 5);
  EXPECT_FLOAT_EQ(fraction.getY(), 1.5f);
  EXPECT_FLOAT_EQ(fraction.getZ(), 2);
  EXPECT_FLOAT_EQ(fraction.getWidth(), 5);
  EXPECT_FLOAT_EQ(fraction.getHeight(), 0.5f);

  top.setZ(7);
  top.makeProportional(ProportionalZ);
  EXPECT_FLOAT_EQ(top.getZ(), 1.0f);
  top.centerInZ();
  // Centring a top-level widget in z leaves its stored z of 7 unchanged.
  EXPECT_FLOAT_EQ(top.getStoredZ(), 7);
}

TEST_F(WidgetCore, ProportionalTopLevelWidgetMovesWithTheGui) {
  Widget& w = *new Widget(nullptr);
  w.setX(0.5f);
  w.makeProportional(ProportionalX);
  // A proportional top-level x is a fraction of the GUI width, and the position matrix carries the
  // same value.
  EXPECT_FLOAT_EQ(w.getX(), 0.5f * static_cast<float>(ws->guiWidth));
  EXPECT_FLOAT_EQ(w.getPositionMatrix().matrix[3], 0.5f * static_cast<float>(ws->guiWidth));
  SignalCounter counter(&w, "position changed");
  const double before = ws->guiWidth;
  // Widening the window and reshaping must grow guiWidth. The widget then signals one position
  // change, and its matrix follows the new width.
  setWindow(app, 1000, 600);
  ws->reshape();
  ASSERT_GT(ws->guiWidth, before);
  EXPECT_EQ(counter.emissions, 1);
  EXPECT_FLOAT_EQ(w.getPositionMatrix().matrix[3], 0.5f * static_cast<float>(ws->guiWidth));
}

TEST_F(WidgetCore, LocalTransformPlacesTheAnchorsAtTheirCorners) {
  Widget& parent = *new Widget(nullptr);
  parent.setDimensions(10, 8, 1);
  // parent is 10 x 8. Positions are measured inward from the parent anchor, and the personal
  // anchor shifts the widget back by its own size.
  struct Case {
    int32_t fromParent;
    int32_t fromPersonal;
    Vertex<3, float> position;
    Vertex<3, float> dimensions;
    Vertex<3, float> origin;  // where the widget's own (0, 0) lands in the parent
  };
  const Case cases[] = {
      {TopLeft, TopLeft, v3(2, 3, 0), v3(1, 1, 1), v3(2, 3, 0)},
      {BottomRight, TopLeft, v3(2, 3, 0), v3(1, 1, 1), v3(8, 5, 0)},
      {TopRight, TopLeft, v3(2, 3, 0), v3(1, 1, 1), v3(8, 3, 0)},
      {BottomLeft, TopLeft, v3(2, 3, 0), v3(1, 1, 1), v3(2, 5, 0)},
      {Center, TopLeft, v3(1, 1, 0), v3(1, 1, 1), v3(6, 5, 0)},
      {TopLeft, Center, v3(5, 5, 0), v3(4, 2, 1), v3(3, 4, 0)},
      {TopLeft, BottomRight, v3(5, 5, 0), v3(4, 2, 1), v3(1, 3, 0)},
  };
  for (const Case& c : cases) {
    Widget& w = *new Widget(&parent);
    w.orientFromParent(c.fromParent);
    w.orientFromPersonal(c.fromPersonal);
    w.setPosition(c.position);
    w.setDimensions(c.dimensions);
    const OrvelTransformation t = w.getLocalTransform();
    // Three checks per case: the transformation, its inverse, and the plain 16-float matrix must
    // all agree.
    expectNear(t.transformPoint(v3(0, 0, 0)), c.origin, "origin");
    expectNear(t.inverseTransformPoint(c.origin), v3(0, 0, 0), "inverse");
    float m[16];
    w.getLocalMatrix(m);
    expectNear(transformPointByMatrix(m, v3(0, 0, 0)), c.origin, "plain matrix");
  }
}

TEST_F(WidgetCore, RotationMatrixIsRebuiltOnceFromTheStoredAngles) {
  Widget& w = *new Widget(nullptr);
  w.setRotations(90, 0, 0);
  // rotate adds to the stored angles, making (90, 0, 90), and marks the matrix stale.
  w.rotate(0, 0, 90);
  EXPECT_TRUE(w.rotationDirty);
  OrvelTransformation expected;
  // The expected matrix applies the x rotation first, then the z rotation.
  expected.rotate(false, 90, 1, 0, 0);
  expected.rotate(false, 90, 0, 0, 1);
  const OrvelTransformation& got = w.getRotationMatrix();
  // Reading the matrix rebuilds it once and clears the stale mark.
  EXPECT_FALSE(w.rotationDirty);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.matrix[i], expected.matrix[i], 1e-5) << i;
}

TEST_F(WidgetCore, CentringUsesTheParentExtent) {
  Widget& parent = *new Widget(nullptr);
  parent.setDimensions(10, 8, 6);
  Widget& w = *new Widget(&parent);
  w.setDimensions(4, 2, 2);
  w.centerHorizontally();
  w.centerVertically();
  w.centerInZ();
  // Each axis centres as (parent - own) / 2: (10 - 4) / 2 = 3, (8 - 2) / 2 = 3 and (6 - 2) / 2 =
  // 2.
  EXPECT_EQ(w.getStoredPosition(), v3(3, 3, 2));
  w.keepCenteredHorizontally();
  // keepCenteredHorizontally switches the personal anchor to Center, so the effective x becomes
  // the parent's middle, 5.
  EXPECT_FLOAT_EQ(w.getX(), 5);
  EXPECT_EQ(w.orientationFromPersonal, Center);
}

// Records the quads a widget emits, in its own coordinates, with their texture coordinates.
class RecordingWidget : public Widget {
 public:
  struct Corner {
    Vertex<3, float> point;
    Vertex<2, float> uv;
  };
  using Widget::Widget;
  void polyTexCoord(float u, float v) override {
    uv = Vertex<2, float>(u, v);
    Widget::polyTexCoord(u, v);
  }
  void polyVertex(float x, float y, float z) override {
    current.push_back(Corner{v3(x, y, z), uv});
    Widget::polyVertex(x, y, z);
  }
  void endPolygon() override {
    quads.push_back(current);
    current.clear();
    Widget::endPolygon();
  }
  void composePolygons() override {
    quads.clear();
    Widget::composePolygons();
  }
  std::vector<std::vector<Corner>> quads;
  std::vector<Corner> current;
  Vertex<2, float> uv;
};

// Checks that a quad has exactly four corners, and compares only their texture coordinates, in
// emission order.
void expectCorners(const std::vector<RecordingWidget::Corner>& q, std::vector<Vertex<2, float>> uv,
                   const char* what) {
  ASSERT_EQ(q.size(), 4u) << what;
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(q[i].uv[0], uv[i][0], 1e-5) << what << " corner " << i;
    EXPECT_NEAR(q[i].uv[1], uv[i][1], 1e-5) << what << " corner " << i;
  }
}

using UV = Vertex<2, float>;

TEST_F(WidgetCore, PlainBackgroundCornersFollowFlipsAndLayout) {
  struct Case {
    const char* name;
    uint64_t flags;
    int32_t layout;
    std::vector<UV> uv;
  };
  const Case cases[] = {
      {"plain", 0, Horizontal, {UV(0, 1), UV(1, 1), UV(1, 0), UV(0, 0)}},
      {"flip horizontal", FlipHorizontal, Horizontal, {UV(1, 1), UV(0, 1), UV(0, 0), UV(1, 0)}},
      {"flip vertical", FlipVertical, Horizontal, {UV(0, 0), UV(1, 0), UV(1, 1), UV(0, 1)}},
      {"vertical", 0, Vertical, {UV(0, 0), UV(0, 1), UV(1, 1), UV(1, 0)}},
  };
  for (const Case& c : cases) {
    RecordingWidget& w = *new RecordingWidget(nullptr);
    w.setDimensions(2, 1, 1);
    w.addDrawingFlag(c.flags);
    // The layout field is set directly, since the quad is drawn from it at the next composite.
    w.layoutOrientation = c.layout;
    compositor->composite();
    ASSERT_EQ(w.quads.size(), 1u) << c.name;
    expectCorners(w.quads[0], c.uv, c.name);
    EXPECT_EQ(w.quads[0][2].point, v3(2, 1, 0)) << c.name;
    w.die();
  }
}

TEST_F(WidgetCore, BordersAreFourBlackStripsOutsideTheRectangle) {
  RecordingWidget& w = *new RecordingWidget(nullptr);
  w.setDimensions(4, 2, 1);
  w.setFamilyAlpha(0.5f);
  // NoBackground leaves only the four border strips in the output.
  w.addDrawingFlag(ExternalBorder | NoBackground);
  compositor->composite();
  ASSERT_EQ(w.quads.size(), 4u);
  // Left, top, bottom, right: top-left corner and size of each.
  const float expected[4][4] = {
      {-0.1f, -0.1f, 0.1f, 2.2f}, {-0.1f, -0.1f, 4.2f, 0.1f}, {-0.1f, 2, 4.2f, 0.1f}, {4, -0.1f, 0.1f, 2.2f}};
  for (int i = 0; i < 4; ++i) {
    const auto& q = w.quads[i];
    EXPECT_NEAR(q[0].point[0], expected[i][0], 1e-5);
    EXPECT_NEAR(q[0].point[1], expected[i][1], 1e-5);
    EXPECT_NEAR(q[2].point[0] - q[0].point[0], expected[i][2], 1e-5);
    EXPECT_NEAR(q[2].point[1] - q[0].point[1], expected[i][3], 1e-5);
  }
  // The compositor's first polygon is the left strip: black, carrying the family alpha of 0.5,
  // with texture coordinate (-1, -1).
  const auto& polygon = compositor->widgetEntries[&w].polygons[0];
  EXPECT_EQ(polygon.edges[0].start.colour, V4f(0.0f, 0.0f, 0.0f, 0.5f));
  EXPECT_EQ(polygon.edges[0].start.texCoord, UV(-1, -1));
}

TEST_F(WidgetCore, DoesNotDrawSuppressesOnlyTheWidgetsOwnPolygons) {
  RecordingWidget& parent = *new RecordingWidget(nullptr);
  parent.setDimensions(4, 4, 1);
  parent.addDrawingFlag(DoesNotDraw | ExternalBorder);
  RecordingWidget& child = *new RecordingWidget(&parent);
  compositor->composite();
  // DoesNotDraw drops the parent's border as well as its background, while its child still draws
  // one quad.
  EXPECT_TRUE(parent.quads.empty());
  EXPECT_EQ(child.quads.size(), 1u);
}

TEST_F(WidgetCore, SegmentedBackgroundsCutTheirPieces) {
  RecordingWidget& three = *new RecordingWidget(nullptr);
  three.setDimensions(4, 1, 1);
  three.addDrawingFlag(Segmented);
  compositor->composite();
  ASSERT_EQ(three.quads.size(), 3u);
  // Middle 3 x 1 at x 0.5 with the stretched u = 1 column, then the caps at 0 and 3.5.
  EXPECT_EQ(three.quads[0][0].point, v3(0.5f, 0, 0));
  EXPECT_EQ(three.quads[0][2].point, v3(3.5f, 1, 0));
  expectCorners(three.quads[0], {UV(1, 1), UV(1, 1), UV(1, 0), UV(1, 0)}, "middle");
  EXPECT_EQ(three.quads[1][0].point, v3(0, 0, 0));
  EXPECT_EQ(three.quads[2][0].point, v3(3.5f, 0, 0));
  expectCorners(three.quads[2], {UV(1, 1), UV(0, 1), UV(0, 0), UV(1, 0)}, "right cap");

  struct Case {
    float size;
    size_t quads;
  };
  // A 1 x 1 widget yields 4 pieces and a 3 x 3 widget yields 14. In both, the corner pieces come
  // first, each 0.5 x 0.5.
  for (const Case c : {Case{1, 4}, Case{3, 14}}) {
    RecordingWidget& nine = *new RecordingWidget(nullptr);
    nine.setDimensions(c.size, c.size, 1);
    nine.addDrawingFlag(DoubleSegmented);
    compositor->composite();
    ASSERT_EQ(nine.quads.size(), c.quads) << c.size;
    // The first corner is 0.5 x 0.5 at the origin, from the quarter's top-left region.
    EXPECT_EQ(nine.quads[0][2].point, v3(0.5f, 0.5f, 0));
    // The corner region spans u 0 to 0.32 and v 0.68 to 1 of the texture.
    expectCorners(nine.quads[0], {UV(0, 1), UV(0.32f, 1), UV(0.32f, 0.68f), UV(0, 0.68f)}, "top-left corner");
    // The bottom-right corner is mirrored both ways.
    expectCorners(nine.quads[2], {UV(0.32f, 0.68f), UV(0, 0.68f), UV(0, 1), UV(0.32f, 1)},
                  "bottom-right corner");
    EXPECT_EQ(nine.quads[2][0].point, v3(c.size - 0.5f, c.size - 0.5f, 0));
    nine.die();
  }
}

TEST_F(WidgetCore, RepeatingTextureTilesAtOneTexelPerPixel) {
  Texture tile(40, 30);
  RecordingWidget& w = *new RecordingWidget(nullptr);
  // One tile covers its texel size converted to GUI units at the current window size. The widget
  // is 2.5 tiles wide and 1 tile tall.
  const float tileW = 40.0f / kWidth * static_cast<float>(ws->guiWidth);
  const float tileH = 30.0f / kHeight * static_cast<float>(ws->guiHeight);
  w.setDimensions(2.5f * tileW, tileH, 1);
  w.setTexture(&tile);
  w.addDrawingFlag(RepeatingTexture);
  compositor->composite();
  ASSERT_EQ(w.quads.size(), 3u);
  // The third quad is the half tile at the right end, so its u runs only from 0 to 0.5.
  EXPECT_NEAR(w.quads[2][1].point[0] - w.quads[2][0].point[0], 0.5f * tileW, 1e-4);
  expectCorners(w.quads[2], {UV(0, 1), UV(0.5f, 1), UV(0.5f, 0), UV(0, 0)}, "last tile");

  // One axis alone: horizontal draws nothing, vertical draws the plain quad.
  w.removeDrawingFlag(RepeatingTextureVertical);
  // Flag changes do not queue the widget, so it has to be marked changed before the composite.
  w.markChanged();
  compositor->composite();
  EXPECT_TRUE(w.quads.empty());
  w.removeDrawingFlag(RepeatingTexture);
  w.addDrawingFlag(RepeatingTextureVertical);
  w.markChanged();
  compositor->composite();
  EXPECT_EQ(w.quads.size(), 1u);
}

TEST_F(WidgetCore, DrawColourMultipliesTheInheritedColourUnlessIndependent) {
  Widget& parent = *new Widget(nullptr);
  parent.setFamilyColor(0.5f, 0.5f, 0.5f, 0.5f);
  Widget& child = *new Widget(&parent);
  child.setPersonalColor(1, 0, 1, 1);
  child.setFamilyColor(0.5f, 1, 1, 1);
  compositor->composite();
  const auto colourOf = [](Widget* w) {
    return compositor->widgetEntries[w].polygons.at(0).edges[0].start.colour;
  };
  // Colours multiply through the chain: personal (1, 0, 1, 1) times own family (0.5, 1, 1, 1)
  // times the parent's (0.5, 0.5, 0.5, 0.5) gives (0.25, 0, 0.5, 0.5).
  EXPECT_EQ(colourOf(&child), V4f(0.25f, 0.0f, 0.5f, 0.5f));
  child.addDrawingFlag(ColorIndependent | AlphaIndependent);
  child.markChanged();
  compositor->composite();
  // With both independence flags, the parent factor drops out, leaving (1, 0, 1, 1) times (0.5, 1,
  // 1, 1).
  EXPECT_EQ(colourOf(&child), V4f(0.5f, 0.0f, 1.0f, 1.0f));
}

TEST_F(WidgetCore, ContentBoundsAndScrollingReachTheFarEdgeExactly) {
  Widget& view = *new Widget(nullptr);
  view.setDimensions(4, 4, 1);
  Widget& content = *new Widget(&view);
  content.setDimensions(4, 10, 1);
  const WidgetBounds b = view.getContentBounds();
  EXPECT_EQ(b.extent, v3(4, 10, 1));
  // Content 10 tall in a 4-tall view scrolls to -6, one unit per step at speed 3. The cap of 20
  // keeps a failing scroll from looping forever.
  int steps = 0;
  while (view.getSubY() > -6 && steps < 20) {
    view.scroll(0, 1, 0, 3);
    ++steps;
  }
  EXPECT_EQ(steps, 6);
  EXPECT_FLOAT_EQ(view.getSubY(), -6);
  EXPECT_FLOAT_EQ(view.getScrollFraction(1), 1);
  EXPECT_FLOAT_EQ(view.getScrollFraction(0), 0);
}

TEST_F(WidgetCore, DieLeavesTheRegistryAndTheCompositor) {
  Widget& parent = *new Widget(nullptr);
  Widget& child = *new Widget(&parent);
  compositor->composite();
  ASSERT_TRUE(compositor->widgetEntries.count(&child));
  // Killing the parent takes the child with it: both leave the registry, the child's compositor
  // entry goes, and the child waits in the application's pending deletions.
  parent.die();
  EXPECT_EQ(ws->getWidget(child.id), nullptr);
  EXPECT_FALSE(ws->widgets.count(&parent));
  EXPECT_FALSE(compositor->widgetEntries.count(&child));
  EXPECT_TRUE(app->pendingDeletions.count(&child));
}

}  // namespace

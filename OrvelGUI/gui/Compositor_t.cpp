/*
 * Turns the windowing system's widgets into one array of textured, coloured triangles and draws
 * it. composite walks the top-level widgets in draw-priority and z order. Each widget being
 * rebuilt composes its polygons through addVertex and endPolygon under stacked transforms, colours
 * and clip regions, and they are clipped to the region it inherits. flattenPolyTree then writes
 * every visible widget's polygons into the vertex array in that order and records where OpenGL
 * widgets draw their own content. markDirty and removeWidget queue changes between composites, and
 * draw renders the array.
 */
#include "gui/Compositor_t.h"

#include <GL/glew.h>

#include <algorithm>

#include "core/Printer_t.h"
#include "geometry/LLVertexArray.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"
#include "gui/Camera.h"
#include "gui/Conflux_t.h"
#include "gui/GuiResources.h"
#include "gui/ObserverCamera.h"
#include "gui/OpenGLDrawing.h"
#include "gui/Widget.h"
#include "gui/WindowingSystem_t.h"

// Set by the constructor and cleared when that compositor is destroyed.
Compositor_t* compositor = nullptr;
bool Compositor_t::fullUpdateRequested = true;
int32_t Compositor_t::subsystemCount = 0;

namespace {
// Size of the polygon builder, vertexBuffer, as reset for each composite.
const int kBuilderCorners = 100;

// Flushes standard output first so that earlier output precedes the message, then aborts.
[[noreturn]] void failAssertion(const char* function, const char* condition) {
  std::fflush(stdout);
  std::fprintf(stderr, "OrvelGUI/Compositor: %s: Assertion `%s' failed.\n", function, condition);
  std::abort();
}

// Maps a region's corners through t and renews its differences and normal.
void mapRegion(Compositor_t::Region& region, const OrvelTransformation& t) {
  for (auto& edge : region.edges) {
    edge.start = t.transformPoint(edge.start);
    edge.end = t.transformPoint(edge.end);
    edge.delta = edge.end - edge.start;
  }
  // The normal is the cross product of the first two edges around their shared corner, so it needs
  // two edges; with fewer the old normal stays.
  if (region.edges.size() >= 2) {
    const Vertex<3, float>& s0 = region.edges[0].start;
    const Vertex<3, float>& e0 = region.edges[0].end;
    const Vertex<3, float>& e1 = region.edges[1].end;
    region.normal = cross(s0 - e0, e1 - e0);
    region.normal.normalize();
  }
}

// Every widget vertex carries a position, a normal, a colour and texture coordinates.
constexpr LLVertexArray::Attributes widgetAttributes =
    LLVertexArray::Position | LLVertexArray::Normal | LLVertexArray::Color4 | LLVertexArray::TexCoord0;

}  // namespace

Compositor_t::Compositor_t() {
  vertexArray = new LLVertexArray(widgetAttributes, 1, 0);
  compositor = this;
  // One compositor per run: its first composite rebuilds everything.
  fullUpdateRequested = true;
}

Compositor_t::~Compositor_t() {
  delete vertexArray;
  if (compositor == this) compositor = nullptr;
}

TextureBlock* Compositor_t::getWidgetTextureBlock() { return widgetTextureBlock; }
TextureBlock* Compositor_t::getExtraTextureBlock() { return extraTextureBlock; }
TextureBlock* Compositor_t::getGlyphTextureBlock() { return glyphTextureBlock; }

// Fills only slots still empty, so calling it before each composite and draw picks up resources
// that appear later without replacing any already set.
void Compositor_t::fetchResources() {
  GuiResources found = findGuiResources();
  if (widgetTextureBlock == nullptr) widgetTextureBlock = found.widgetTextureBlock;
  if (extraTextureBlock == nullptr) extraTextureBlock = found.extraTextureBlock;
  if (glyphTextureBlock == nullptr) glyphTextureBlock = found.glyphTextureBlock;
  if (guiShader == nullptr) guiShader = found.guiShader;
}

void Compositor_t::markDirty(Widget* widget) {
  // Widgets unknown to the windowing system are not queued.
  if (windowingSystem != nullptr && windowingSystem->widgets.count(widget)) dirty.insert(widget);
}

void Compositor_t::addVertex(const Vertex<3, float>& point) {
  // A widget that overruns the builder loses the extra corners rather than memory it does not own.
  if (builderCount >= static_cast<int32_t>(vertexBuffer.size())) {
    errorPrinter.newLine() << "A polygon may hold at most " << kBuilderCorners << " corners";
    return;
  }
  // The corner is mapped by the transform active at the call, so later transform changes do not
  // move corners already added.
  ClipVertex& corner = vertexBuffer[builderCount++];
  corner.position = transforms.getActive().transformPoint(point);
  corner.texCoord = currentTexCoord;
  corner.colour = currentColor;
}

void Compositor_t::endPolygon() {
  // The builder is emptied even when no entry takes the polygon, so the next polygon starts clean.
  std::vector<ClipVertex> corners(vertexBuffer.begin(), vertexBuffer.begin() + builderCount);
  builderCount = 0;
  if (currentEntry == nullptr) return;
  Polygon<ClipVertex> polygon = Polygon<ClipVertex>::fromCorners(corners);
  mapTexCoords(polygon);
  currentEntry->polygons.push_back(std::move(polygon));
}

void Compositor_t::mapTexCoords(Polygon<ClipVertex>& polygon) {
  // Picks the atlas holding the texture: widget atlas first, then extra, and any other texture
  // goes to the glyph atlas when there is one. Coordinates are mapped into it and shifted by 0,
  // 100 or 200 for those three; with no texture or atlas each becomes (-1, -1).
  TextureBlock* atlas = nullptr;
  float offset = 0;
  if (currentTexture != nullptr) {
    if (widgetTextureBlock != nullptr && widgetTextureBlock->hasTexture(currentTexture)) {
      atlas = widgetTextureBlock;
    } else if (extraTextureBlock != nullptr && extraTextureBlock->hasTexture(currentTexture)) {
      atlas = extraTextureBlock;
      offset = 100;
    } else if (glyphTextureBlock != nullptr) {
      atlas = glyphTextureBlock;
      offset = 200;
    }
  }
  for (auto& edge : polygon.edges) {
    if (atlas == nullptr) {
      edge.start.texCoord = Vertex<2, float>(-1, -1);
      edge.end.texCoord = Vertex<2, float>(-1, -1);
    } else {
      edge.start.texCoord =
          atlas->mapTexCoord(currentTexture, edge.start.texCoord) + Vertex<2, float>(offset, offset);
      edge.end.texCoord =
          atlas->mapTexCoord(currentTexture, edge.end.texCoord) + Vertex<2, float>(offset, offset);
    }
    // Renewed because the texture coordinates of both ends changed.
    edge.delta = edge.end - edge.start;
  }
}

bool Compositor_t::checkMetaState() {
  // True when the three stacks are back at the sizes recorded when the current widget's walk
  // began, that is when it and its children popped all they pushed.
  const MetaMarker& m = markers.getActive();
  return static_cast<int32_t>(transforms.size()) == m.transforms &&
         static_cast<int32_t>(colors.size()) == m.colors &&
         static_cast<int32_t>(clipRegions.size()) == m.regions;
}

void Compositor_t::resetMetaState() {
  markers.clear();
  // Each composite starts with an identity transform, opaque white, and as outermost clip region a
  // square from -1000 to 1000 at z -1000.
  vertexBuffer.assign(kBuilderCorners, ClipVertex());
  builderCount = 0;
  glRanges.clear();
  currentTexture = nullptr;
  transforms.clear();
  transforms.push(OrvelTransformation());
  colors.clear();
  colors.push(Vertex<4, float>(1.0f, 1.0f, 1.0f, 1.0f));
  clipRegions.clear();
  clipRegions.push(
      Region::fromCorners({Vertex<3, float>(-1000, -1000, -1000), Vertex<3, float>(1000, -1000, -1000),
                           Vertex<3, float>(1000, 1000, -1000), Vertex<3, float>(-1000, 1000, -1000)}));
  nextDrawIndex = 1;
  currentColor = Vertex<4, float>(1.0f, 1.0f, 1.0f, 1.0f);
  currentTexCoord = Vertex<2, float>(0.0f, 0.0f);
  subsystemCount = 0;
}

bool Compositor_t::zOrderLess(Widget* a, Widget* b) {
  // Lower draw priority first, then lower z; with depth testing off in draw, earlier widgets lie
  // under later ones.
  const int32_t pa = a->getDrawPriority();
  const int32_t pb = b->getDrawPriority();
  if (pa != pb) return pa < pb;
  return a->getZ() < b->getZ();
}

std::vector<Widget*> Compositor_t::topLevelWidgets() {
  std::vector<Widget*> tops;
  for (Widget* w : windowingSystem->widgets)
    if (w->parent == nullptr) tops.push_back(w);
  std::sort(tops.begin(), tops.end(), zOrderLess);
  return tops;
}

std::vector<Widget*>& Compositor_t::sortedChildren(Widget* widget, size_t depth, bool stable) {
  // One list per depth of the walk, kept between walks, so that walking allocates nothing.
  if (childLists.size() <= depth) childLists.resize(depth + 1);
  std::vector<Widget*>& list = childLists[depth];
  list.clear();
  for (Entity* child : widget->children)
    if (child->isWidget()) list.push_back(static_cast<Widget*>(child));
  if (stable)
    std::stable_sort(list.begin(), list.end(), zOrderLess);
  else
    std::sort(list.begin(), list.end(), zOrderLess);
  return list;
}

void Compositor_t::composite() {
  // A static request turns into a full update; otherwise nothing queued since the last composite
  // means nothing to do.
  if (fullUpdateRequested) {
    fullUpdateRequested = false;
    fullUpdate = true;
  } else if (!fullUpdate && dirty.empty() && removed.empty()) {
    return;
  }
  fetchResources();
  windowingSystem->reshape();
  resetMetaState();
  const std::vector<Widget*> tops = topLevelWidgets();
  // Taken before collecting, because collect sorts widgets by these textures.
  widgetAtlasTextures.clear();
  if (widgetTextureBlock != nullptr)
    widgetAtlasTextures.insert(widgetTextureBlock->textures.begin(), widgetTextureBlock->textures.end());

  // A full update collects every texture, drops extra-atlas textures no widget uses, rebuilds
  // every widget and sizes the vertex array to exactly the sum of their vertices.
  if (fullUpdate) {
    standardPrinter.newLine(false) << "Full update";
    std::set<Texture*> wanted;
    for (Widget* w : tops) collect(w, wanted, true);
    rebuildTextureSet(wanted, true);
    for (Widget* w : tops) widgetSubsystem(w, false);
    int32_t sum = 0;
    for (Widget* w : tops) sum += vertexCount(w);
    vertexArray->resize(sum);
    nextDrawIndex = 0;
    int32_t llvaMarker = 0;
    for (Widget* w : tops) flattenPolyTree(w, llvaMarker);
    fullUpdate = false;
    dirty.clear();
    // flattenPolyTree must write exactly the counted vertices.
    if (llvaMarker != sum) failAssertion("composite", "llvaMarker == sum");
    return;
  }

  standardPrinter.newLine(false) << "Partial update : " << static_cast<int>(dirty.size()) << " widgets";
  std::set<Texture*> wanted;
  // A partial update rebuilds only the queued widgets and, through the forced walk, their
  // subtrees, collecting just their own textures and keeping the extra atlas's others.
  for (Widget* w : dirty) {
    if (!windowingSystem->widgets.count(w)) continue;
    widgetEntries[w].dirty = true;
    collect(w, wanted, false);
  }
  dirty.clear();
  removed.clear();
  // Adding textures repacks the extra atlas and moves its rectangles, so every widget using it is
  // rebuilt with new coordinates.
  if (rebuildTextureSet(wanted, false))
    for (Widget* w : extraTextureUsers) widgetEntries[w].dirty = true;
  for (Widget* w : tops) widgetSubsystem(w, false);
  standardPrinter.echoToConsole = false;
  standardPrinter.newLine(false) << "Subsystems: " << subsystemCount;
  int32_t total = 0;
  for (Widget* w : tops) total += vertexCount(w);
  // Clean widgets keep their polygons; the array is resized only when the total changed, and every
  // widget is flattened again.
  if (total != vertexArray->activeSize) vertexArray->resize(total);
  nextDrawIndex = 0;
  int32_t marker = 0;
  for (Widget* w : tops) flattenPolyTree(w, marker);
}

void Compositor_t::collect(Widget* widget, std::set<Texture*>& textures, bool recursive) {
  std::set<Texture*> own;
  widget->collectTextures(own);
  // A widget with any texture outside the widget atlas is recorded as an extra-atlas user; one
  // with none is taken off that list.
  bool allInAtlas = true;
  for (Texture* t : own)
    if (!widgetAtlasTextures.count(t)) allInAtlas = false;
  if (allInAtlas)
    extraTextureUsers.erase(widget);
  else
    extraTextureUsers.insert(widget);
  textures.insert(own.begin(), own.end());
  if (recursive)
    for (Entity* child : widget->children)
      if (child->isWidget()) collect(static_cast<Widget*>(child), textures, true);
}

bool Compositor_t::rebuildTextureSet(const std::set<Texture*>& wanted, bool pruneExtra) {
  // Returns true only when textures were added: wanted {A, B, C} with A in the widget atlas, B
  // already in the extra atlas and C new gives needed {B, C}, adds C and returns true. Pruning
  // keeps only needed textures in the list and the index.
  if (extraTextureBlock == nullptr) return false;
  std::set<Texture*> needed;
  for (Texture* t : wanted)
    if (!widgetAtlasTextures.count(t)) needed.insert(t);
  std::set<Texture*> added;
  for (Texture* t : needed)
    if (!extraTextureBlock->hasTexture(t)) added.insert(t);
  bool pruned = false;
  if (pruneExtra) {
    std::vector<Texture*> kept;
    for (Texture* t : extraTextureBlock->textures) {
      if (needed.count(t)) {
        kept.push_back(t);
      } else {
        extraTextureBlock->textureIndices.erase(t);
        pruned = true;
      }
    }
    extraTextureBlock->textures = kept;
  }
  for (Texture* t : added) extraTextureBlock->textures.push_back(t);
  // A pruned atlas is packed again too, so that its member rectangles match its list.
  if ((!added.empty() || pruned) && !extraTextureBlock->textures.empty()) extraTextureBlock->build(true);
  return !added.empty();
}

void Compositor_t::widgetSubsystem(Widget* widget, bool force) {
  if (removed.count(widget)) return;
  WidgetEntry& entry = widgetEntries[widget];
  // A hidden widget loses its own and its descendants' polygons and region, and flattening skips
  // it.
  if (!widget->showing) {
    widget->clipRegion.clear();
    clearPolygons(widget);
    entry.visible = false;
    return;
  }
  entry.visible = true;

  const Region* inherited;
  // ClippingIndependent clips against the outermost region, ParentClippingIndependent against the
  // region one below the top of the stack, others against the top.
  if (widget->hasDrawingFlag(ClippingIndependent))
    inherited = &clipRegions.front();
  else if (widget->hasDrawingFlag(ParentClippingIndependent))
    inherited = &clipRegions.getNPrevious(1);
  else
    inherited = &clipRegions.getActive();
  // A region of two edges or fewer has no area, so the widget and its subtree draw nothing.
  if (inherited->edges.size() <= 2) {
    widget->clipRegion.clear();
    clearPolygons(widget);
    return;
  }

  ++subsystemCount;
  currentEntry = &entry;
  // force is the parent's rebuild, so a rebuilt widget rebuilds its whole subtree.
  const bool rebuild = fullUpdate || entry.dirty || force;
  if (rebuild) entry.polygons.clear();
  // Only a rebuild clips against the inherited region; a clean widget reuses its stored one. The
  // copy is taken before the stack grows, which may move its elements.
  Region region;
  if (rebuild) region = *inherited;
  standardPrinter.indent(1);

  // Records the stack sizes before this widget pushes, for checkMetaState.
  MetaMarker marker;
  marker.transforms = static_cast<int32_t>(transforms.size());
  marker.colors = static_cast<int32_t>(colors.size());
  marker.regions = static_cast<int32_t>(clipRegions.size());
  markers.push(marker);
  transforms.push();
  colors.push();
  // The widget's own region replaces this entry below, so nothing is copied into it.
  clipRegions.push(Region());

  // The parent applies what it sets for this child onto the new stack tops.
  if (Widget* parentWidget = widget->getParent()) parentWidget->applySubTransforms(widget);
  widget->drawIndex = nextDrawIndex++;

  Plane plane;
  if (rebuild) {
    // The plane passes through the region's first three corners, moved 0.001 along its normal,
    // with the normal cross(c - b, a - b).
    Vertex<3, double> m(region.normal);
    m *= 0.001;
    const Vertex<3, float> shift(m);
    const Vertex<3, float> a = region.edges[0].start + shift;
    const Vertex<3, float> b = region.edges[1].start + shift;
    const Vertex<3, float> c = region.edges[2].start + shift;
    Vertex<3, float> n = cross(c - b, a - b);
    n.normalize();
    plane = Plane(b, n);
    currentEntry = &entry;
    widget->composePolygons();
  }
  if (widget->isOpenGLWidget()) {
    if (auto* drawing = dynamic_cast<OpenGLDrawing*>(widget)) drawing->setInheritedColor(colors.getActive());
  }
  // Runs after composePolygons, so its changes reach the clipping and the children's walk but not
  // the corners already mapped.
  widget->applyToMetaState();

  if (rebuild) {
    currentEntry = &entry;
    clipPolygons(region, plane, widget);
    // The widget's own region is mapped, clipped like its polygons, stored on the widget and
    // becomes the region its children inherit.
    Region own = widget->getClipRegion();
    clipOwnRegion(region, plane, own);
    widget->clipRegion = own;
    clipRegions.getActive() = std::move(own);
  } else {
    // A clean widget hands its children the region stored at its last rebuild.
    clipRegions.getActive() = widget->getStoredClipRegion();
  }

  ++walkDepth;
  for (Widget* child : sortedChildren(widget, walkDepth, false)) widgetSubsystem(child, rebuild);
  --walkDepth;

  transforms.pop();
  colors.pop();
  clipRegions.pop();
  if (!checkMetaState()) failAssertion("widgetSubsystem", "checkMetaState()");
  markers.pop();
  standardPrinter.indent(-1);
  // Cleared last, after the children were walked with the rebuild forced.
  entry.dirty = false;
}

void Compositor_t::clipPolygons(const Region& region, const Plane& plane, Widget* widget) {
  std::vector<Polygon<ClipVertex>>& polygons = currentEntry->polygons;
  // With more than three polygons the outline decides first: if clipping leaves it unchanged every
  // polygon stays, if it vanishes all are removed; a partial cut falls through to clipping each
  // polygon.
  if (polygons.size() > 3) {
    // Most widgets lie wholly inside or wholly outside their region: test the outline once.
    Region shape = widget->getShape();
    mapRegion(shape, transforms.getActive());
    Region clipped;
    if (!clipToRegion(region, shape, clipped)) clipped.clear();
    if (clipped.edges.size() > 2) clip(plane, clipped, clipped);
    if (clipped == shape) return;
    if (clipped.edges.empty()) {
      polygons.clear();
      return;
    }
  }
  for (auto& polygon : polygons) {
    Polygon<ClipVertex> clipped;
    // Each polygon is cut to the region, then to the plane when three or more edges remain; a
    // failed cut leaves it empty.
    if (!clipToRegion(region, polygon, clipped)) clipped.clear();
    if (clipped.edges.size() > 2) clip(plane, clipped, clipped);
    polygon = std::move(clipped);
  }
}

void Compositor_t::clipOwnRegion(const Region& region, const Plane& plane, Region& own) {
  mapRegion(own, transforms.getActive());
  Region clipped;
  if (!clipToRegion(region, own, clipped)) clipped.clear();
  clip(plane, clipped, clipped);
  own = std::move(clipped);
}

void Compositor_t::clearPolygons(Widget* widget) {
  if (!widget->isWidget()) return;
  widgetEntries[widget].polygons.clear();
  for (Entity* child : widget->children)
    if (child->isWidget()) clearPolygons(static_cast<Widget*>(child));
}

int32_t Compositor_t::vertexCount(Widget* widget) {
  int32_t count = 0;
  for (const auto& polygon : widgetEntries[widget].polygons) {
    const int32_t n = static_cast<int32_t>(polygon.edges.size());
    // Triangles come from a fan: n corners give n - 2, so a pentagon counts 9 vertices.
    if (n >= 3) count += 3 * (n - 2);
  }
  for (Entity* child : widget->children)
    if (child->isWidget()) count += vertexCount(static_cast<Widget*>(child));
  return count;
}

void Compositor_t::flattenPolyTree(Widget* widget, int32_t& marker) {
  WidgetEntry& entry = widgetEntries[widget];
  // Invisible widgets and their subtrees add nothing and keep their old draw index.
  if (!entry.visible) return;
  widget->drawIndex = nextDrawIndex++;
  entry.firstVertex = marker;
  entry.vertexCount = 0;
  auto write = [&](const ClipVertex& v) {
    float* p = vertexArray->accV(marker);
    p[0] = v.position[0];
    p[1] = v.position[1];
    p[2] = v.position[2];
    float* c = vertexArray->accC(marker);
    for (int i = 0; i < 4; ++i) c[i] = v.colour[i];
    float* t = vertexArray->accT(0, marker);
    t[0] = v.texCoord[0];
    t[1] = v.texCoord[1];
    ++marker;
  };
  for (const auto& polygon : entry.polygons) {
    const int32_t n = static_cast<int32_t>(polygon.edges.size());
    if (n < 3) continue;
    entry.vertexCount += 3 * (n - 2);
    // Fan triangles: corner 0 with each edge from corner 1 to corner n - 1.
    for (int32_t i = 1; i <= n - 2; ++i) {
      write(polygon.edges[0].start);
      write(polygon.edges[i].start);
      write(polygon.edges[i].end);
    }
  }
  if (marker - entry.firstVertex != entry.vertexCount) {
    errorPrinter.newLine() << "?";
    failAssertion("flattenPolyTree", "0");
  }

  // Equal keys keep their child-list order here.
  bool recorded = false;
  ++walkDepth;
  for (Widget* child : sortedChildren(widget, walkDepth, true)) {
    // An OpenGL widget's own drawing is recorded at the vertex position before its first child
    // with a draw priority above its custom draw priority, or after all children when there is
    // none.
    if (widget->isOpenGLWidget() && !recorded && child->getDrawPriority() > widget->getCustomDrawPriority()) {
      glRanges.push_back(GLRange{widget, marker});
      recorded = true;
    }
    flattenPolyTree(child, marker);
  }
  --walkDepth;
  if (widget->isOpenGLWidget() && !recorded) glRanges.push_back(GLRange{widget, marker});
}

void Compositor_t::removeWidget(Widget* widget) {
  removed.insert(widget);
  dirty.erase(widget);
  widgetEntries.erase(widget);
  // A dead widget must not be marked again when the extra atlas moves.
  extraTextureUsers.erase(widget);
  // Only the first recorded range for the widget is removed.
  for (auto it = glRanges.begin(); it != glRanges.end(); ++it) {
    if (it->widget == widget) {
      glRanges.erase(it);
      break;
    }
  }
}

void Compositor_t::draw() {
  fetchResources();
  // The shader samples units 0, 1 and 2, which take the widget, extra and glyph atlases below.
  const bool useShader = !conflux->noShaders && guiShader != nullptr;
  if (useShader) {
    guiShader->bind();
    guiShader->setUniform("tex0", 0);
    guiShader->setUniform("tex1", 1);
    guiShader->setUniform("tex2", 2);
    guiShader->setUniform("useBounds", 0);
    conflux->pushShader(guiShader);
  }
  glLoadIdentity();
  windowingSystem->camera->applyViewTransform();
  // The y axis is flipped and depth testing is off, so later vertices are drawn over earlier ones.
  glScalef(1, -1, 1);
  glDisable(GL_DEPTH_TEST);
  if (glyphTextureBlock != nullptr) glyphTextureBlock->bindToUnit2();
  if (extraTextureBlock != nullptr) extraTextureBlock->bindToUnit1();
  if (widgetTextureBlock != nullptr) widgetTextureBlock->bindToUnit0();

  int32_t start = 0;
  // Draws the vertices up to each range's marker, then that widget's custom content: markers 30
  // and 90 with 120 vertices draw 0 to 30, the first custom draw, 30 to 90, the second, then 90 to
  // 120.
  for (size_t i = 0; i < glRanges.size(); ++i) {
    const GLRange range = glRanges[i];
    if (range.firstVertex - start > 0) vertexArray->draw(GL_TRIANGLES, start, range.firstVertex - start);
    range.widget->customDraw();
    start = range.firstVertex;
  }
  if (vertexArray->activeSize - start > 0)
    vertexArray->draw(GL_TRIANGLES, start, vertexArray->activeSize - start);

  if (useShader) {
    conflux->popShader();
    OrvelShaderProgram::unbind();
  }
}

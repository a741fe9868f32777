// The retained-mode renderer of the GUI. Widgets marked changed emit their polygons into it; it
// clips them against their ancestors' regions, orders the tree by draw priority, triangulates
// everything into one vertex array and draws it with one shader and three texture atlases, with
// self-drawing widgets drawn between the array's ranges.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Principis.h"
#include "geometry/OrvelGeometry.h"
#include "geometry/OrvelTransformation.h"
#include "geometry/Vertex.h"

class LLVertexArray;
class OrvelShaderProgram;
class Texture;
class TextureBlock;
class Widget;

// A stack whose operations all require at least one element: the compositor's metastates.
template <typename T>
class MetaStack {
 public:
  void push() {
    check("push");
    objects.push_back(objects.back());
  }
  void push(const T& value) { objects.push_back(value); }
  void pop() {
    check("pop");
    objects.pop_back();
  }
  T& getActive() {
    check("getActive");
    return objects.back();
  }
  // n places below the top; the bottom element when n reaches the size.
  T& getNPrevious(size_t n) {
    check("getNPrevious");
    return n >= objects.size() ? objects.front() : objects[objects.size() - 1 - n];
  }
  T& front() {
    check("front");
    return objects.front();
  }
  size_t size() const { return objects.size(); }
  void clear() { objects.clear(); }

  std::vector<T> objects;

 private:
  void check(const char* operation) const {
    if (!objects.empty()) return;
    std::fflush(stdout);
    std::fprintf(stderr, "OrvelGUI/Compositor: %s: Assertion `!objects.empty()' failed.\n", operation);
    std::abort();
  }
};

// The stack sizes before a widget pushed its metastates.
struct MetaMarker {
  int32_t transforms = 0;
  int32_t colors = 0;
  int32_t regions = 0;
};

// The compositor's record of one widget.
struct WidgetEntry {
  // The widget's own polygons, in screen space, already clipped.
  std::vector<Polygon<ClipVertex>> polygons;
  int32_t firstVertex = -1;
  int32_t vertexCount = -1;
  bool dirty = true;
  bool visible = true;
};

// A self-drawing widget and the vertex index at which its drawing runs.
struct GLRange {
  Widget* widget;
  int32_t firstVertex;
};

class Compositor_t : public Principis {
 public:
  typedef Polygon<Vertex<3, float>> Region;

  std::vector<ClipVertex> vertexBuffer;
  Vertex<4, float> currentColor{1.0f, 1.0f, 1.0f, 1.0f};
  Vertex<2, float> currentTexCoord{0.0f, 0.0f};
  int32_t builderCount = 0;
  std::unordered_map<Widget*, WidgetEntry> widgetEntries;
  WidgetEntry* currentEntry = nullptr;
  std::vector<GLRange> glRanges;
  MetaStack<OrvelTransformation> transforms;
  Texture* currentTexture = nullptr;
  MetaStack<Vertex<4, float>> colors;
  MetaStack<Region> clipRegions;
  MetaStack<MetaMarker> markers;
  LLVertexArray* vertexArray = nullptr;
  std::set<Widget*> dirty;
  std::set<Widget*> removed;
  bool fullUpdate = false;
  std::unordered_set<Widget*> extraTextureUsers;
  int32_t nextDrawIndex = 0;
  std::set<Texture*> widgetAtlasTextures;

  // Set once the first composite has run: every later one is partial.
  static bool fullUpdateRequested;
  static int32_t subsystemCount;

  // The atlases on units 0 (widget textures), 1 (textures met at run time) and 2 (the default
  // typeface's glyphs), and the GUI's program. Fetched from the resource library when it has
  // them; any may stay null (a test without a library, or -noShaders for the program).
  TextureBlock* widgetTextureBlock = nullptr;
  TextureBlock* extraTextureBlock = nullptr;
  TextureBlock* glyphTextureBlock = nullptr;
  OrvelShaderProgram* guiShader = nullptr;

  // Makes itself the global compositor.
  Compositor_t();
  ~Compositor_t() override;
  Compositor_t(const Compositor_t&) = delete;
  Compositor_t& operator=(const Compositor_t&) = delete;

  TextureBlock* getWidgetTextureBlock();
  TextureBlock* getExtraTextureBlock();
  TextureBlock* getGlyphTextureBlock();
  // Reads the atlases and the program from the resource library, keeping any already set.
  void fetchResources();

  // Queues a registered widget for the next composite.
  void markDirty(Widget* widget);
  // The polygon builder; addVertex maps the point through the active transformation.
  void addVertex(const Vertex<3, float>& point);
  void endPolygon();
  bool checkMetaState();

  virtual void removeWidget(Widget* widget);
  // Rebuilds what changed since the last call; a call with nothing changed does nothing.
  virtual void composite();
  virtual bool rebuildTextureSet(const std::set<Texture*>& wanted, bool pruneExtra);
  virtual void collect(Widget* widget, std::set<Texture*>& textures, bool recursive);
  virtual void widgetSubsystem(Widget* widget, bool force);
  virtual void clipPolygons(const Region& region, const Plane& plane, Widget* widget);
  virtual void clipOwnRegion(const Region& region, const Plane& plane, Region& own);
  virtual void clearPolygons(Widget* widget);
  virtual void flattenPolyTree(Widget* widget, int32_t& marker);
  virtual int32_t vertexCount(Widget* widget);
  virtual void draw();

  // Widget a before b: lower draw priority, then lower z.
  static bool zOrderLess(Widget* a, Widget* b);

 private:
  void resetMetaState();
  void mapTexCoords(Polygon<ClipVertex>& polygon);
  std::vector<Widget*> topLevelWidgets();
  // The child widgets in z-order, in a list of the walk's depth.
  std::vector<Widget*>& sortedChildren(Widget* widget, size_t depth, bool stable);
  // A deque, so that a deeper level added during the walk leaves the lists in use where they are.
  std::deque<std::vector<Widget*>> childLists;
  size_t walkDepth = 0;
};

// The one compositor; created by the windowing system.
extern Compositor_t* compositor;

// The base of every element of the retained-mode GUI: windows, buttons, text, the game's own view.
// A widget is an entity with a geometry, colours, textures, flags and named animations; it signals
// every change so that its cached matrices and the compositor's copy of its polygons follow.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/OrvelBimap.h"
#include "core/UseCounter.h"
#include "geometry/OrvelGeometry.h"
#include "geometry/OrvelTransformation.h"
#include "geometry/Vertex.h"
#include "gui/Entity.h"

class Texture;
class AnimationBase;

enum ProportionalFlags : int32_t {
  ProportionalX = 1,
  ProportionalY = 2,
  ProportionalZ = 4,
  ProportionalWidth = 8,
  ProportionalHeight = 16,
  ProportionalDepth = 32,
  // The usual sets: follow the parent's position, its size, or both.
  ProportionalPosition = ProportionalX | ProportionalY | ProportionalZ,
  ProportionalSize = ProportionalWidth | ProportionalHeight | ProportionalDepth,
  ProportionalAll = ProportionalPosition | ProportionalSize,
};

enum Orientation : int32_t {
  TopLeft = 0,
  TopRight = 1,
  BottomLeft = 2,
  BottomRight = 3,
  Center = 4,
};

enum LayoutOrientation : int32_t {
  Horizontal = 0,
  Vertical = 1,
};

enum WindowState : uint64_t {
  Minimized = 1,
  Maximized = 2,
};

enum DrawingFlag : uint64_t {
  ParentColorIndependent = 0x1,
  ColorIndependent = 0x2,
  ParentPositionIndependent = 0x4,
  SubPositionIndependent = 0x8,
  PositionIndependent = 0x10,
  ParentClippingIndependent = 0x20,
  ClippingIndependent = 0x40,
  ParentAlphaIndependent = 0x80,
  AlphaIndependent = 0x100,
  Segmented = 0x200,
  DoesNotDraw = 0x400,
  DoesNotClip = 0x800,
  DoubleSegmented = 0x1000,
  FlipHorizontal = 0x2000,
  FlipVertical = 0x4000,
  SelfClippingIndependent = 0x8000,
  NoBackground = 0x10000,
  ExternalBottomBorder = 0x20000,
  ExternalTopBorder = 0x40000,
  ExternalRightBorder = 0x80000,
  ExternalLeftBorder = 0x100000,
  ExternalBorder = 0x1E0000,
  RepeatingTextureHorizontal = 0x200000,
  RepeatingTextureVertical = 0x400000,
  RepeatingTexture = 0x600000,
};

enum UsageFlag : uint64_t {
  Draggable = 1,
  CloseOnEscape = 2,
  HideOnEscape = 4,
};

// The option word of drawBackground.
enum BackgroundOptions : int32_t {
  BackgroundVertical = 0x1,
  RotateForward = 0x2,
  RotateBackward = 0x4,
  FlipV = 0x8,
  FlipU = 0x10,
  ApplyColor = 0x20,
  ApplyNormal = 0x40,
  ThreePiece = 0x80,
  NinePiece = 0x100,
  RepeatU = 0x200,
  RepeatV = 0x400,
};

// Texture coordinates of a quad's corners: c[0] at (x, y) (the top left, as GUI y grows
// downwards), c[1] at (x + w, y), c[2] at (x + w, y + h), c[3] at (x, y + h).
struct TexCoordQuad {
  Vertex<2, float> c[4];

  TexCoordQuad() { reset(); }
  TexCoordQuad(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3);

  // The texture's v = 1 row along the top edge: (0, 1), (1, 1), (1, 0), (0, 0).
  void reset();
  // Each corner takes the next corner's pair.
  void rotateForward();
  void rotateBackward();
  void applyOptions(int32_t options);
  void flipV();
  void flipU();
  // Swap v: c0 <-> c3, c1 <-> c2 (top-bottom mirror).
  void mirrorV();
  // Swap u: c0 <-> c1, c3 <-> c2 (left-right mirror).
  void mirrorU();
  void transpose();
  void scale(float factor);
  void scaleU(float factor);
  void scaleV(float factor);
  void offsetU(float value);
  void offsetV(float value);
  void setU(float value);
  void setV(float value);
};

// Minimum corner and extent of an axis-aligned box.
struct WidgetBounds {
  Vertex<3, float> minimum;
  Vertex<3, float> extent;
};

typedef Polygon<Vertex<3, float>> RegionPolygon;

class Widget : public Entity, public UseCounter<Widget> {
 public:
  Vertex<4, float> personalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Vertex<4, float> familyColor{1.0f, 1.0f, 1.0f, 1.0f};
  bool showing = true;
  OrvelTransformation positionMatrix;
  OrvelTransformation subPositionMatrix;
  OrvelTransformation rotationMatrix;
  OrvelTransformation subRotationMatrix;
  bool positionDirty = false;
  bool subPositionDirty = false;
  bool rotationDirty = false;
  bool subRotationDirty = false;
  // The complete transformation under which the widget's own polygons were last emitted.
  OrvelTransformation globalTransform;
  // A negative component means the parent's extent plus this value.
  Vertex<3, float> dimensions{1.0f, 1.0f, 1.0f};
  // A proportional component is a fraction of the parent's extent.
  Vertex<3, float> position{0.0f, 0.0f, 0.0f};
  // Moves the children (scrolling).
  Vertex<3, float> subPosition{0.0f, 0.0f, 0.0f};
  // Degrees about x, y, z.
  Vertex<3, float> rotations{0.0f, 0.0f, 0.0f};
  Vertex<3, float> subRotations{0.0f, 0.0f, 0.0f};
  int32_t proportionalFlags = 0;
  Texture* texture = nullptr;
  Texture* altTexture = nullptr;
  Texture* mouseOverCursor = nullptr;
  int32_t orientationFromParent = TopLeft;
  int32_t orientationFromPersonal = TopLeft;
  // The screen-space region that clipped the children at the last composition.
  RegionPolygon clipRegion;
  // The widget's place in the draw order at the last composition; later is drawn on top.
  int32_t drawIndex = 0;
  uint64_t drawingFlags = 0;
  uint64_t usageFlags = 0;
  uint64_t windowState = 0;
  int32_t layoutOrientation = Horizontal;
  float cornerSize = 0.5f;
  // Lower draws first among siblings.
  int32_t drawPriority = 10;
  // Keyed by the identity of the name constant; the animations are not owned.
  std::map<const char*, AnimationBase*> animations;
  // Children a composite widget made for itself (its strip, arrows, bars, fold animations): the
  // composite keeps pointers to them, so commands may not destroy them. A part that dies leaves
  // the list.
  std::vector<Entity*> ownParts;

  // The fixed names of the named animations.
  static const char* const scrollingAnimationName;
  static const char* const windowClosingAnimationName;
  static const char* const windowMinimizingAnimationName;
  static const char* const windowMaximizingAnimationName;

  // Registers with the windowing system (which must exist) and queues the widget for the next
  // composite.
  explicit Widget(Widget* parent);
  ~Widget() override;

  bool command(const std::string& name, const std::vector<std::string>& arguments,
               std::string& result) override;
  // Entity's dying, then leaves the windowing system and the compositor.
  void die() override;
  // Marks a child as one of the widget's own parts (see ownParts).
  void addOwnPart(Entity* part);
  void forgetOwnPart(Entity* part);
  bool isOwnPart(const Entity* child) const;
  // Whether the widget is a part of its parent, which commands must leave alone.
  bool isPartOfParent() const;
  // The "destroyAllChildren" command: every child that is not an own part dies. A composite
  // whose added children live under one of its parts, or are listed elsewhere, overrides this;
  // one that cannot give its children up answers false after printing why.
  virtual bool destroyAddedChildren();
  // Prints that the widget keeps what (its entries, its tabs...) and answers false.
  bool refuseToDestroyChildren(const char* what);
  // Queues the widget for the next composite while it is showing.
  void markChanged() override;
  bool keyPressed(InputEvent& event) override;
  bool mouseDragged(InputEvent& event) override;
  bool mouseEntered(InputEvent& event) override;
  bool mouseExited(InputEvent& event) override;
  bool isWidget() override;

  // Drawing (WidgetDrawing.cpp).
  virtual void composePolygons();
  virtual void drawBorders();
  virtual void drawOverlay();
  // Multiplies the compositor's active colour by the family colour and its transformation by the
  // local transformation.
  virtual void applyToMetaState();
  virtual void applySubTransforms(Widget* child);
  virtual OrvelTransformation getLocalTransform();
  // The same product as plain row-major floats, without inverse.
  virtual void getLocalMatrix(float out[16]);
  virtual const OrvelTransformation& getPositionMatrix();
  virtual const OrvelTransformation& getRotationMatrix();
  virtual const OrvelTransformation& getSubPositionMatrix();
  virtual const OrvelTransformation& getSubRotationMatrix();
  // Exchanges the two textures and marks the widget; emits nothing.
  virtual void swapTextures();
  virtual void hide(bool animate);
  virtual void show(bool animate);
  virtual void updateTransforms();
  virtual void windowClose();
  virtual void windowMinimize();
  virtual void windowMaximize();
  // The OpenGL drawing of self-drawing widgets, between the compositor's ranges.
  virtual void customDraw();

  // The polygon builder: these work on the compositor's state while it rebuilds the widget.
  virtual void beginPolygon();
  virtual void polyTexCoord(float u, float v);
  virtual void polyTexCoord(const Vertex<2, float>& uv);
  virtual void polyColor(float r, float g, float b, float a);
  virtual void polyColor(const Vertex<4, float>& color);
  virtual void polyNormal(float x, float y, float z);
  virtual void polyNormal(const Vertex<3, float>& normal);
  virtual void polyVertex(float x, float y, float z);
  virtual void polyVertex(const Vertex<3, float>& point);
  virtual void endPolygon();
  virtual void polyTexture(Texture* t);
  virtual void multiplyMetaState(const OrvelTransformation& t);
  virtual void multiplyMetaStateFast(const OrvelTransformation& t);
  virtual void pushMetaState();
  virtual void popMetaState();

  // Geometry setters: each stores and emits its signal only when the value changed (beyond 1e-5),
  // except where noted.
  virtual void setPosition(float x, float y, float z);
  virtual void setPosition(const Vertex<3, float>& p);
  virtual void setX(float x);
  virtual void setY(float y);
  virtual void setZ(float z);
  virtual void centerVertically();
  virtual void centerHorizontally();
  virtual void keepCenteredHorizontally();
  virtual void centerInZ();
  virtual void translate(float dx, float dy, float dz);
  virtual void translate(const Vertex<3, float>& d);
  virtual void translateLocal(float dx, float dy, float dz);
  virtual void translateLocal(const Vertex<3, float>& d);
  // Translation in global coordinates is not supported: it asserts.
  virtual void translateGlobal(float dx, float dy, float dz);
  virtual void translateGlobal(const Vertex<3, float>& d);
  virtual void setSubPosition(float x, float y, float z);
  virtual void setSubPosition(const Vertex<3, float>& p);
  virtual void setSubX(float x);
  virtual void setSubY(float y);
  virtual void setSubZ(float z);
  virtual void subTranslate(float dx, float dy, float dz);
  virtual void subTranslate(const Vertex<3, float>& d);
  // Stores and emits even when the angles are unchanged.
  virtual void setRotations(float x, float y, float z);
  virtual void setRotations(const Vertex<3, float>& r);
  virtual void setRotationX(float x);
  virtual void setRotationY(float y);
  virtual void setRotationZ(float z);
  // A negative component follows the parent's extent: the widget re-emits "dimensions changed"
  // whenever its parent (or, at the top, the GUI) is resized.
  virtual void setDimensions(float w, float h, float d);
  virtual void setDimensions(const Vertex<3, float>& d);
  virtual void setWidth(float w);
  virtual void setHeight(float h);
  virtual void setDepth(float d);
  virtual void makeProportional(int32_t flags);
  virtual void clearProportional();
  virtual void rotate(float dx, float dy, float dz);
  virtual void rotate(const Vertex<3, float>& d);
  // Composes a rotation about the axis onto the cached rotation matrix; the next rebuild from the
  // stored angles replaces it.
  virtual void setRotation(float degrees, float x, float y, float z);
  virtual void setPersonalColor(float r, float g, float b, float a);
  virtual void setPersonalColor(const Vertex<4, float>& c);
  virtual void setPersonalRed(float v);
  virtual void setPersonalGreen(float v);
  virtual void setPersonalBlue(float v);
  virtual void setPersonalAlpha(float v);
  virtual void setFamilyColor(float r, float g, float b, float a);
  virtual void setFamilyColor(const Vertex<4, float>& c);
  virtual void setFamilyRed(float v);
  virtual void setFamilyGreen(float v);
  virtual void setFamilyBlue(float v);
  virtual void setFamilyAlpha(float v);
  virtual void setTexture(Texture* t);
  virtual void setAltTexture(Texture* t);
  // Stores and emits even when unchanged.
  virtual void setDrawPriority(int32_t priority);
  virtual void orientFromParent(int32_t orientation);
  virtual void orientFromPersonal(int32_t orientation);
  // The flag words change silently: the look changes at the next rebuild of the widget.
  virtual void addWindowState(uint64_t bits);
  virtual void removeWindowState(uint64_t bits);
  virtual void addDrawingFlag(uint64_t bits);
  virtual void removeDrawingFlag(uint64_t bits);
  virtual bool hasDrawingFlag(uint64_t bits);
  virtual void addUsageFlag(uint64_t bits);
  virtual void removeUsageFlag(uint64_t bits);
  virtual bool hasUsageFlag(uint64_t bits);
  virtual void setMouseOverCursor(Texture* cursor);
  virtual void clearMouseOverCursor();

  virtual Widget* getParent();
  virtual Vertex<3, float> getStoredPosition();
  virtual Vertex<3, float> getPosition();
  virtual Vertex<3, float> getSubPosition();
  virtual float getScrollFraction(int32_t axis);
  // Effective position: proportional components scaled by the parent's extent.
  virtual float getX();
  virtual float getY();
  virtual float getZ();
  virtual float getStoredX();
  virtual float getStoredY();
  virtual float getStoredZ();
  // Changing the position through these emits nothing.
  virtual float& getStoredXRef();
  virtual float& getStoredYRef();
  virtual float& getStoredZRef();
  virtual float getSubX();
  virtual float getSubY();
  virtual float getSubZ();
  // The region that clips the children, in the widget's own coordinates.
  virtual RegionPolygon getClipRegion();
  // The screen-space region of the last composition.
  virtual RegionPolygon& getStoredClipRegion();
  virtual WidgetBounds getBoundsInParent();
  virtual WidgetBounds getContentBounds();
  // The widget's outline in its own coordinates.
  virtual RegionPolygon getShape();
  virtual WidgetBounds getInteriorBounds();
  virtual float getInteriorWidth();
  virtual float getInteriorHeight();
  virtual float getInteriorDepth();
  virtual float getInteriorX();
  virtual float getInteriorY();
  virtual float getInteriorZ();
  virtual const Vertex<3, float>& getDimensions();
  // Effective extent: proportional and parent-relative components resolved.
  virtual float getWidth();
  virtual float getHeight();
  virtual float getDepth();
  virtual float getStoredWidth();
  virtual float getStoredHeight();
  virtual float getStoredDepth();
  virtual const Vertex<4, float>& getPersonalColor();
  virtual float getPersonalRed();
  virtual float getPersonalGreen();
  virtual float getPersonalBlue();
  virtual float getPersonalAlpha();
  virtual const Vertex<4, float>& getFamilyColor();
  virtual float getFamilyRed();
  virtual float getFamilyGreen();
  virtual float getFamilyBlue();
  virtual float getFamilyAlpha();
  virtual Texture* const& getTexture();
  virtual Texture* const& getAltTexture();
  virtual int32_t getDrawPriority();
  // The widget and every ancestor are showing.
  virtual bool isVisible();
  virtual bool isWidgetElement();
  virtual bool hasNoChildren();
  // Adds the textures the widget draws with to the set.
  virtual void collectTextures(std::set<Texture*>& textures);
  virtual bool isOpenGLWidget();
  // Children with a higher draw priority are drawn after the custom drawing.
  virtual int32_t getCustomDrawPriority();
  virtual AnimationBase* addAnimation(const char* name, AnimationBase* animation);
  virtual bool hasAnimation(const char* name);
  virtual AnimationBase* getAnimation(const char* name);
  virtual bool removeAnimation(const char* name);
  virtual void scrollAnimated(float dx, float dy, float dz, float speed);
  virtual void scroll(float dx, float dy, float dz, float speed);
  virtual void stopScrolling();
  virtual void tabSelect(Entity* child, int32_t step);

  // Emits a background in the current draw colour and texture: plain, tiled, three-piece or
  // nine-piece, as the option word says.
  void drawBackground(int32_t options, float x, float y, float w, float h);
  void emitQuad(float x, float y, float w, float h, const TexCoordQuad& q);
  void emitQuad(float x, float y, float w, float h, float u, float v, float du, float dv);
  // Family x personal colour, multiplied by the inherited colour unless the flags say otherwise.
  Vertex<4, float> computeDrawColor();
  void takeFocus();

  // The flag-name tables, filled by the first widget constructed.
  static OrvelBimap<std::string, uint64_t> drawingFlagNames;
  static OrvelBimap<std::string, uint64_t> usageFlagNames;

 protected:
  // Emits a change signal with the id; the connections made at construction do the rest.
  void emitChange(const char* signal);
  // The parent's extent, or the GUI's at the top (depth 1).
  float parentWidth();
  float parentHeight();
  float parentDepth();
  // Connects the parent's (or the windowing system's) "dimensions changed" to a relay of the signal.
  void followParentResize(const char* signal);

 private:
  void flagPositionDirty() { positionDirty = true; }
  void flagRotationDirty() { rotationDirty = true; }
  void flagSubPositionDirty() { subPositionDirty = true; }
  void flagSubRotationDirty() { subRotationDirty = true; }
  void setDimensionComponent(int index, float value);
  void setPositionComponent(int index, float value);
  void setSubPositionComponent(int index, float value);
  void setRotationComponent(int index, float value);
  void setColorComponent(Vertex<4, float>& color, int index, float value, const char* signal);
  static void fillFlagNames();
};

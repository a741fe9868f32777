/*
 * The base widget keeps its geometry, colours, textures, draw priority, orientation values and
 * flag words. Each setter compares the new value, using floatEquals for floats, and emits a named
 * signal carrying the widget id only on a real change. The constructor connects those signals to
 * the widget's own dirty-flag handlers and to markChanged, which queues a redraw with the
 * compositor while the widget is showing. Widgets register with the windowing system on
 * construction and leave it in die. Own parts are tracked apart from other children and leave
 * their list through their "dying" signal.
 */
#include "gui/Widget.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/OrvelNumeric.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "gui/Compositor_t.h"
#include "gui/WindowingSystem_t.h"

const char* const Widget::scrollingAnimationName = "scrolling animation";
const char* const Widget::windowClosingAnimationName = "window closing animation";
const char* const Widget::windowMinimizingAnimationName = "window minimizing animation";
const char* const Widget::windowMaximizingAnimationName = "window maximizing animation";

// Filled once, by the first Widget constructed; both tables are empty before any widget exists.
OrvelBimap<std::string, uint64_t> Widget::drawingFlagNames;
OrvelBimap<std::string, uint64_t> Widget::usageFlagNames;

namespace {
bool flagNamesUnfilled = true;

// Every signal that changes what the widget looks like.
const char* const kChangeSignals[] = {
    "position changed",
    "rotation changed",
    "sub position changed",
    "sub rotation changed",
    "personal color changed",
    "family color changed",
    "dimensions changed",
    "texture changed",
    "alt texture changed",
    "orientation from parent changed",
    "orientation from personal changed",
    "draw priority changed",
};

// Compares n floats one by one with floatEquals. The setters use it to skip values that
// floatEquals deems equal to the stored ones.
bool vertexEquals(const float* a, const float* b, int n) {
  for (int i = 0; i < n; ++i)
    if (!floatEquals(a[i], b[i])) return false;
  return true;
}

// Lets translations by a zero vector return without a signal.
bool allZero(float dx, float dy, float dz) {
  return floatEquals(dx, 0.0f) && floatEquals(dy, 0.0f) && floatEquals(dz, 0.0f);
}
}  // namespace

void Widget::fillFlagNames() {
  const std::pair<const char*, uint64_t> drawing[] = {
      {"ParentColorIndependent", ParentColorIndependent},
      {"ColorIndependent", ColorIndependent},
      {"ParentPositionIndependent", ParentPositionIndependent},
      {"SubPositionIndependent", SubPositionIndependent},
      {"PositionIndependent", PositionIndependent},
      {"ParentClippingIndependent", ParentClippingIndependent},
      {"ClippingIndependent", ClippingIndependent},
      {"ParentAlphaIndependent", ParentAlphaIndependent},
      {"AlphaIndependent", AlphaIndependent},
      {"Segmented", Segmented},
      {"DoesNotDraw", DoesNotDraw},
      {"DoesNotClip", DoesNotClip},
      {"DoubleSegmented", DoubleSegmented},
      {"FlipHorizontal", FlipHorizontal},
      {"FlipVertical", FlipVertical},
      {"SelfClippingIndependent", SelfClippingIndependent},
      {"NoBackground", NoBackground},
      {"ExternalBottomBorder", ExternalBottomBorder},
      {"ExternalTopBorder", ExternalTopBorder},
      {"ExternalRightBorder", ExternalRightBorder},
      {"ExternalLeftBorder", ExternalLeftBorder},
      {"ExternalBorder", ExternalBorder},
      {"RepeatingTextureHorizontal", RepeatingTextureHorizontal},
      {"RepeatingTextureVertical", RepeatingTextureVertical},
      {"RepeatingTexture", RepeatingTexture},
  };
  // Each drawing flag is stored under its own identifier spelled as a string.
  for (const auto& entry : drawing) drawingFlagNames.insert(entry.first, entry.second);
  usageFlagNames.insert("Draggable", Draggable);
  usageFlagNames.insert("CloseOnEscape", CloseOnEscape);
  usageFlagNames.insert("HideOnEscape", HideOnEscape);
}

Widget::Widget(Widget* parentWidget) : Entity(parentWidget) {
  // The flag is cleared before filling, so fillFlagNames runs only for the first widget, before
  // anything else in the constructor.
  if (flagNamesUnfilled) {
    flagNamesUnfilled = false;
    fillFlagNames();
  }
  windowingSystem->registerWidget(this);
  SignalRegistry_t* registry = getSignalRegistry();
  // The four geometry signals each reach a dedicated dirty-flag handler, and through the list
  // below markChanged as well.
  registry->connect(this, "position changed", this, &Widget::flagPositionDirty);
  registry->connect(this, "rotation changed", this, &Widget::flagRotationDirty);
  registry->connect(this, "sub position changed", this, &Widget::flagSubPositionDirty);
  registry->connect(this, "sub rotation changed", this, &Widget::flagSubRotationDirty);
  for (const char* signal : kChangeSignals) registry->connect(this, signal, this, &Widget::markChanged);
  // A new widget is queued for composition whether or not it is showing, unlike later changes,
  // which go through markChanged.
  compositor->markDirty(this);
}

Widget::~Widget() {
  animations.clear();
  clipRegion.clear();
}

bool Widget::isWidget() { return true; }

void Widget::die() {
  // Entity::die runs before the widget leaves the windowing system; a null windowingSystem is
  // skipped.
  Entity::die();
  if (windowingSystem != nullptr) windowingSystem->unregisterWidget(this);
}

void Widget::addOwnPart(Entity* part) {
  // Null parts and parts already listed are ignored, so each part is listed and connected once.
  if (part == nullptr || isOwnPart(part)) return;
  ownParts.push_back(part);
  // The part's dying signal removes it from ownParts through forgetOwnPart.
  getSignalRegistry()->connect(part, "dying", this, &Widget::forgetOwnPart, part);
}

void Widget::forgetOwnPart(Entity* part) {
  ownParts.erase(std::remove(ownParts.begin(), ownParts.end(), part), ownParts.end());
}

bool Widget::isOwnPart(const Entity* child) const {
  return std::find(ownParts.begin(), ownParts.end(), child) != ownParts.end();
}

bool Widget::isPartOfParent() const {
  // True only when the parent is a widget that lists this one among its own parts.
  return parent != nullptr && parent->isWidget() && static_cast<const Widget*>(parent)->isOwnPart(this);
}

bool Widget::destroyAddedChildren() {
  // die detaches the child from the list, so walk a copy.
  const std::vector<Entity*> copy = children;
  for (Entity* child : copy)
    if (!isOwnPart(child)) child->die();
  return true;
}

// Prints which widget refused and what it keeps, then answers false.
bool Widget::refuseToDestroyChildren(const char* what) {
  errorPrinter.newLine() << "Command \"destroyAllChildren\" refused: widget " + std::to_string(id) +
                                " keeps its " + what + " for as long as it lives";
  return false;
}

void Widget::markChanged() {
  // Hidden widgets, and widgets with no compositor, queue nothing.
  if (showing && compositor != nullptr) compositor->markDirty(this);
}

void Widget::emitChange(const char* signal) {
  // Passes the widget id along with the signal; without a registry nothing is emitted.
  if (SignalRegistry_t* registry = getSignalRegistry()) registry->callSignal(this, signal, id);
}

void Widget::followParentResize(const char* signal) {
  // The source is the parent, or the windowing system for a widget without a parent. Its
  // dimensions changed signal is relayed to this widget as the given signal, with the widget id.
  Principis* source = parent != nullptr ? static_cast<Principis*>(parent) : windowingSystem;
  if (source == nullptr) return;
  // Storing relaySignal in a pointer of this exact type fixes the function form handed to connect.
  void (*relay)(Principis*, const char*, unsigned int) = relaySignal;
  getSignalRegistry()->connect(source, "dimensions changed", static_cast<Principis*>(this), relay, signal,
                               static_cast<unsigned int>(id));
}

// Position.

void Widget::setPosition(float x, float y, float z) {
  const float p[3] = {x, y, z};
  // A position equal per component, by floatEquals, emits nothing.
  if (vertexEquals(p, position.data(), 3)) return;
  position = Vertex<3, float>(x, y, z);
  emitChange("position changed");
}
void Widget::setPosition(const Vertex<3, float>& p) { setPosition(p[0], p[1], p[2]); }

void Widget::setPositionComponent(int index, float value) {
  // index must be 0, 1 or 2; it is not checked here.
  if (floatEquals(position[index], value)) return;
  position[index] = value;
  emitChange("position changed");
}
void Widget::setX(float x) { setPositionComponent(0, x); }
void Widget::setY(float y) { setPositionComponent(1, y); }
void Widget::setZ(float z) { setPositionComponent(2, z); }

// Both translate forms end in translateLocal.
void Widget::translate(float dx, float dy, float dz) { translateLocal(dx, dy, dz); }
void Widget::translate(const Vertex<3, float>& d) { translate(d[0], d[1], d[2]); }

void Widget::translateLocal(float dx, float dy, float dz) {
  // A zero move emits nothing.
  if (allZero(dx, dy, dz)) return;
  position += Vertex<3, float>(dx, dy, dz);
  emitChange("position changed");
}
void Widget::translateLocal(const Vertex<3, float>& d) { translateLocal(d[0], d[1], d[2]); }

void Widget::translateGlobal(float, float, float) {
  // Every call ends the process. stdout is flushed first so that earlier output appears before the
  // message on stderr.
  std::fflush(stdout);
  std::fprintf(stderr, "OrvelGUI/Widget: translateGlobal: Assertion `0' failed.\n");
  std::abort();
}
void Widget::translateGlobal(const Vertex<3, float>& d) { translateGlobal(d[0], d[1], d[2]); }

void Widget::setSubPosition(float x, float y, float z) {
  const float p[3] = {x, y, z};
  // Same pattern as the position setters, on the separate sub position with its own signal and
  // dirty handler.
  if (vertexEquals(p, subPosition.data(), 3)) return;
  subPosition = Vertex<3, float>(x, y, z);
  emitChange("sub position changed");
}
void Widget::setSubPosition(const Vertex<3, float>& p) { setSubPosition(p[0], p[1], p[2]); }

void Widget::setSubPositionComponent(int index, float value) {
  if (floatEquals(subPosition[index], value)) return;
  subPosition[index] = value;
  emitChange("sub position changed");
}
void Widget::setSubX(float x) { setSubPositionComponent(0, x); }
void Widget::setSubY(float y) { setSubPositionComponent(1, y); }
void Widget::setSubZ(float z) { setSubPositionComponent(2, z); }

void Widget::subTranslate(float dx, float dy, float dz) {
  if (allZero(dx, dy, dz)) return;
  subPosition += Vertex<3, float>(dx, dy, dz);
  emitChange("sub position changed");
}
void Widget::subTranslate(const Vertex<3, float>& d) { subTranslate(d[0], d[1], d[2]); }

// Rotation.

void Widget::setRotations(float x, float y, float z) {
  // Unlike the position setters there is no equality check: every call emits rotation changed.
  rotations = Vertex<3, float>(x, y, z);
  emitChange("rotation changed");
}
void Widget::setRotations(const Vertex<3, float>& r) { setRotations(r[0], r[1], r[2]); }

void Widget::setRotationComponent(int index, float value) {
  if (floatEquals(rotations[index], value)) return;
  rotations[index] = value;
  emitChange("rotation changed");
}
void Widget::setRotationX(float x) { setRotationComponent(0, x); }
void Widget::setRotationY(float y) { setRotationComponent(1, y); }
void Widget::setRotationZ(float z) { setRotationComponent(2, z); }

void Widget::rotate(float dx, float dy, float dz) {
  // Emits even for a zero rotation.
  rotations += Vertex<3, float>(dx, dy, dz);
  emitChange("rotation changed");
}
void Widget::rotate(const Vertex<3, float>& d) { rotate(d[0], d[1], d[2]); }

void Widget::setRotation(float degrees, float x, float y, float z) {
  // updateTransforms runs first so rotationMatrix is current before the extra rotation is applied
  // to it. The rotations vector is left unchanged.
  updateTransforms();
  rotationMatrix.rotate(false, degrees, x, y, z);
  emitChange("rotation changed");
}

// Dimensions.

void Widget::setDimensions(float w, float h, float d) {
  const float v[3] = {w, h, d};
  if (vertexEquals(v, dimensions.data(), 3)) return;
  dimensions = Vertex<3, float>(w, h, d);
  emitChange("dimensions changed");
  // Any negative component ties the widget to the dimensions changed signal of its parent, or of
  // the windowing system. For example, setDimensions(-1, 20, 0) stores the -1, emits, then
  // connects.
  if (w < 0 || h < 0 || d < 0) followParentResize("dimensions changed");
}
void Widget::setDimensions(const Vertex<3, float>& d) { setDimensions(d[0], d[1], d[2]); }

void Widget::setDimensionComponent(int index, float value) {
  if (floatEquals(dimensions[index], value)) return;
  dimensions[index] = value;
  emitChange("dimensions changed");
  // A negative component ties the widget to its source's resizing in the same way.
  if (value < 0) followParentResize("dimensions changed");
}
void Widget::setWidth(float w) { setDimensionComponent(0, w); }
void Widget::setHeight(float h) { setDimensionComponent(1, h); }
void Widget::setDepth(float d) { setDimensionComponent(2, d); }

void Widget::clearProportional() {
  // Only prints a message; nothing is changed.
  errorPrinter.newLine() << "For the moment...either make a part of the geometry proportional or don't, "
                            "switching will not work...properly";
}

// Colours.

void Widget::setPersonalColor(float r, float g, float b, float a) {
  const float c[4] = {r, g, b, a};
  if (vertexEquals(c, personalColor.data(), 4)) return;
  personalColor = Vertex<4, float>(r, g, b, a);
  emitChange("personal color changed");
}
void Widget::setPersonalColor(const Vertex<4, float>& c) { setPersonalColor(c[0], c[1], c[2], c[3]); }

void Widget::setColorComponent(Vertex<4, float>& color, int index, float value, const char* signal) {
  // Shared by the personal and family colour setters. The caller names the signal, so each colour
  // keeps its own.
  if (floatEquals(color[index], value)) return;
  color[index] = value;
  emitChange(signal);
}
void Widget::setPersonalRed(float v) { setColorComponent(personalColor, 0, v, "personal color changed"); }
void Widget::setPersonalGreen(float v) { setColorComponent(personalColor, 1, v, "personal color changed"); }
void Widget::setPersonalBlue(float v) { setColorComponent(personalColor, 2, v, "personal color changed"); }
void Widget::setPersonalAlpha(float v) { setColorComponent(personalColor, 3, v, "personal color changed"); }

void Widget::setFamilyColor(float r, float g, float b, float a) {
  const float c[4] = {r, g, b, a};
  if (vertexEquals(c, familyColor.data(), 4)) return;
  familyColor = Vertex<4, float>(r, g, b, a);
  emitChange("family color changed");
}
void Widget::setFamilyColor(const Vertex<4, float>& c) { setFamilyColor(c[0], c[1], c[2], c[3]); }
void Widget::setFamilyRed(float v) { setColorComponent(familyColor, 0, v, "family color changed"); }
void Widget::setFamilyGreen(float v) { setColorComponent(familyColor, 1, v, "family color changed"); }
void Widget::setFamilyBlue(float v) { setColorComponent(familyColor, 2, v, "family color changed"); }
void Widget::setFamilyAlpha(float v) { setColorComponent(familyColor, 3, v, "family color changed"); }

// Textures, priority, orientation, flags.

void Widget::setTexture(Texture* t) {
  // Compared by pointer: setting the same texture again emits nothing.
  if (t == texture) return;
  texture = t;
  emitChange("texture changed");
}

void Widget::setAltTexture(Texture* t) {
  if (t == altTexture) return;
  altTexture = t;
  emitChange("alt texture changed");
}

void Widget::swapTextures() {
  // Swaps the two textures and asks for a redraw directly, emitting neither texture signal.
  std::swap(texture, altTexture);
  markChanged();
}

void Widget::setDrawPriority(int32_t priority) {
  // Emits on every call, even when the priority is unchanged.
  drawPriority = priority;
  emitChange("draw priority changed");
}

void Widget::orientFromParent(int32_t orientation) {
  // Both orientation setters skip unchanged values.
  if (orientation == orientationFromParent) return;
  orientationFromParent = orientation;
  emitChange("orientation from parent changed");
}

void Widget::orientFromPersonal(int32_t orientation) {
  if (orientation == orientationFromPersonal) return;
  orientationFromPersonal = orientation;
  emitChange("orientation from personal changed");
}

// Window state and flag words change silently: no signal is emitted and no redraw is queued.
void Widget::addWindowState(uint64_t bits) { windowState |= bits; }
void Widget::removeWindowState(uint64_t bits) { windowState &= ~bits; }
void Widget::addDrawingFlag(uint64_t bits) { drawingFlags |= bits; }
void Widget::removeDrawingFlag(uint64_t bits) { drawingFlags &= ~bits; }
// True only when all the given bits are set: with only A set, hasDrawingFlag(A | B) is false.
bool Widget::hasDrawingFlag(uint64_t bits) { return (drawingFlags & bits) == bits; }
void Widget::addUsageFlag(uint64_t bits) { usageFlags |= bits; }
void Widget::removeUsageFlag(uint64_t bits) { usageFlags &= ~bits; }
bool Widget::hasUsageFlag(uint64_t bits) { return (usageFlags & bits) == bits; }
void Widget::setMouseOverCursor(Texture* cursor) { mouseOverCursor = cursor; }
void Widget::clearMouseOverCursor() { setMouseOverCursor(nullptr); }

// Getters.

Widget* Widget::getParent() {
  // Null when there is no parent, or when the parent is not a widget.
  return parent != nullptr && parent->isWidget() ? static_cast<Widget*>(parent) : nullptr;
}
Vertex<3, float> Widget::getStoredPosition() { return position; }
// Goes through getX, getY and getZ, while getStoredPosition reads the field itself.
Vertex<3, float> Widget::getPosition() { return Vertex<3, float>(getX(), getY(), getZ()); }
Vertex<3, float> Widget::getSubPosition() { return Vertex<3, float>(getSubX(), getSubY(), getSubZ()); }
float Widget::getStoredX() { return position[0]; }
float Widget::getStoredY() { return position[1]; }
float Widget::getStoredZ() { return position[2]; }
// Writes through these references change position with no equality check and no signal.
float& Widget::getStoredXRef() { return position[0]; }
float& Widget::getStoredYRef() { return position[1]; }
float& Widget::getStoredZRef() { return position[2]; }
float Widget::getSubX() { return subPosition[0]; }
float Widget::getSubY() { return subPosition[1]; }
float Widget::getSubZ() { return subPosition[2]; }
RegionPolygon& Widget::getStoredClipRegion() { return clipRegion; }
WidgetBounds Widget::getInteriorBounds() {
  WidgetBounds b;
  // Built from the interior getters, which by default give the widget's own position and size.
  b.minimum = Vertex<3, float>(getInteriorX(), getInteriorY(), getInteriorZ());
  b.extent = Vertex<3, float>(getInteriorWidth(), getInteriorHeight(), getInteriorDepth());
  return b;
}
float Widget::getInteriorWidth() { return getWidth(); }
float Widget::getInteriorHeight() { return getHeight(); }
float Widget::getInteriorDepth() { return getDepth(); }
float Widget::getInteriorX() { return getX(); }
float Widget::getInteriorY() { return getY(); }
float Widget::getInteriorZ() { return getZ(); }
// Returned by reference, so it follows later setDimensions calls.
const Vertex<3, float>& Widget::getDimensions() { return dimensions; }
float Widget::getStoredWidth() { return dimensions[0]; }
float Widget::getStoredHeight() { return dimensions[1]; }
float Widget::getStoredDepth() { return dimensions[2]; }
const Vertex<4, float>& Widget::getPersonalColor() { return personalColor; }
float Widget::getPersonalRed() { return getPersonalColor()[0]; }
float Widget::getPersonalGreen() { return getPersonalColor()[1]; }
float Widget::getPersonalBlue() { return getPersonalColor()[2]; }
float Widget::getPersonalAlpha() { return getPersonalColor()[3]; }
const Vertex<4, float>& Widget::getFamilyColor() { return familyColor; }
float Widget::getFamilyRed() { return getFamilyColor()[0]; }
float Widget::getFamilyGreen() { return getFamilyColor()[1]; }
float Widget::getFamilyBlue() { return getFamilyColor()[2]; }
float Widget::getFamilyAlpha() { return getFamilyColor()[3]; }
// A reference to the field itself, so it follows later setTexture and swapTextures calls.
Texture* const& Widget::getTexture() { return texture; }
Texture* const& Widget::getAltTexture() { return altTexture; }
int32_t Widget::getDrawPriority() { return drawPriority; }
bool Widget::isWidgetElement() { return true; }
bool Widget::hasNoChildren() { return children.empty(); }

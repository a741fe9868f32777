/*
 * Routes input events to widgets, keeps the live widgets by pointer and by id, and views the GUI
 * plane through a camera whose eye reshape centres over it. handleEvent fires a signal for each
 * event and picks the widget under the pointer by casting a ray at every visible widget's clip
 * region. It then dispatches to the picked, pressed, dragged, hovered or focused entity. Those
 * targets are plain pointers that forgetEntity, unregisterWidget and destroyAllWidgets clear. draw
 * composes the widgets, then draws the cursor on top of the cursor stack.
 */
#include "gui/WindowingSystem_t.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <ctime>

#include "core/LuaInterface_t.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"
#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"
#include "gui/GuiResources.h"
#include "gui/ObserverCamera.h"
#include "gui/Platform.h"
#include "gui/Widget.h"

// Widgets without a parent widget read guiWidth and guiHeight through this pointer.
WindowingSystem_t* windowingSystem = nullptr;
// Shared by every instance, so only the program's first draw reports its time.
bool WindowingSystem_t::firstDraw = true;

namespace {
// Taken during static initialisation, so the first-draw report measures processor time from
// program start.
const std::clock_t startTicks = std::clock();

// Clears the active event when routing ends, restoring the event of an outer routing.
class ActiveEventScope {
 public:
  // Saves the slot's current event before pointing it at the new one; nested scopes restore their
  // events in reverse order.
  ActiveEventScope(InputEvent*& slot, InputEvent& event) : slot(slot), previous(slot) { slot = &event; }
  ~ActiveEventScope() { slot = previous; }

 private:
  InputEvent*& slot;
  InputEvent* previous;
};

// Used to derive enter, exit and focus events that keep the originating event's coordinates.
InputEvent copyWithKind(const InputEvent& event, int32_t kind) {
  InputEvent copy = event;
  copy.kind = kind;
  return copy;
}
}  // namespace

WindowingSystem_t::WindowingSystem_t() {
  camera = new ObserverCamera();
  // The eye starts 49 units from the GUI plane; reshape later moves it in x and y to the middle of
  // the GUI area.
  camera->eye.value = Vertex<3, float>(0.0f, 0.0f, 49.0f);
  camera->angles.value = Vertex<2, float>(-180.0f, -180.0f);
  camera->velocity *= 0.5f;
  // Seen from above the GUI plane the turn is mirrored, so Left and Right trade their turns.
  for (uint32_t modifiers : {0u, 1u}) {
    camera->bindKey(1000, modifiers, 8);
    camera->bindKey(1001, modifiers, 7);
  }
  // The view looks down at the GUI plane from the start, not only after the camera's first update.
  camera->updateAxes();
  windowingSystem = this;
  new Compositor_t();
  // reshape comes after the camera setup because it unprojects through the camera's view matrix
  // and then moves its eye.
  reshape();
  // A Lua interface is created only when none exists yet, before this system registers its
  // functions in it.
  if (luaInterface == nullptr) new LuaInterface_t();
  registerLuaInterface();
}

WindowingSystem_t::~WindowingSystem_t() {
  // The global is cleared only while it still names this instance, so destroying an older instance
  // leaves a newer one in place.
  if (windowingSystem == this) windowingSystem = nullptr;
}

void WindowingSystem_t::registerWidget(Widget* widget) {
  widgets.insert(widget);
  // A second widget with the same id replaces the first in the id map.
  widgetsById[widget->id] = widget;
}

Widget* WindowingSystem_t::getWidget(uint32_t id) {
  auto found = widgetsById.find(id);
  return found == widgetsById.end() ? nullptr : found->second;
}

void WindowingSystem_t::unregisterWidget(Widget* widget) {
  widgets.erase(widget);
  auto byId = widgetsById.find(widget->id);
  // The id entry is erased only if it still names this widget, because registerWidget may have
  // given the id to a later widget.
  if (byId != widgetsById.end() && byId->second == widget) widgetsById.erase(byId);
  if (compositor != nullptr) compositor->removeWidget(widget);
  if (activeWidget == widget) activeWidget = nullptr;
  auto connections = luaConnections.find(widget);
  if (connections == luaConnections.end()) return;
  // Without a Lua state the registry references are not released, but the connections are still
  // forgotten.
  lua_State* state = luaInterface != nullptr ? luaInterface->getState() : nullptr;
  if (state != nullptr) {
    for (const LuaConnection& connection : connections->second) {
      luaL_unref(state, LUA_REGISTRYINDEX, connection.functionReference);
      for (int reference : connection.argumentReferences) luaL_unref(state, LUA_REGISTRYINDEX, reference);
    }
  }
  luaConnections.erase(connections);
}

void WindowingSystem_t::forgetEntity(Entity* entity) {
  // Clears every routing pointer that names the entity, so no later event is dispatched to it.
  if (mousedOverWidget != nullptr && static_cast<Entity*>(mousedOverWidget) == entity)
    mousedOverWidget = nullptr;
  if (dragTarget == entity) dragTarget = nullptr;
  if (focusedEntity == entity) focusedEntity = nullptr;
  if (pressTarget == entity) pressTarget = nullptr;
  if (activeWidget != nullptr && static_cast<Entity*>(activeWidget) == entity) activeWidget = nullptr;
}

void WindowingSystem_t::destroyAllWidgets() {
  standardPrinter.echoToConsole = false;
  // Deletes from a copy so the loop stays valid if a deletion changes the set, then empties the
  // maps and every routing pointer.
  const std::set<Widget*> all = widgets;
  for (Widget* w : all) delete w;
  widgets.clear();
  widgetsById.clear();
  luaConnections.clear();
  focusedEntity = dragTarget = pressTarget = nullptr;
  mousedOverWidget = activeWidget = nullptr;
}

void WindowingSystem_t::dispatchTo(Entity* entity, InputEvent& event) { entity->dispatchEvent(event, true); }

void WindowingSystem_t::handleEvent(InputEvent& event) {
  // activeEvent points at this event for the whole routing and gets its previous value back on
  // every return path.
  ActiveEventScope scope(activeEvent, event);
  SignalRegistry_t* registry = getSignalRegistry();
  // Any event other than text entry ends the dropping of text that a focus-changing key press
  // started.
  if (event.kind != TextEntry) droppingTextOfKeyPress = false;
  Entity* const focusBefore = focusedEntity;
  switch (event.kind) {
    case MousePress: {
      Widget* picked = pickWidget(event);
      registry->callSignal(this, "mouse pressed", event, picked);
      // Later releases and drags go to this widget even after the pointer leaves it.
      pressTarget = picked;
      dragTarget = picked;
      // focusFromClick sends the focus events to the nearest accepting ancestor or clears the
      // focus; the assignment after it then makes the picked widget the key target regardless.
      focusFromClick(picked, event);
      // A clicked widget gets the following keys even when it refuses focus.
      focusedEntity = picked;
      if (picked != nullptr) dispatchTo(picked, event);
      break;
    }
    case MouseRelease: {
      // A release goes to the widget of the last press, not to the widget under the pointer.
      Entity* target = pressTarget;
      registry->callSignal(this, "mouse released", event, target);
      if (pressTarget != nullptr) dispatchTo(pressTarget, event);
      break;
    }
    case MouseMove: {
      mouseX = static_cast<float>(event.x);
      mouseY = static_cast<float>(event.y);
      mouseDeltaX = static_cast<float>(event.deltaX);
      mouseDeltaY = static_cast<float>(event.deltaY);
      Widget* picked = pickWidget(event);
      registry->callSignal(this, "mouse moved", event, picked);
      // If the pointer stays on the same widget, that widget gets the move. On a new widget, the
      // old one gets MouseExit and the new one MouseEnter instead of the move. Over no widget,
      // only the exit is sent.
      if (picked != nullptr && picked == mousedOverWidget) {
        dispatchTo(picked, event);
      } else if (picked != nullptr) {
        if (mousedOverWidget != nullptr) {
          InputEvent exit = copyWithKind(event, MouseExit);
          dispatchTo(mousedOverWidget, exit);
        }
        InputEvent enter = copyWithKind(event, MouseEnter);
        dispatchTo(picked, enter);
      } else if (mousedOverWidget != nullptr) {
        InputEvent exit = copyWithKind(event, MouseExit);
        dispatchTo(mousedOverWidget, exit);
      }
      mousedOverWidget = picked;
      break;
    }
    case MouseDrag:
      mouseX = static_cast<float>(event.x);
      mouseY = static_cast<float>(event.y);
      mouseDeltaX = static_cast<float>(event.deltaX);
      mouseDeltaY = static_cast<float>(event.deltaY);
      registry->callSignal(this, "mouse dragged", InputEvent(event));
      if (dragTarget != nullptr) dispatchTo(dragTarget, event);
      break;
    case MouseDoubleClick: {
      Widget* picked = pickWidget(event);
      registry->callSignal(this, "mouse double clicked", event, picked);
      if (picked != nullptr) dispatchTo(picked, event);
      // An unhandled double click is tried again as a press on the same widget, and the caller's
      // event keeps the changed kind.
      if (!event.handled) {
        event.kind = MousePress;
        if (picked != nullptr) dispatchTo(picked, event);
      }
      break;
    }
    case KeyPress:
    case KeyRelease:
      registry->callSignal(this, event.kind == KeyPress ? "key pressed" : "key released", event);
      if (focusedEntity != nullptr) dispatchTo(focusedEntity, event);
      // Camera keys see the event after the focused entity, whether or not it was handled.
      if (cameraKeysOn) {
        if (event.kind == KeyPress)
          camera->keyPressed(event);
        else
          camera->keyReleased(event);
      }
      // After a key press that moved the focus, text entries are not given to the newly focused
      // entity until some other event arrives.
      droppingTextOfKeyPress = event.kind == KeyPress && focusedEntity != focusBefore;
      break;
    case TextEntry:
      if (focusedEntity != nullptr && !droppingTextOfKeyPress) dispatchTo(focusedEntity, event);
      break;
    case MouseScroll:
      registry->callSignal(this, "mouse scrolled", InputEvent(event));
      // Scrolling goes to the hovered widget, not to the focused one.
      if (mousedOverWidget != nullptr) dispatchTo(mousedOverWidget, event);
      break;
    default:
      break;
  }
}

void WindowingSystem_t::giveFocusTo(Entity* entity) {
  // FocusLost goes out before FocusGained, and focusedEntity changes only after both, so the
  // handlers still see the old focus.
  if (entity == focusedEntity) return;
  if (focusedEntity != nullptr) {
    InputEvent lost;
    lost.kind = FocusLost;
    dispatchTo(focusedEntity, lost);
  }
  if (entity != nullptr) {
    InputEvent gained;
    gained.kind = FocusGained;
    dispatchTo(entity, gained);
  }
  focusedEntity = entity;
}

void WindowingSystem_t::focusFromClick(Widget* widget, InputEvent& click) {
  // Walks from the clicked widget up its parents. IgnoreFocus stops the walk and leaves the focus
  // as it is. AcceptFocus takes the focus. Any other behaviour defers to the parent, so a button
  // with another behaviour inside an accepting panel gives the focus to the panel.
  for (Widget* w = widget; w != nullptr; w = w->getParent()) {
    if (w->focusBehavior == IgnoreFocus) return;
    if (w->focusBehavior != AcceptFocus) continue;
    if (static_cast<Entity*>(w) == focusedEntity) return;
    if (focusedEntity != nullptr) {
      InputEvent lost = copyWithKind(click, FocusLost);
      dispatchTo(focusedEntity, lost);
    }
    focusedEntity = w;
    InputEvent gained = copyWithKind(click, FocusGained);
    dispatchTo(w, gained);
    return;
  }
  // When no widget on the path accepts, or nothing was clicked, the focus is dropped.
  if (focusedEntity != nullptr) {
    InputEvent lost = copyWithKind(click, FocusLost);
    dispatchTo(focusedEntity, lost);
  }
  focusedEntity = nullptr;
}

void WindowingSystem_t::viewMatrix(double out[16]) { camera->viewMatrix(out); }

Widget* WindowingSystem_t::pickWidget(InputEvent& event) {
  const double mx = event.x;
  const double my = event.y;
  double modelView[16];
  viewMatrix(modelView);
  double nx, ny, nz, fx, fy, fz;
  // The ray runs between the pointer's window position unprojected at depth 0 and at depth 1; a
  // failed unprojection picks nothing.
  if (gluUnProject(mx, my, 0.0, modelView, conflux->projectionMatrix, conflux->viewport, &nx, &ny, &nz) !=
          GL_TRUE ||
      gluUnProject(mx, my, 1.0, modelView, conflux->projectionMatrix, conflux->viewport, &fx, &fy, &fz) !=
          GL_TRUE)
    return nullptr;
  // y is negated to turn the view's coordinates into GUI ones, matching the eye's negative y set
  // in reshape.
  Vertex<3, float> origin(static_cast<float>(nx), static_cast<float>(-ny), static_cast<float>(nz));
  Vertex<3, float> far(static_cast<float>(fx), static_cast<float>(-fy), static_cast<float>(fz));
  Vertex<3, float> direction = far - origin;
  direction.normalize();

  Widget* best = nullptr;
  uint32_t bestIndex = 0;
  Vertex<3, float> bestHit;
  for (Widget* w : widgets) {
    if (!w->isVisible()) continue;
    Vertex<3, float> hit;
    if (rayPolygonHit(w->getStoredClipRegion(), origin, direction, hit) != 1) continue;
    // Among hit widgets the highest drawIndex wins, and with equal indexes the later one in the
    // set's pointer order wins because of >=.
    if (static_cast<uint32_t>(w->drawIndex) >= bestIndex) {
      best = w;
      bestIndex = static_cast<uint32_t>(w->drawIndex);
      bestHit = hit;
    }
  }
  // hitPoint is left untouched when nothing is hit.
  if (best != nullptr) event.hitPoint = bestHit;
  return best;
}

int WindowingSystem_t::rayPolygonHit(const Polygon<Vertex<3, float>>& polygon, const Vertex<3, float>& origin,
                                     const Vertex<3, float>& direction, Vertex<3, float>& hit) {
  // Returns 1 with the hit point, 0 for no hit, and -1 when the ray is parallel to the plane and
  // lies in it; polygons of two edges or fewer never hit.
  if (polygon.edges.size() <= 2) return 0;
  const Vertex<3, float>& n = polygon.normal;
  const Vertex<3, float>& q = polygon.edges[0].start;
  const float den = direction.dot(n);
  const float num = n.dot(q) - n.dot(origin);
  if (std::fabs(den) >= 1e-5f) {
    // Example: origin (0,0,49), direction (0,0,-1) and a plane with normal (0,0,1) through z 0
    // give den -1, num -49, s 49 and the point (0,0,0).
    const float s = num / den;
    const Vertex<3, float> point = origin + direction * s;
    if (!pointInPolygon(polygon, point)) return 0;
    hit = point;
    return 1;
  }
  return std::fabs(num) < 1e-5f ? -1 : 0;
}

bool WindowingSystem_t::pointInPolygon(const Polygon<Vertex<3, float>>& polygon,
                                       const Vertex<3, float>& point) {
  // An empty polygon contains every point.
  if (polygon.edges.empty()) return true;
  int reference = 0;
  // Each edge spans a plane through the edge along the polygon's normal; the point must lie on the
  // same side of all of them as of the first edge, and distances under 1e-4 count as on the plane.
  for (size_t k = 0; k < polygon.edges.size(); ++k) {
    const Vertex<3, float>& a = polygon.edges[k].start;
    const Vertex<3, float>& b = polygon.edges[k].end;
    const Vertex<3, float> m = (b + polygon.normal) - b;
    Vertex<3, float> s = cross(a - b, m);
    s.normalize();
    const float d = -s.dot(b);
    const float dist = s.dot(point) + d;
    const int side = std::fabs(dist) < 1e-4f ? 0 : (dist > 0 ? 1 : -1);
    if (k == 0)
      reference = side;
    else if (side != 0 && side != reference)
      return false;
  }
  return true;
}

void WindowingSystem_t::reshape() {
  const double n = conflux->nearPlane;
  const double f = conflux->farPlane;
  const double d = camera->eye.value[2];
  // z is a window depth derived from the eye's distance and the near and far planes; unprojecting
  // both window corners at it gives the visible extent of the GUI plane.
  const double z = (1.0 / (d * (f + n) / (f - n)) - 1.0 / n) / (1.0 / f - 1.0 / n);
  double modelView[16];
  viewMatrix(modelView);
  double x0, y0, z0, x1, y1, z1;
  if (gluUnProject(0, 0, z, modelView, conflux->projectionMatrix, conflux->viewport, &x0, &y0, &z0) !=
          GL_TRUE ||
      gluUnProject(conflux->windowWidth, conflux->windowHeight, z, modelView, conflux->projectionMatrix,
                   conflux->viewport, &x1, &y1, &z1) != GL_TRUE)
    return;
  // Example: corners unprojected to x 0 and 40 and to y 0 and -30 give a 40 by 30 GUI and put the
  // eye at (20, -15).
  const float w = std::fabs(static_cast<float>(x1 - x0));
  const float h = std::fabs(static_cast<float>(y1 - y0));
  if (!std::isfinite(w) || !std::isfinite(h)) return;
  // The signal fires only on an actual change, so reshaping to the same size is silent.
  if (w != guiWidth || h != guiHeight) {
    guiWidth = w;
    guiHeight = h;
    getSignalRegistry()->callSignal(this, "dimensions changed", guiWidth, guiHeight);
  }
  camera->eye.value[0] = 0.5f * w;
  camera->eye.value[1] = -0.5f * h;
}

void WindowingSystem_t::draw() {
  // Only the program's first draw reports its time and reads the mouse position.
  if (firstDraw) {
    firstDraw = false;
    standardPrinter.newLine() << "!!Time to first draw : "
                              << static_cast<double>(std::clock() - startTicks) * 0.000001 << "!!";
    ::getMouseLocation(mouseX, mouseY);
  }
  compositor->draw();
  // The cursor is drawn after the widgets, so it lies over them; depth testing is left enabled
  // afterwards.
  if (customCursorOn && !cursorStack.empty()) drawCursor();
  glEnable(GL_DEPTH_TEST);
}

void WindowingSystem_t::drawCursor() {
  const CursorEntry top = cursorStack.back();
  OrvelShaderProgram* program = findGuiResources().guiShader;
  if (program == nullptr) program = compositor->guiShader;
  TextureBlock* widgetAtlas = compositor->getWidgetTextureBlock();
  TextureBlock* extraAtlas = compositor->getExtraTextureBlock();
  const char* problem = nullptr;
  if (top.texture == nullptr)
    problem = "The custom cursor has no texture; it is not drawn";
  else if (program == nullptr)
    problem = "There is no \"windowing system shader\" to draw the custom cursor with; it is not drawn";
  else if (widgetAtlas == nullptr && extraAtlas == nullptr)
    problem = "There is no atlas to draw the custom cursor from; it is not drawn";
  // Reported once for as long as the same problem lasts, not every frame.
  if (problem != reportedCursorProblem && problem != nullptr) errorPrinter.newLine() << problem;
  // Stores the literal's pointer; each problem is a distinct literal, so a new problem is reported
  // once and a clean frame resets the memory.
  reportedCursorProblem = problem;
  if (problem != nullptr) return;

  ::hideCursor();
  conflux->pushShader(program);
  program->bind();

  float mx = 0, my = 0;
  ::getMouseLocation(mx, my);
  const float W = conflux->windowWidth;
  const float H = conflux->windowHeight;
  const float gw = static_cast<float>(guiWidth);
  const float gh = static_cast<float>(guiHeight);
  // Mouse pixels are scaled to GUI units with y flipped. Example: W 1000 and guiWidth 40 make a
  // 25-pixel cursor 1 unit wide.
  const float x = mx / W * gw;
  const float y = (1 - my / H) * gh;
  const float w = top.size / W * gw;
  const float h = top.size / H * gh;

  TextureBlock* atlas = nullptr;
  // The texture comes from the atlas that has it. Otherwise it is added to the extra atlas, whose
  // rebuild marks every widget that uses that atlas dirty.
  if (widgetAtlas != nullptr && widgetAtlas->hasTexture(top.texture)) {
    atlas = widgetAtlas;
  } else if (extraAtlas != nullptr && extraAtlas->hasTexture(top.texture)) {
    atlas = extraAtlas;
  } else if (extraAtlas != nullptr) {
    extraAtlas->textures.push_back(top.texture);
    extraAtlas->build(true);
    for (Widget* user : compositor->extraTextureUsers) compositor->dirty.insert(user);
    atlas = extraAtlas;
  } else {
    atlas = widgetAtlas;
  }

  float hx = 0.5f, hy = 0.5f;
  // For a non-centred cursor hy is 0 and hx is the share of the width before the first
  // non-transparent pixel in one row of its texture. Example: columns 100 to 132 with the first
  // opaque pixel at 104 give hx = 4/32 = 0.125.
  if (!top.centered) {
    hy = 0;
    hx = 0;
    const Vertex<2, float> st0 = atlas->mapTexCoord(top.texture, 0.0f, 0.8f);
    const Vertex<2, float> st1 = atlas->mapTexCoord(top.texture, 1.0f, 0.8f);
    const int first = static_cast<int>(atlas->width * st0[0]);
    const int end = static_cast<int>(atlas->width * st1[0]);
    const int row = static_cast<int>(atlas->height * st1[1]) - 2;
    if (first <= end - 1 && atlas->hasData() && row >= 0 && row < atlas->height) {
      for (int c = std::max(first, 0); c < end && c < atlas->width; ++c) {
        if (atlas->pixel(c, row)[3] != 0) {
          hx = static_cast<float>(c - first) / static_cast<float>(end - first);
          break;
        }
      }
    }
  }
  const float offset = atlas == extraAtlas ? 100.0f : 0.0f;
  auto corner = [&](float u, float v, float px, float py) {
    const Vertex<2, float> t = atlas->mapTexCoord(top.texture, u, v);
    glTexCoord2f(t[0] + offset, t[1] + offset);
    glVertex3f(px, py, 0);
  };
  glBegin(GL_QUADS);
  glColor4f(1, 1, 1, 1);
  glNormal3f(0, 0, 1);
  corner(0, 1, x - hx * w, y - hy * h);
  corner(1, 1, x + (1 - hx) * w, y - hy * h);
  corner(1, 0, x + (1 - hx) * w, y + (1 - hy) * h);
  corner(0, 0, x - hx * w, y + (1 - hy) * h);
  glEnd();

  conflux->popShader();
  conflux->applyShader();
}

void WindowingSystem_t::setCursor() {
  customCursorOn = true;
  ::hideCursor();
  // The default arrow is pushed only when the stack is empty, so cursors pushed earlier stay on
  // top.
  if (cursorStack.empty())
    cursorStack.push_back(CursorEntry{findWidgetTexture("arrow cursor"), 25.0f, false});
}

void WindowingSystem_t::showCursor() {
  customCursorOn = false;
  ::showCursor();
}

void WindowingSystem_t::pushCursor(Texture* texture) {
  // Every pushed cursor is 25 pixels and not centred; drawing uses only the top one.
  cursorStack.push_back(CursorEntry{texture, 25.0f, false});
}

void WindowingSystem_t::popCursor() {
  // Popping an empty stack only prints an error and leaves the stack as it is.
  if (cursorStack.empty()) {
    errorPrinter.newLine() << "You cannot pop cursors off of an empty stack";
    return;
  }
  cursorStack.pop_back();
}

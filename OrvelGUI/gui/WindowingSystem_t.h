// The widget manager of the GUI: the registry of every live widget and the map from ids to
// widgets, the routing of input events to the picked, focused or pressed widget, the focus, the
// custom cursor stack, the size of the GUI in GUI units, and the frame's GUI drawing.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Principis.h"
#include "geometry/OrvelGeometry.h"
#include "geometry/Vertex.h"
#include "gui/InputEvent.h"

class Entity;
class ObserverCamera;
class Texture;
class Widget;

// One custom cursor.
struct CursorEntry {
  Texture* texture;
  // Edge of the drawn square in window pixels.
  float size;
  // The image's centre is the hot spot; otherwise the top edge's first opaque pixel is.
  bool centered;
};

// A Lua function connected to a widget's signal, with its bound arguments: registry references.
// The serial number names the connection alone: Lua reuses released reference numbers, so only
// the serial tells a live connection from a dead one that happened to hold the same reference.
struct LuaConnection {
  int functionReference = -2;
  std::vector<int> argumentReferences;
  uint64_t serial = 0;
};

class WindowingSystem_t : public Principis {
 public:
  Entity* focusedEntity = nullptr;
  Entity* dragTarget = nullptr;
  Widget* mousedOverWidget = nullptr;
  Entity* pressTarget = nullptr;
  // The widget that Lua commands without a widget id address.
  Widget* activeWidget = nullptr;
  std::set<Widget*> widgets;
  std::map<uint32_t, Widget*> widgetsById;
  std::map<Widget*, std::vector<LuaConnection>> luaConnections;
  // The serial number of the next Lua connection; never reused.
  uint64_t nextLuaConnectionSerial = 1;
  // Owned, kept for the whole run.
  ObserverCamera* camera = nullptr;
  // Whether key presses and releases also reach the camera; off, the GUI view moves only when
  // the window is reshaped.
  bool cameraKeysOn = false;
  double guiWidth = 1.0;
  double guiHeight = 1.0;
  bool customCursorOn = false;
  std::vector<CursorEntry> cursorStack;
  // Window pixels, y from the bottom edge.
  float mouseX = 0;
  float mouseY = 0;
  float mouseDeltaX = 0;
  float mouseDeltaY = 0;
  // The event being routed by handleEvent; null outside routing, so nothing can write into a
  // record that no longer exists.
  InputEvent* activeEvent = nullptr;
  // Set while the typed text that follows a key press belongs to a key whose handlers moved the
  // focus: the desktop delivers a keystroke as its key press and then its text, and the text of
  // the key that opened a window must not land in the field that window focuses. Any record
  // other than typed text ends the keystroke.
  bool droppingTextOfKeyPress = false;

  static bool firstDraw;

  // Creates the observer camera, makes itself the global windowing system, creates the
  // compositor, measures the GUI and brings up the Lua interface.
  WindowingSystem_t();
  ~WindowingSystem_t() override;
  WindowingSystem_t(const WindowingSystem_t&) = delete;
  WindowingSystem_t& operator=(const WindowingSystem_t&) = delete;

  virtual void registerLuaInterface();
  virtual void registerWidget(Widget* widget);
  // Clears every target pointer that names the entity; no focus event is sent.
  virtual void forgetEntity(Entity* entity);
  virtual void unregisterWidget(Widget* widget);
  // Deletes every registered widget; the windowing system is not used afterwards.
  virtual void destroyAllWidgets();
  virtual void handleEvent(InputEvent& event);
  // The visible widget whose stored clip region the mouse ray meets, the one drawn last winning;
  // the hit point goes into the event.
  virtual Widget* pickWidget(InputEvent& event);
  virtual void focusFromClick(Widget* widget, InputEvent& click);
  virtual void giveFocusTo(Entity* entity);
  virtual void draw();
  // Measures the GUI area the camera sees and emits "dimensions changed" when it changed.
  virtual void reshape();
  virtual Widget* getWidget(uint32_t id);
  virtual void setCursor();
  virtual void showCursor();
  virtual void pushCursor(Texture* texture);
  virtual void popCursor();

  // The target of every Lua connect: calls the Lua value with the extra arguments of the connect,
  // in the order they were given (the references are kept last argument first). Nothing runs
  // once the connection of that serial number is gone.
  void callLuaFunction(int functionReference, std::vector<int> argumentReferences, uint64_t serial);
  // Call the Lua function of that global name (or dotted path) with the value as its argument.
  void callLuaFunctionWithNumber(const std::string& name, double value);
  void callLuaFunctionWithText(const std::string& name, const std::string& text);

  // 1 with the hit point when the ray meets the polygon, 0 when it misses, -1 when it lies in
  // the polygon's plane.
  static int rayPolygonHit(const Polygon<Vertex<3, float>>& polygon, const Vertex<3, float>& origin,
                           const Vertex<3, float>& direction, Vertex<3, float>& hit);
  // For a point in the polygon's plane.
  static bool pointInPolygon(const Polygon<Vertex<3, float>>& polygon, const Vertex<3, float>& point);

 private:
  // Dispatches with unhandled events passed on to the parents.
  static void dispatchTo(Entity* entity, InputEvent& event);
  // Draws the top of the cursor stack; a cursor without texture or without a program is skipped
  // with one message.
  void drawCursor();
  // The camera's view, column-major.
  void viewMatrix(double out[16]);
  const char* reportedCursorProblem = nullptr;
};

// The one windowing system.
extern WindowingSystem_t* windowingSystem;

// A GUI without a window for the control widgets' tests: synthetic mouse and key events routed
// through the windowing system, frames of the application object, and a recorder of the local
// corners a widget emits while it draws its overlay.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "../gui/BehaviourTestSupport.h"
#include "../gui/GuiTestSupport.h"
#include "core/LuaInterface_t.h"
#include "widgets/WidgetLibraryMakers.h"

class ControlsFixture : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    registerWidgetLibraryMakers();
  }

  // Composes every widget, so that picking finds them where they are drawn.
  void compose() { compositor->composite(); }

  InputEvent press(float x, float y, int32_t button = LeftButton) {
    compose();
    InputEvent e = eventAt(MousePress, x, y);
    e.button = button;
    ws->handleEvent(e);
    return e;
  }
  InputEvent release(float x, float y) {
    InputEvent e = eventAt(MouseRelease, x, y);
    ws->handleEvent(e);
    return e;
  }
  InputEvent move(float x, float y) {
    compose();
    InputEvent e = eventAt(MouseMove, x, y);
    ws->handleEvent(e);
    return e;
  }
  // A drag to (x, y) by (dx, dy) window pixels.
  InputEvent drag(float x, float y, int32_t dx, int32_t dy) {
    compose();
    InputEvent e = eventAt(MouseDrag, x, y);
    e.deltaX = dx;
    e.deltaY = dy;
    ws->handleEvent(e);
    return e;
  }
  InputEvent doubleClick(float x, float y) {
    compose();
    InputEvent e = eventAt(MouseDoubleClick, x, y);
    e.button = LeftButton;
    ws->handleEvent(e);
    return e;
  }
  InputEvent wheel(int32_t dx, int32_t dy) {
    InputEvent e;
    e.kind = MouseScroll;
    e.deltaX = dx;
    e.deltaY = dy;
    ws->handleEvent(e);
    return e;
  }
  InputEvent key(int32_t code, uint64_t modifiers = 0) {
    InputEvent e = keyEvent(KeyPress, code);
    e.modifiers = modifiers;
    ws->handleEvent(e);
    return e;
  }
  void frames(int n) { runFrames(app, n); }

  // GUI units per window pixel.
  float unitsPerPixelX() const { return static_cast<float>(ws->guiWidth) / kWidth; }
  float unitsPerPixelY() const { return static_cast<float>(ws->guiHeight) / kHeight; }

  // Runs a script; the global of that name read back as a number or text.
  bool lua(const std::string& code) { return luaInterface->runString(code); }
  double luaNumber(const char* global) {
    lua_State* L = luaInterface->getState();
    lua_getglobal(L, global);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
  }
  Widget* luaWidget(const char* global) { return ws->getWidget(static_cast<uint32_t>(luaNumber(global))); }
};

// Records the corners (in the widget's own coordinates) of the quads emitted while `recording`.
template <typename W>
class OverlayRecorder : public W {
 public:
  using W::W;
  void drawOverlay() override {
    recording = true;
    corners.clear();
    W::drawOverlay();
    recording = false;
  }
  void polyVertex(float x, float y, float z) override {
    if (recording) corners.emplace_back(x, y, z);
    W::polyVertex(x, y, z);
  }
  bool recording = false;
  std::vector<Vertex<3, float>> corners;
};

// Receives signals with the usual (event, id) arguments or none, and counts them.
class Listener : public Principis {
 public:
  void heard() { ++count; }
  int count = 0;
};

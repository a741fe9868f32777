// A running GUI without a window: the application object with a window size, viewport and
// projection as its reshape leaves them, the windowing system with its compositor and camera, and
// helpers that turn GUI points into window pixels and build input events.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "core/SignalRegistry_t.h"
#include "geometry/LLVertexArray.h"
#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"
#include "gui/ObserverCamera.h"
#include "gui/Widget.h"
#include "gui/WindowingSystem_t.h"

using V3f = Vertex<3, float>;
using V4f = Vertex<4, float>;

// Fills the application object's window, viewport and projection the way its reshape does.
inline void setWindow(Conflux_t* app, int width, int height) {
  app->windowWidth = static_cast<float>(width);
  app->windowHeight = static_cast<float>(height);
  app->viewport[0] = 0;
  app->viewport[1] = 0;
  app->viewport[2] = width;
  app->viewport[3] = height;
  const double aspect = static_cast<double>(width) / height;
  const double f = 1.0 / std::tan(45.0 * 3.14159265358979 / 360.0);
  const double n = app->nearPlane;
  const double r = app->farPlane;
  double* m = app->projectionMatrix;
  for (int i = 0; i < 16; ++i) m[i] = 0;
  m[0] = f / aspect;
  m[5] = f;
  m[10] = (r + n) / (n - r);
  m[11] = -1;
  m[14] = 2 * r * n / (n - r);
}

class GuiFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  void SetUp() override {
    app = new Conflux_t();
    setWindow(app, kWidth, kHeight);
    ws = new WindowingSystem_t();
  }

  void TearDown() override {
    ws->destroyAllWidgets();
    for (Entity* e : std::set<Entity*>(app->pendingDeletions)) {
      ws->forgetEntity(e);
      delete e;
    }
    delete compositor;
    delete ws->camera;
    delete ws;
    delete app;
  }

  // Window pixels (y up from the bottom) of a GUI point (y down from the top).
  InputEvent eventAt(int32_t kind, float guiX, float guiY) {
    InputEvent e;
    e.kind = kind;
    e.x = static_cast<int32_t>(std::lround(guiX / ws->guiWidth * kWidth));
    e.y = static_cast<int32_t>(std::lround((1.0 - guiY / ws->guiHeight) * kHeight));
    return e;
  }

  InputEvent keyEvent(int32_t kind, int32_t key) {
    InputEvent e;
    e.kind = kind;
    e.keyCode = key;
    return e;
  }

  // The positions written into the vertex array, in order.
  std::vector<Vertex<3, float>> arrayPositions() {
    std::vector<Vertex<3, float>> out;
    LLVertexArray* array = compositor->vertexArray;
    for (int i = 0; i < array->activeSize; ++i) {
      const float* p = array->accV(i);
      out.emplace_back(p[0], p[1], p[2]);
    }
    return out;
  }

  Conflux_t* app = nullptr;
  WindowingSystem_t* ws = nullptr;
};

// Counts emissions of one signal of one sender.
class SignalCounter : public Principis {
 public:
  SignalCounter(Principis* sender, const char* signal) {
    getSignalRegistry()->connect(sender, signal, this, &SignalCounter::count);
  }
  void count() { ++emissions; }
  int emissions = 0;
};

// Fixture for tests that draw widgets with the real resource folder: the application, the
// resource library, the windowing system with the widget library's makers and the compositor's
// resources, on the 64-pixel square test context; render() reads the frame back.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "OrvelGUI/gui/GuiTestSupport.h"
#include "graphics/Library_t.h"
#include "support/GLTestContext.h"
#include "widgets/WidgetLibraryMakers.h"

class WidgetSceneGL : public GLTest {
 protected:
  // The test context's window is 64 pixels square.
  static constexpr int kSide = 64;

  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    app = new Conflux_t();
    app->initGL();
    app->reshape(kSide, kSide);
    library = new Library_t();
    library->init({"test", "-r", ORVEL_TEST_STAGED_RESOURCES});
    ws = new WindowingSystem_t();
    registerWidgetLibraryMakers();
    compositor->fetchResources();
  }
  void TearDown() override {
    destroyWidgets();
    delete library;
    library = nullptr;
    delete app;
    app = nullptr;
    GLTest::TearDown();
  }
  // Every top-level widget dies and takes its kept animations along; then the windowing system
  // and the compositor go. Safe to call twice.
  void destroyWidgets() {
    if (ws == nullptr) return;
    for (Widget* w : std::set<Widget*>(ws->widgets))
      if (w->parent == nullptr) w->die();
    for (Entity* e : std::set<Entity*>(app->pendingDeletions)) {
      ws->forgetEntity(e);
      delete e;
    }
    app->pendingDeletions.clear();
    ws->destroyAllWidgets();
    delete compositor;
    delete ws->camera;
    delete ws;
    ws = nullptr;
  }
  void render() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    compositor->composite();
    ws->draw();
    glFinish();
    pixels.assign(kSide * kSide * 4, 0);
    glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  // Calls use(p) with the RGBA of every pixel of the last frame whose centre lies in the GUI
  // rectangle.
  template <typename Use>
  void forEachPixelIn(float x, float y, float w, float h, const Use& use) const {
    for (int py = 0; py < kSide; ++py) {
      for (int px = 0; px < kSide; ++px) {
        const float gx = (px + 0.5f) / kSide * static_cast<float>(ws->guiWidth);
        const float gy = (1.0f - (py + 0.5f) / kSide) * static_cast<float>(ws->guiHeight);
        if (gx < x || gx > x + w || gy < y || gy > y + h) continue;
        use(&pixels[(py * kSide + px) * 4]);
      }
    }
  }

  Conflux_t* app = nullptr;
  Library_t* library = nullptr;
  WindowingSystem_t* ws = nullptr;
  std::vector<unsigned char> pixels;
};

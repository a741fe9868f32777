// Fixture for tests that draw widgets on the 64-pixel square test context: the application and
// the windowing system, with either the real resource folder (the resource library, the widget
// library's makers and the compositor's resources) or only the GUI shader, for tests that bring
// their own textures; render() reads the frame back.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "OrvelGUI/gui/GuiTestSupport.h"
#include "graphics/Library_t.h"
#include "graphics/OrvelShaderProgram.h"
#include "support/GLTestContext.h"
#include "widgets/WidgetLibraryMakers.h"

class WidgetSceneGL : public GLTest {
 protected:
  // The test context's window is 64 pixels square.
  static constexpr int kSide = 64;

  enum class Resources { Library, ShaderOnly };
  explicit WidgetSceneGL(Resources resources = Resources::Library) : resources(resources) {}

  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    app = new Conflux_t();
    app->initGL();
    app->reshape(kSide, kSide);
    if (resources == Resources::Library) {
      library = new Library_t();
      library->init({"test", "-r", ORVEL_TEST_STAGED_RESOURCES});
    }
    ws = new WindowingSystem_t();
    if (resources == Resources::Library) {
      registerWidgetLibraryMakers();
      compositor->fetchResources();
      return;
    }
    const std::string shaders = std::string(ORVEL_TEST_SOURCE_DIR) + "/Resources/Resources/Shaders/";
    shader = new OrvelShaderProgram(shaders + "windowingSystem.vertex", shaders + "windowingSystem.fragment");
    ASSERT_TRUE(shader->isValid()) << shader->failureLog;
    compositor->guiShader = shader;
  }
  void TearDown() override {
    destroyWidgets();
    delete shader;
    shader = nullptr;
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
  // The window pixel under a GUI point.
  int pixelX(float guiX) const { return static_cast<int>(guiX / ws->guiWidth * kSide); }
  int pixelY(float guiY) const { return static_cast<int>((1.0 - guiY / ws->guiHeight) * kSide); }
  // The colour of the last frame at a GUI point as 0xRRGGBB; black off the window.
  uint32_t pixelAt(float guiX, float guiY) const {
    const int x = pixelX(guiX), y = pixelY(guiY);
    if (x < 0 || x >= kSide || y < 0 || y >= kSide || pixels.empty()) return 0;
    const unsigned char* p = &pixels[(y * kSide + x) * 4];
    return (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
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

  const Resources resources;
  Conflux_t* app = nullptr;
  Library_t* library = nullptr;
  WindowingSystem_t* ws = nullptr;
  OrvelShaderProgram* shader = nullptr;
  std::vector<unsigned char> pixels;
};

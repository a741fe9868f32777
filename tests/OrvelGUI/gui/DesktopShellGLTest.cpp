// The desktop shell's frame loop on the test display: an application object that scripts a short
// run (full-screen switches, mouse capture, input pushed through SDL's queue, Command-Q) and
// records what the shell called.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "gui/Conflux_t.h"
#include "gui/DesktopShell.h"
#include "gui/Platform.h"
#include "support/SkipOutsideCI.h"
#include "support/XWindowSize.h"

namespace {

SDL_Event keyDown(SDL_Keycode sym, uint16_t mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

class ScriptedApplication : public Conflux_t {
 public:
  void update(float dt) override {
    dts.push_back(dt);
    const size_t frame = dts.size();
    if (frame == 5 || frame == 15) requestFullScreenToggle();
    if (frame == 25) {
      float x = 0, y = 0;
      getMouseLocation(x, y);
      captureMouse();
      getMouseLocation(capturedX, capturedY);
      capturedMoved = capturedX != x || capturedY != y;
    }
    if (frame == 30) releaseMouse();
    if (frame == 35) {
      SDL_Event motion{};
      motion.type = SDL_MOUSEMOTION;
      motion.motion.x = 10;
      motion.motion.y = 20;
      motion.motion.xrel = 3;
      SDL_PushEvent(&motion);
      SDL_Event a = keyDown(SDLK_a, KMOD_NONE);
      SDL_PushEvent(&a);
      SDL_Event super = keyDown(SDLK_LGUI, KMOD_LGUI);
      SDL_PushEvent(&super);
      SDL_Event q = keyDown(SDLK_q, KMOD_LGUI);
      SDL_PushEvent(&q);
    }
    Conflux_t::update(dt);
  }
  void reshape(int32_t width, int32_t height) override {
    sizes.emplace_back(width, height);
    Conflux_t::reshape(width, height);
  }
  void handleEvent(InputEvent& event) override {
    events.push_back(event);
    Conflux_t::handleEvent(event);
  }
  // Draws a cross-hair's dot at the middle of the viewport and looks for it at the middle of the
  // window as the X server has it; keeps what the layout and the server said at that frame.
  void draw() override {
    Conflux_t::draw();
    if (dts.size() != 12 && dts.size() != 22) return;
    Layout seen;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    seen.fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    seen.laidOut = {static_cast<int>(windowWidth), static_cast<int>(windowHeight)};
    seen.viewport = {viewport[2], viewport[3]};
    if (!xWindowSize(window, seen.real.first, seen.real.second)) return;
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const float dx = 3.0f / static_cast<float>(viewport[2]);
    const float dy = 3.0f / static_cast<float>(viewport[3]);
    glColor4f(1, 0, 0, 1);
    glBegin(GL_QUADS);
    glVertex2f(-dx, -dy);
    glVertex2f(dx, -dy);
    glVertex2f(dx, dy);
    glVertex2f(-dx, dy);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(seen.real.first / 2, seen.real.second / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    seen.centred = pixel[0] > 200 && pixel[1] < 50 && pixel[2] < 50;
    layouts.push_back(seen);
  }
  void shutdown() override {
    ++shutdowns;
    framesAtShutdown = dts.size();
    Conflux_t::shutdown();
  }

  std::vector<float> dts;
  std::vector<std::pair<int, int>> sizes;
  std::vector<InputEvent> events;
  struct Layout {
    bool fullScreen = false;
    std::pair<int, int> laidOut, viewport, real;
    bool centred = false;
  };
  std::vector<Layout> layouts;
  int shutdowns = 0;
  size_t framesAtShutdown = 0;
  float capturedX = 0, capturedY = 0;
  bool capturedMoved = true;
};

TEST(DesktopShell, RunsTheFrameLoopSwitchesFullScreenAndQuitsOnCommandQ) {
  if (!DesktopShell::instance().startVideo()) ORVEL_SKIP_OUTSIDE_CI("no display");
  auto* app = new ScriptedApplication();
  Vertex<4, float> screen = app->getScreenRect();
  ASSERT_GT(screen[2], 0);
  app->placeWindow(screen[2], screen[3]);
  const std::pair<int, int> window(static_cast<int>(app->windowWidth), static_cast<int>(app->windowHeight));
  char program[] = "shell test";
  char* argv[] = {program, nullptr};

  EXPECT_EQ(app->run(1, argv), 0);

  EXPECT_TRUE(app->glReady);
  EXPECT_TRUE(app->initialized);
  EXPECT_EQ(app->arguments, (std::vector<std::string>{"shell test"}));
  EXPECT_EQ(app->shutdowns, 1);
  EXPECT_GE(app->framesAtShutdown, 35u);

  // The first tick pretends to follow a frame, the others measure the time since the one before
  // (the timer's 0.01 s, or less when a size change asks for a redraw at once).
  ASSERT_GE(app->dts.size(), 35u);
  EXPECT_NEAR(app->dts[0], 0.9996f, 1e-4f);
  for (size_t i = 1; i < app->dts.size(); ++i) EXPECT_GT(app->dts[i], 0.0f) << i;

  // The window first and last. In between, full screen and back: whatever the window system made
  // of the switch (no window manager leaves the window as it was), the layout is the window's.
  ASSERT_GE(app->sizes.size(), 1u);
  EXPECT_EQ(app->sizes.front(), window);
  EXPECT_EQ(app->sizes.back(), window);
  ASSERT_EQ(app->layouts.size(), 2u);
  for (size_t i = 0; i < app->layouts.size(); ++i) {
    const ScriptedApplication::Layout& seen = app->layouts[i];
    EXPECT_EQ(seen.fullScreen, i == 0) << i;
    EXPECT_EQ(seen.laidOut, seen.real) << i;
    EXPECT_EQ(seen.viewport, seen.real) << i;
    EXPECT_TRUE(seen.centred) << i;
  }

  EXPECT_FALSE(app->capturedMoved);

  // The pushed input arrived translated; the quit key itself was not handed on.
  std::vector<std::pair<int32_t, int32_t>> received;
  for (const InputEvent& e : app->events) received.emplace_back(e.kind, e.keyCode);
  const std::vector<std::pair<int32_t, int32_t>> tail = {
      {MouseMove, 0}, {KeyPress, 'a'}, {KeyPress, CommandKey}, {ModifierState, 0}};
  ASSERT_GE(received.size(), tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), received.end() - tail.size()));
  EXPECT_EQ(app->modifierState, static_cast<uint64_t>(CommandModifier));
  EXPECT_EQ(app->events[app->events.size() - 4].deltaX, 3);
  delete app;
}

// An application that refuses the first request to end: Command-Q pressed and released is one
// request, and the window's close button later is the second.
class RefusingApplication : public Conflux_t {
 public:
  RefusingApplication() {
    quitGuard = [this] { return ++requests > 1; };
  }
  void update(float dt) override {
    ++frames;
    if (frames == 10) {
      SDL_Event q = keyDown(SDLK_q, KMOD_LGUI);
      SDL_PushEvent(&q);
      SDL_Event up = q;
      up.type = SDL_KEYUP;
      up.key.state = SDL_RELEASED;
      SDL_PushEvent(&up);
    }
    if (frames == 30) {
      SDL_Event close{};
      close.type = SDL_WINDOWEVENT;
      close.window.event = SDL_WINDOWEVENT_CLOSE;
      SDL_PushEvent(&close);
    }
    Conflux_t::update(dt);
  }
  void shutdown() override {
    framesAtShutdown = frames;
    Conflux_t::shutdown();
  }

  int requests = 0;
  size_t frames = 0;
  size_t framesAtShutdown = 0;
};

TEST(DesktopShell, ARefusedQuitKeepsTheLoopRunningUntilTheNextRequest) {
  if (!DesktopShell::instance().startVideo()) ORVEL_SKIP_OUTSIDE_CI("no display");
  auto* app = new RefusingApplication();
  Vertex<4, float> screen = app->getScreenRect();
  app->placeWindow(screen[2], screen[3]);
  char program[] = "shell test";
  char* argv[] = {program, nullptr};
  EXPECT_EQ(app->run(1, argv), 0);
  EXPECT_EQ(app->requests, 2);
  EXPECT_GE(app->framesAtShutdown, 30u) << "the key's release was taken for a second request";
  delete app;
}

// Motion already queued when the mouse is captured or released, as when a window closes while
// the player moves the mouse, still reaches the application.
class CaptureInMidMotion : public Conflux_t {
 public:
  static void pushMotion(int xrel) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 40;
    motion.motion.y = 30;
    motion.motion.xrel = xrel;
    SDL_PushEvent(&motion);
  }
  void update(float dt) override {
    ++frames;
    if (frames == 3) {
      pushMotion(7);
      captureMouse();
    }
    if (frames == 6) {
      pushMotion(11);
      releaseMouse();
    }
    if (frames == 9) {
      SDL_Event q = keyDown(SDLK_q, KMOD_LGUI);
      SDL_PushEvent(&q);
    }
    Conflux_t::update(dt);
  }
  void handleEvent(InputEvent& event) override {
    if (event.kind == MouseMove) deltas.push_back(static_cast<int>(event.deltaX));
    Conflux_t::handleEvent(event);
  }
  int frames = 0;
  std::vector<int> deltas;
};

TEST(DesktopShell, CapturingOrReleasingTheMouseKeepsTheMotionAlreadyQueued) {
  if (!DesktopShell::instance().startVideo()) ORVEL_SKIP_OUTSIDE_CI("no display");
  auto* app = new CaptureInMidMotion();
  Vertex<4, float> screen = app->getScreenRect();
  app->placeWindow(screen[2], screen[3]);
  char program[] = "shell test";
  char* argv[] = {program, nullptr};
  EXPECT_EQ(app->run(1, argv), 0);
  EXPECT_NE(std::find(app->deltas.begin(), app->deltas.end(), 7), app->deltas.end()) << "on capture";
  EXPECT_NE(std::find(app->deltas.begin(), app->deltas.end(), 11), app->deltas.end()) << "on release";
  delete app;
}


}  // namespace

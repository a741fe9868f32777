// The desktop shell over SDL2: the one window with its OpenGL context, the frame loop driven by
// a 0.01 s timer, full-screen switching, the cursor and mouse capture, and the delivery of input
// as InputEvent records to the application object. Everything here runs on the main thread.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "gui/EventTranslator.h"
#include "gui/FrameClock.h"
#include "gui/InputEvent.h"

class DesktopShell {
 public:
  // Interval of the frame timer in seconds.
  static constexpr double timerInterval = 0.01;

  static DesktopShell& instance();

  // Starts SDL's video on its X11 driver (GLEW loads OpenGL through GLX); false on failure.
  bool startVideo();
  // The usable bounds of the main display; all zero when video cannot start.
  SDL_Rect usableBounds();

  // Opens the window, sets up OpenGL through the application object and runs the frame loop until
  // the application quits. Answers the exit status.
  int run();

  void requestFullScreenToggle() { fullScreenRequested = true; }
  void hideCursor();
  void showCursor();
  void getMouseLocation(float& x, float& y);
  void captureMouse();
  void releaseMouse();
  int pollEvent(InputEvent records[2]);

 private:
  struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  };
  struct ContextDeleter {
    void operator()(void* c) const { SDL_GL_DeleteContext(c); }
  };

  DesktopShell() = default;
  bool openWindow();
  bool createWindowAndContext(bool requireAcceleration);
  // Handles one SDL event; false once the application has quit.
  bool handle(const SDL_Event& event);
  // True for the quit keys (Command-Q: the Super key with q).
  static bool isQuitKey(const InputEvent& record);
  // Switches SDL's relative mouse mode without losing the motion already queued, which SDL
  // throws away on every switch; answers SDL's result.
  static int setRelativeModeKeepingMotion(bool on);
  void quit();
  void timerFired();
  void switchFullScreen();
  // Lays the application out for the window's drawing area as it is now.
  void reshapeView();
  void redraw();
  void closeWindow();

  bool videoStarted = false;
  // Set once SDL's video could not start, so that the failure is reported once.
  bool videoFailed = false;
  std::unique_ptr<SDL_Window, WindowDeleter> window;
  std::unique_ptr<void, ContextDeleter> context;
  EventTranslator translator;
  FrameClock clock;
  bool running = false;
  bool quitting = false;
  bool fullScreen = false;
  bool fullScreenRequested = false;
  // The window's frame before it went full screen, given back when it returns.
  SDL_Rect windowedFrame{0, 0, 0, 0};
  // The drawing area the application was last laid out for.
  int laidOutWidth = 0;
  int laidOutHeight = 0;
  // Timer ticks left in which the window's size is asked of the window system after a switch.
  int sizeWatchTicks = 0;
  bool needsDisplay = false;
  bool mouseCaptured = false;
  // Where the cursor stays while the mouse is captured, in bottom-up window pixels.
  int capturedX = 0;
  int capturedY = 0;
  uint64_t framesDrawn = 0;
};

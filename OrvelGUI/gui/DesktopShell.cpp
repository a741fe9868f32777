#include "gui/DesktopShell.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/Printer_t.h"
#include "gui/Conflux_t.h"
#include "gui/Platform.h"
#include "gui/WindowPixelSize.h"

DesktopShell& DesktopShell::instance() {
  static DesktopShell shell;
  return shell;
}

bool DesktopShell::startVideo() {
  if (videoStarted) return true;
  if (videoFailed) return false;
  // GLEW as Debian builds it finds OpenGL's entry points through GLX, so the window must be an X11
  // one even where SDL would prefer Wayland.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  // Closing the window is one request, not a close and then a quit: the application may refuse it.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    errorPrinter.newLine() << "Could not start the video system: " << SDL_GetError();
    videoFailed = true;
    return false;
  }
  videoStarted = true;
  return true;
}

SDL_Rect DesktopShell::usableBounds() {
  SDL_Rect bounds{0, 0, 0, 0};
  if (!startVideo()) return bounds;
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) {
    errorPrinter.newLine() << "Could not read the screen's size: " << SDL_GetError();
    bounds = SDL_Rect{0, 0, 0, 0};
  }
  return bounds;
}

bool DesktopShell::createWindowAndContext(bool requireAcceleration) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  if (requireAcceleration) SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);

  // The application object keeps the window's bottom edge counted up from the bottom of the
  // usable area; SDL places the top edge counted down from the top of the screen.
  SDL_Rect bounds = usableBounds();
  int width = static_cast<int>(conflux->windowWidth);
  int height = static_cast<int>(conflux->windowHeight);
  int x = bounds.x + static_cast<int>(conflux->windowX);
  int y = bounds.y + static_cast<int>(static_cast<float>(bounds.h) - conflux->windowY - height);

  window.reset(
      SDL_CreateWindow("", x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN));
  if (!window) return false;
  context.reset(SDL_GL_CreateContext(window.get()));
  if (!context) {
    window.reset();
    return false;
  }
  return SDL_GL_MakeCurrent(window.get(), context.get()) == 0;
}

bool DesktopShell::openWindow() {
  // Typed characters come from text-input events, which know the keyboard layout.
  SDL_StartTextInput();
  if (createWindowAndContext(true)) return true;
  // Any renderer will do rather than none: Mesa's software renderer is not "accelerated".
  errorPrinter.newLine() << "Pixel format failed to initialize...";
  if (createWindowAndContext(false)) return true;
  errorPrinter.newLine() << "Could not open an OpenGL window: " << SDL_GetError();
  return false;
}

int DesktopShell::run() {
  if (conflux == nullptr) {
    errorPrinter.newLine() << "The desktop shell needs the application object before it can run";
    return EXIT_FAILURE;
  }
  if (!startVideo() || !openWindow()) return EXIT_FAILURE;
  SDL_RaiseWindow(window.get());
  quitting = false;
  fullScreen = false;
  fullScreenRequested = false;
  framesDrawn = 0;
  clock = FrameClock();

  conflux->initGL();
  reshapeView();
  running = true;
  double nextTimerFire = getSeconds() + timerInterval;
  if (SDL_GL_SetSwapInterval(1) != 0) {
    standardPrinter.newLine() << "The display does not synchronise buffer swaps";
  }
  conflux->initialize();

  while (running) {
    SDL_Event event;
    double wait = nextTimerFire - getSeconds();
    bool pending = wait > 0 ? SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wait * 1000.0))) != 0
                            : SDL_PollEvent(&event) != 0;
    while (pending && handle(event)) pending = SDL_PollEvent(&event) != 0;
    if (!running) break;

    double now = getSeconds();
    if (now >= nextTimerFire) {
      timerFired();
      // A repeating timer that fell behind skips the firings it missed rather than bunching them.
      nextTimerFire += timerInterval;
      if (nextTimerFire <= now) nextTimerFire = now + timerInterval;
    }
    if (needsDisplay) redraw();
  }
  closeWindow();
  return EXIT_SUCCESS;
}

bool DesktopShell::isQuitKey(const InputEvent& record) {
  // The press alone: its release is not a second request.
  return record.kind == KeyPress && record.keyCode == 'q' && (record.modifiers & CommandModifier) != 0;
}

void DesktopShell::quit() {
  if (quitting) return;
  if (conflux != nullptr && !conflux->mayQuit()) return;
  quitting = true;
  running = false;
  if (conflux != nullptr) conflux->shutdown();
}

bool DesktopShell::handle(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    quit();
    return false;
  }
  if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        quit();
        return false;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        reshapeView();
        needsDisplay = true;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        needsDisplay = true;
        break;
      default:
        break;
    }
    return true;
  }

  InputEvent records[2];
  int count = translator.translate(event, records);
  if (count > 0 && isQuitKey(records[0])) {
    quit();
    return false;
  }
  for (int i = 0; i < count && conflux != nullptr; ++i) {
    InputEvent copy = records[i];
    conflux->handleEvent(copy);
  }
  // The rest of a text-input event that typed more than two characters.
  while (translator.hasTypedText()) {
    count = translator.takeTypedText(records);
    for (int i = 0; i < count && conflux != nullptr; ++i) {
      InputEvent copy = records[i];
      conflux->handleEvent(copy);
    }
  }
  return true;
}

void DesktopShell::timerFired() {
  if (fullScreenRequested) {
    switchFullScreen();
    fullScreenRequested = false;
  }
  // A window manager that finishes a full-screen switch after SDL stopped waiting for it resizes
  // the window without any size event: SDL has taken the new size for granted already. Asked for
  // a few seconds after each switch only, as each question is a round trip to the window system.
  if (sizeWatchTicks > 0) {
    --sizeWatchTicks;
    int width = 0;
    int height = 0;
    windowPixelSize(window.get(), width, height);
    if (width != laidOutWidth || height != laidOutHeight) reshapeView();
  }
  needsDisplay = true;
}

void DesktopShell::switchFullScreen() {
  if (!window) return;
  if (!fullScreen) SDL_GetWindowSize(window.get(), &windowedFrame.w, &windowedFrame.h);
  if (!fullScreen) SDL_GetWindowPosition(window.get(), &windowedFrame.x, &windowedFrame.y);
  Uint32 flags = fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (SDL_SetWindowFullscreen(window.get(), flags) != 0) {
    errorPrinter.newLine() << "Could not switch full screen: " << SDL_GetError();
    return;
  }
  fullScreen = !fullScreen;
  if (!fullScreen) {
    // Without a window manager nothing gives the window its old frame back.
    SDL_SetWindowSize(window.get(), windowedFrame.w, windowedFrame.h);
    SDL_SetWindowPosition(window.get(), windowedFrame.x, windowedFrame.y);
  }
  SDL_RaiseWindow(window.get());
  reshapeView();
  sizeWatchTicks = 300;
}

void DesktopShell::reshapeView() {
  if (!window) return;
  windowPixelSize(window.get(), laidOutWidth, laidOutHeight);
  translator.setWindowHeight(laidOutHeight);
  if (conflux != nullptr) conflux->reshape(laidOutWidth, laidOutHeight);
}

void DesktopShell::redraw() {
  needsDisplay = false;
  float dt = clock.frameDelta(getSeconds());
  if (conflux != nullptr) {
    conflux->tick(dt);
    conflux->draw();
  }
  SDL_GL_SwapWindow(window.get());
  ++framesDrawn;
}

void DesktopShell::closeWindow() {
  standardPrinter.newLine() << "Frames drawn: " << framesDrawn;
  standardPrinter.write("\n");
  if (mouseCaptured) SDL_SetRelativeMouseMode(SDL_FALSE);
  context.reset();
  window.reset();
  if (videoStarted) SDL_Quit();
  videoStarted = false;
}

void DesktopShell::hideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void DesktopShell::showCursor() { SDL_ShowCursor(SDL_ENABLE); }

void DesktopShell::getMouseLocation(float& x, float& y) {
  if (mouseCaptured) {
    x = static_cast<float>(capturedX);
    y = static_cast<float>(capturedY);
    return;
  }
  x = 0;
  y = 0;
  if (!window) return;
  int globalX = 0, globalY = 0, windowLeft = 0, windowTop = 0;
  SDL_GetGlobalMouseState(&globalX, &globalY);
  SDL_GetWindowPosition(window.get(), &windowLeft, &windowTop);
  x = static_cast<float>(globalX - windowLeft);
  y = static_cast<float>(translator.getWindowHeight() - (globalY - windowTop));
}

void DesktopShell::captureMouse() {
  if (mouseCaptured || !window) return;
  float x, y;
  getMouseLocation(x, y);
  capturedX = static_cast<int>(x);
  capturedY = static_cast<int>(y);
  if (setRelativeModeKeepingMotion(true) != 0) {
    errorPrinter.newLine() << "Could not capture the mouse: " << SDL_GetError();
    return;
  }
  translator.pinCursor(capturedX, capturedY);
  mouseCaptured = true;
}

void DesktopShell::releaseMouse() {
  if (!mouseCaptured) return;
  setRelativeModeKeepingMotion(false);
  // Give the cursor back where it was taken, as if it had never moved.
  SDL_WarpMouseInWindow(window.get(), capturedX, translator.getWindowHeight() - capturedY);
  translator.unpinCursor();
  mouseCaptured = false;
}

int DesktopShell::setRelativeModeKeepingMotion(bool on) {
  // The player who closes a window and turns at once would lose the start of the turn.
  std::vector<SDL_Event> queued;
  SDL_Event batch[32];
  int taken = 0;
  while ((taken = SDL_PeepEvents(batch, 32, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION)) > 0)
    queued.insert(queued.end(), batch, batch + taken);
  const int result = SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
  if (!queued.empty()) SDL_PeepEvents(queued.data(), static_cast<int>(queued.size()), SDL_ADDEVENT, 0, 0);
  return result;
}

int DesktopShell::pollEvent(InputEvent records[2]) {
  if (translator.hasTypedText()) return translator.takeTypedText(records);
  SDL_Event event;
  if (!SDL_WaitEvent(&event)) return 0;
  int count = translator.translate(event, records);
  if (count > 0 && !isQuitKey(records[0])) return count;
  if (count == 0 && handle(event)) return 0;
  // The close button has asked already (in handle); a quit key asks here, once.
  if (count > 0) quit();
  // A refused request leaves the application running.
  if (!quitting) return 0;
  // The quit keys or the close button end the application from inside a frame: nothing above
  // this call can be returned to.
  closeWindow();
  std::exit(EXIT_SUCCESS);
}

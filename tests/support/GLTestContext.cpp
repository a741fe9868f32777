/*
 * Creates, once per process, a hidden 64 by 64 SDL window with an OpenGL 2.1 compatibility context
 * and initialises GLEW on it, keeping the window, context, outcome and failure text in one
 * function-local static. ensure tries creation only on its first call, so a failure is remembered:
 * every later call returns false, and lastError keeps the same text. On success, each call makes
 * the context current again. The static's destructor frees the context, the window and SDL at
 * process exit.
 */
#include "support/GLTestContext.h"

#include <SDL2/SDL.h>

#include <string>

namespace {

struct ContextState {
  bool tried = false;
  bool ready = false;
  std::string error;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;

  ~ContextState() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (tried) SDL_Quit();
  }
};

ContextState& state() {
  static ContextState s;
  return s;
}

bool create(ContextState& s) {
  // Debian's GLEW is built on GLX, so the X11 driver is required even where Wayland exists.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    s.error = std::string("SDL_Init failed: ") + SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  s.window = SDL_CreateWindow("gl test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!s.window) {
    s.error = std::string("SDL_CreateWindow failed: ") + SDL_GetError();
    return false;
  }
  s.context = SDL_GL_CreateContext(s.window);
  if (!s.context) {
    s.error = std::string("SDL_GL_CreateContext failed: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(s.window, s.context);
  glewExperimental = GL_TRUE;
  const GLenum glewResult = glewInit();
  if (glewResult != GLEW_OK) {
    s.error =
        std::string("glewInit failed: ") + reinterpret_cast<const char*>(glewGetErrorString(glewResult));
    return false;
  }
  // glewInit may leave an error behind on some drivers.
  while (glGetError() != GL_NO_ERROR) {
  }
  return true;
}

}  // namespace

bool GLTestContext::ensure() {
  ContextState& s = state();
  if (!s.tried) {
    s.tried = true;
    s.ready = create(s);
  }
  if (s.ready) SDL_GL_MakeCurrent(s.window, s.context);
  return s.ready;
}

const char* GLTestContext::lastError() { return state().error.c_str(); }

GLenum GLTestContext::drainErrors() {
  GLenum first = GL_NO_ERROR;
  // Calls glGetError until it reports no error, so every pending flag is cleared, and keeps only
  // the first error seen.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
    if (first == GL_NO_ERROR) first = e;
  return first;
}

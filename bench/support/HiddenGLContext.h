// A hidden window with an OpenGL 2 compatibility context for the benchmarks that draw or upload,
// made once for the whole run; false where no display is to be had (run under Xvfb).
#pragma once

#include <GL/glew.h>
#include <SDL2/SDL.h>

inline bool haveHiddenGLContext(int width, int height) {
  static int state = 0;
  if (state == 0) {
    state = -1;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return false;
    if (!SDL_GL_CreateContext(window)) return false;
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    state = 1;
  }
  return state == 1;
}

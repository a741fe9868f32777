/*
 * Asks SDL for the window's native handles and, only for an X11 window, asks the X server for its
 * geometry; width and height change only on success.
 */
#include "support/XWindowSize.h"

#include <SDL.h>
#include <SDL_syswm.h>

bool xWindowSize(SDL_Window* window, int& width, int& height) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the compiled SDL version filled in first.
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  Window root;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth) == 0)
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

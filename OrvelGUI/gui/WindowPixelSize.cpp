/*
 * Starts from SDL's drawable size, then on X11 builds uses the size the X server reports; any
 * failed query keeps SDL's numbers, and a null window gives 0 by 0.
 */
#include "gui/WindowPixelSize.h"

#include <SDL.h>
#include <SDL_syswm.h>

void windowPixelSize(SDL_Window* window, int& width, int& height) {
  width = 0;
  height = 0;
  if (window == nullptr) return;
  SDL_GL_GetDrawableSize(window, &width, &height);
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return;
  width = attributes.width;
  height = attributes.height;
#endif
}

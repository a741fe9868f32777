// What the X server says the size of an SDL window is, asked directly, for tests that check the
// program's own idea of it. Its source includes the X11 headers, whose macros (KeyPress, None ...)
// clash with the engine's names, so nothing else is included there.
#pragma once

struct SDL_Window;

// False when the window is not an X11 window or the server cannot be asked.
bool xWindowSize(SDL_Window* window, int& width, int& height);

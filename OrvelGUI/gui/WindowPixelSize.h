// The size of a window's drawing area as the window system has it, which is not always what SDL
// reports: after a full-screen request SDL gives the screen's size even where nothing (no window
// manager) made the window any larger. Kept apart from the shell because the X11 headers it needs
// define names (KeyPress, None, Status ...) that clash with the engine's own.
#pragma once

struct SDL_Window;

// The window's drawing area in pixels: the X server's answer on X11, SDL's drawable size elsewhere
// or when the server cannot be asked.
void windowPixelSize(SDL_Window* window, int& width, int& height);

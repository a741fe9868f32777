// What the engine needs of the desktop: starting the application loop, the screen's size, the
// cursor and mouse, full-screen switching, the monotonic clock and a blocking event pump. The
// desktop shell behind these functions is the only code that talks to the window system.
#pragma once

#include "gui/InputEvent.h"

// Prepares the window system; Conflux_t::run calls it before runApplication.
void startApplication();
// Opens the window, brings up OpenGL and the application object and runs the frame loop until
// the application quits; answers the process's exit status.
int runApplication(int argc, char** argv);

// The usable area of the main display (the screen less panels and docks), in whole pixels; y
// counts down from the top of the screen.
int getScreenX();
int getScreenY();
int getScreenWidth();
int getScreenHeight();

void hideCursor();
void showCursor();
// The mouse in window pixels, y counted up from the bottom of the drawing area; outside the
// window the values run past its edges. While the mouse is captured, the place it was captured.
void getMouseLocation(float& x, float& y);
// Detaches the cursor from the mouse for mouse look: the cursor stays put and hidden by the window
// system while movement keeps arriving as event deltas.
void captureMouse();
void releaseMouse();
// Switches between the window and full screen at the next frame timer tick; two requests before
// one tick make one switch.
void requestFullScreenToggle();

// Kept for callers that prepare the clock first; the monotonic clock needs no preparation.
bool initTimebase();
// Seconds on the system's monotonic clock.
double getSeconds();

// Waits for the next event that makes records, fills them and answers their count (1 or 2). The
// quit keys end the application here as they do in the frame loop.
int pollEvent(InputEvent records[2]);
// Hands events on to the application object until one of the given kind arrives, which is left
// undelivered in records[0]; answers true.
bool waitForEventKind(InputEvent records[2], int kind);

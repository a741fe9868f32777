/*
 * Free functions that forward to DesktopShell::instance(), except the two timebase functions,
 * which use the standard monotonic clock.
 */
#include "gui/Platform.h"

#include <chrono>

#include "gui/Conflux_t.h"
#include "gui/DesktopShell.h"

void startApplication() { DesktopShell::instance().startVideo(); }

int runApplication(int argc, char** argv) { return DesktopShell::instance().run(); }

int getScreenX() { return DesktopShell::instance().usableBounds().x; }
int getScreenY() { return DesktopShell::instance().usableBounds().y; }
int getScreenWidth() { return DesktopShell::instance().usableBounds().w; }
int getScreenHeight() { return DesktopShell::instance().usableBounds().h; }

void hideCursor() { DesktopShell::instance().hideCursor(); }
void showCursor() { DesktopShell::instance().showCursor(); }
void getMouseLocation(float& x, float& y) { DesktopShell::instance().getMouseLocation(x, y); }
void captureMouse() { DesktopShell::instance().captureMouse(); }
void releaseMouse() { DesktopShell::instance().releaseMouse(); }
void requestFullScreenToggle() { DesktopShell::instance().requestFullScreenToggle(); }

bool initTimebase() { return true; }

double getSeconds() {
  // The epoch of steady_clock is unspecified, so only the difference between two readings is
  // meaningful.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int pollEvent(InputEvent records[2]) { return DesktopShell::instance().pollEvent(records); }

bool waitForEventKind(InputEvent records[2], int kind) {
  for (;;) {
    int count = 0;
    while (count == 0) count = pollEvent(records);
    if (records[0].kind == kind) return true;
    // A match in the second record is moved into records[0], where the caller reads it.
    if (count == 2 && records[1].kind == kind) {
      records[0] = records[1];
      return true;
    }
    for (int i = 0; i < count; ++i) {
      // Each other event goes to the application object as a copy, leaving records unchanged for
      // the next poll. With no application object, such events are dropped.
      InputEvent copy = records[i];
      if (conflux != nullptr) conflux->handleEvent(copy);
    }
  }
}

// Entry point of the game: creates the application object, sizes the window for the screen and
// hands control to the desktop shell's frame loop.
#include <cstdio>

#include "core/Printer_t.h"
#include "geometry/Vertex.h"
#include "gui/Platform.h"
#include "shell/ArsTalpinis.h"
#include "shell/GameInfo.h"
#include "shell/SpecificConflux.h"

int main(int argc, char** argv) {
  // Every log entry starts a line of its own, so the title leaves its line open.
  std::printf("%s", Quillmere::gameTitle().c_str());
  std::fflush(stdout);
  Conflux_t* application = new SpecificConflux<Quillmere::ArsTalpinis>();
  initTimebase();
  Vertex<4, float> screen = application->getScreenRect();
  standardPrinter.newLine() << "Screen rect: " << Vertex<2, float>(screen[2], screen[3]);
  application->placeWindow(screen[2], screen[3]);
  return application->run(argc, argv);
}

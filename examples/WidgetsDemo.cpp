// A small program for users of the widget library: it opens the window, brings up the resources
// and the GUI like any program on the library, runs one Lua script that builds its widgets and
// gives the folding menu its entries from here (see WidgetsDemoScene). The script is the first
// argument ending in ".lua", else the resource folder's "Scripts/widgetsDemo.lua"; "-r <folder>"
// chooses the resource folder as for the game. Closing the demonstration's window ends the
// program.
#include <SDL.h>

#include <string>
#include <vector>

#include "WidgetsDemoScene.h"
#include "core/Printer_t.h"
#include "geometry/Vertex.h"
#include "graphics/Library_t.h"
#include "gui/Conflux_t.h"
#include "gui/Platform.h"
#include "widgets/WidgetLibraryMakers.h"

namespace {

// The window dies in the middle of a frame: the program ends through the event loop, as when the
// desktop's own window is closed.
void endProgram() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

class WidgetsDemo : public Conflux_t {
 public:
  void init(std::vector<std::string> programArguments) override {
    registerWidgetLibraryMakers();
    std::string script;
    for (size_t i = 1; i < programArguments.size(); ++i) {
      const std::string& a = programArguments[i];
      if (a.size() > 4 && a.compare(a.size() - 4, 4, ".lua") == 0) script = a;
    }
    if (script.empty() && resourceLibrary != nullptr)
      script = resourceLibrary->getResourcesPath() + "Scripts/widgetsDemo.lua";
    scene.build(script);
  }

 private:
  WidgetsDemoScene scene{endProgram};
};

}  // namespace

int main(int argc, char** argv) {
  Conflux_t* application = new WidgetsDemo();
  initTimebase();
  const Vertex<4, float> screen = application->getScreenRect();
  application->placeWindow(screen[2], screen[3]);
  return application->run(argc, argv);
}

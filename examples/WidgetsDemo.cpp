// A small program for users of the widget library: it opens the window, brings up the resources
// and the GUI like any program on the library, and then runs one Lua script that builds its
// widgets. The script is the first argument ending in ".lua", else the resource folder's
// "Scripts/widgetsDemo.lua"; "-r <folder>" chooses the resource folder as for the game.
#include <string>
#include <vector>

#include "core/LuaInterface_t.h"
#include "core/Printer_t.h"
#include "geometry/Vertex.h"
#include "graphics/Library_t.h"
#include "gui/Conflux_t.h"
#include "gui/Platform.h"
#include "widgets/WidgetLibraryMakers.h"

namespace {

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
    if (luaInterface == nullptr || !luaInterface->runFile(script))
      errorPrinter.newLine() << "The demonstration script \"" + script + "\" did not run";
  }
};

}  // namespace

int main(int argc, char** argv) {
  Conflux_t* application = new WidgetsDemo();
  initTimebase();
  const Vertex<4, float> screen = application->getScreenRect();
  application->placeWindow(screen[2], screen[3]);
  return application->run(argc, argv);
}

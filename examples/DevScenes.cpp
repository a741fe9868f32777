// The developer scenes, one per run: "bullet" (the default) opens the rigid-body scene
// (BulletTest), "geometry" the geometry-shader screen (GeometryTestWidget); "-r <folder>" chooses
// the resource folder as for the game. They try the engine's pieces apart from the game, which
// never opens them.
#include <string>
#include <vector>

#include "BulletTest.h"
#include "GeometryTestWidget.h"
#include "geometry/Vertex.h"
#include "gui/Conflux_t.h"
#include "gui/Platform.h"

namespace {

class DevScenes : public Conflux_t {
 public:
  void init(std::vector<std::string> programArguments) override {
    for (size_t i = 1; i < programArguments.size(); ++i)
      if (programArguments[i] == "geometry") {
        new Quillmere::GeometryTestWidget();
        return;
      }
    new Quillmere::BulletTest();
  }
};

}  // namespace

int main(int argc, char** argv) {
  Conflux_t* application = new DevScenes();
  initTimebase();
  const Vertex<4, float> screen = application->getScreenRect();
  application->placeWindow(screen[2], screen[3]);
  return application->run(argc, argv);
}

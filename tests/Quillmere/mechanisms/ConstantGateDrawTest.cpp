// The constant gate drawn for real through the renderer's mechanism pass and read back: its
// digits come from the glyph atlas, so the inside of a "0" shows the gate's face through it.
#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/Library_t.h"
#include "mechanisms/ConstantGate.h"
#include "render/GraphicsBridge.h"
#include "support/GLTestContext.h"
#include "support/GameGlobals.h"
#include "world/BlockTypes.h"
#include "world/World.h"

using namespace Quillmere;

namespace {

constexpr int side = 64;

struct Pixel {
  int r, g, b;
  bool black() const { return r < 25 && g < 25 && b < 25; }
};

class ConstantGateDrawing : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    buildBlockTypes(ORVEL_TEST_STAGED_RESOURCES);
    GraphicsBridge::resourceFolder = std::string(ORVEL_TEST_STAGED_RESOURCES) + "../Quillmere/Resources/";
    library.reset(new Library_t());
    library->resourcesPath = ORVEL_TEST_STAGED_RESOURCES;
    library->fontComponent.load();
    world.reset(new World(0, 0, 0));
    bridge.reset(new GraphicsBridge());
  }
  void TearDown() override {
    for (ConstantGate* g : gates) delete g;
    bridge.reset();
    world.reset();
    library.reset();
    GraphicsBridge::resourceFolder.clear();
    GLTest::TearDown();
  }

  // A gate on top of block (0, 0, 0), seen straight at its -y face from 0.9 units away.
  std::vector<Pixel> drawGate(float value) {
    for (ConstantGate* g : gates) delete g;
    gates.clear();
    gates.push_back(new ConstantGate(0, 0, 0, 5));
    ConstantGate& gate = *gates.back();
    gate.value = value;
    const Vertex<3, float> c = gate.position;
    const float eyeY = c[1] - 0.9f;
    bridge->view.position = {c[0], eyeY, c[2]};
    bridge->updateMechanismGraphics();

    glViewport(0, 0, side, side);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30, 1, 0.05, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(c[0], eyeY, c[2], c[0], c[1], c[2], 0, 0, 1);
    glClearColor(0, 0, 1, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bridge->drawMechanismPass();
    GraphicsBridge::unbindShader();
    std::vector<unsigned char> bytes(side * side * 4);
    glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<Pixel> pixels(side * side);
    for (int i = 0; i < side * side; ++i) pixels[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2]};
    return pixels;
  }
  static const Pixel& at(const std::vector<Pixel>& p, int x, int y) { return p[size_t(y * side + x)]; }

  std::unique_ptr<Library_t> library;
  GameGlobals globals;
  std::unique_ptr<World> world;
  std::unique_ptr<GraphicsBridge> bridge;
  std::vector<ConstantGate*> gates;
};

}  // namespace

TEST_F(ConstantGateDrawing, DigitsAreGlyphsOverTheGatesFace) {
  ASSERT_NE(bridge->mechanismShader, nullptr);
  const std::vector<Pixel> zero = drawGate(0);
  const Pixel& centre = at(zero, side / 2, side / 2);
  EXPECT_FALSE(centre.black()) << "the hole of the 0 shows the face: " << centre.r << " " << centre.g << " "
                               << centre.b;
  EXPECT_NE(centre.b, 255) << "the gate fills the middle of the view";
  // Along the middle row, the ring of the 0 crosses it once on each side of the hole.
  int blackLeft = 0, blackRight = 0, faceLeft = 0;
  for (int x = 0; x < side / 2; ++x) {
    blackLeft += at(zero, x, side / 2).black();
    blackRight += at(zero, side - 1 - x, side / 2).black();
  }
  for (int x = 0; x < side; ++x) {
    const Pixel& p = at(zero, x, side / 2);
    faceLeft += !p.black() && p.b != 255;
  }
  EXPECT_GT(blackLeft, 0);
  EXPECT_GT(blackRight, 0);
  EXPECT_GT(faceLeft, 10) << "the face shows around and inside the digit";

  // A different number draws different ink: the digits are not solid blocks of one size.
  const std::vector<Pixel> seven = drawGate(7);
  int differing = 0, inkZero = 0, inkSeven = 0;
  for (size_t i = 0; i < zero.size(); ++i) {
    differing += zero[i].black() != seven[i].black();
    inkZero += zero[i].black();
    inkSeven += seven[i].black();
  }
  EXPECT_GT(differing, 20);
  EXPECT_GT(inkZero, 20);
  EXPECT_GT(inkSeven, 10);
}

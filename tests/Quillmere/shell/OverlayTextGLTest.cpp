// The game's overlay text drawn for real over the 3-D view: the wire tool's label must read whole
// over a lever under the cross-hair, grey as the text is, and over the grey haze of the horizon.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "GameFrameGL.h"
#include "gui/Compositor_t.h"
#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismFactory.h"
#include "mechanisms/MechanismTypes.h"
#include "physics/Character.h"
#include "physics/Inventory.h"
#include "support/SkipOutsideCI.h"
#include "widgets/TextDisplay.h"

using namespace Quillmere;

namespace {

// Text is read at the window height the game opens with, not at the test context's 64 pixels: the
// frames are drawn into a larger canvas of their own.
constexpr int canvasSide = 768;
using Frame = std::vector<unsigned char>;

// An offscreen framebuffer with colour and depth, bound while it lives.
class Canvas {
 public:
  Canvas() {
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, canvasSide, canvasSide);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, canvasSide, canvasSide);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
  }
  ~Canvas() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, renderbuffers);
    glDeleteFramebuffers(1, &framebuffer);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  bool complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

 private:
  GLuint framebuffer = 0;
  GLuint renderbuffers[2] = {0, 0};
};

Frame readFrame() {
  Frame rgba(size_t(canvasSide * canvasSide * 4));
  glReadPixels(0, 0, canvasSide, canvasSide, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

// Whether pixel i of frame a and pixel j of frame b differ by more than the given shade.
bool differ(const Frame& a, size_t i, const Frame& b, size_t j, int by) {
  for (size_t c = 0; c < 3; ++c)
    if (std::abs(int(a[4 * i + c]) - int(b[4 * j + c])) > by) return true;
  return false;
}

// How many pixels of the text stand out from a pixel near them that is not the text's: there
// the text can be read, whatever lies behind it.
int readablePixels(const std::vector<bool>& text, const Frame& frame) {
  int readable = 0;
  for (int y = 0; y < canvasSide; ++y)
    for (int x = 0; x < canvasSide; ++x) {
      const size_t p = size_t(y * canvasSide + x);
      if (!text[p]) continue;
      bool stands = false;
      for (int dy = -2; dy <= 2 && !stands; ++dy)
        for (int dx = -2; dx <= 2 && !stands; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= canvasSide || ny >= canvasSide) continue;
          const size_t q = size_t(ny * canvasSide + nx);
          stands = !text[q] && differ(frame, p, frame, q, 40);
        }
      if (stands) ++readable;
    }
  return readable;
}

using OverlayText = GameFrameGL;

}  // namespace

TEST_F(OverlayText, TheWireLabelReadsWholeOverALeverUnderTheCrossHair) {
  if (!GLEW_ARB_framebuffer_object) ORVEL_SKIP_OUTSIDE_CI("no framebuffer objects");
  Canvas canvas;
  ASSERT_TRUE(canvas.complete());
  app->reshape(canvasSide, canvasSide);
  loadFlatLand();
  Character* player = theGame->getPlayer();
  ASSERT_NE(player, nullptr);
  ItemStack& tool = player->inventory.getItemStack(InventoryIdentifier(InventoryIdentifier::SecondRow, 0));
  tool = ItemStack::item(1, 0);
  tool.count = 1;
  theGame->selectSecondGridSlot(0);
  // A door behind the player is the chosen target, so the label names an input and an output.
  Mechanism* door = createMechanismOfType(DoorType, 8, 12, 21, 5);
  ASSERT_NE(door, nullptr);
  theGame->wireTool().start(door->id);
  // An upright lever just in front of the eye, under the cross-hair: a bar across the text.
  Mechanism* lever = createMechanismOfType(LeverType, 8, 9, 21, 5);
  ASSERT_NE(lever, nullptr);
  lever->angleX = lever->angleZ = 0.0f;
  lever->setPosition(player->getEyePosition() + player->getFacing() * 0.5f);
  theGame->interaction().setHoveredMechanism(lever->id);
  TextDisplay* label = theGame->screens().statusLabel();
  ASSERT_NE(label, nullptr);
  frame();
  ASSERT_TRUE(label->showing);
  ASSERT_EQ(label->getText(), "Input 1 -> Output 1");
  frame();
  auto draw = [&] {
    compositor->composite();
    app->draw();
    glFinish();
    return readFrame();
  };
  label->hide(false);
  const Frame withoutLabel = draw();
  label->show(false);
  const Frame withLabel = draw();

  // Where the text lies: the pixels that change with the text's colour alone, by more than half
  // the change a pixel wholly inside a glyph sees (the glyphs' soft edges aside).
  const Vertex<4, float> colour = label->format.fontColor;
  label->setFontColor(1.0f, 0.0f, 1.0f, 1.0f);
  const Frame magenta = draw();
  label->setFontColor(colour[0], colour[1], colour[2], colour[3]);
  std::vector<bool> text(size_t(canvasSide * canvasSide));
  int textPixels = 0, overGrey = 0;
  for (size_t p = 0; p < text.size(); ++p) {
    text[p] = differ(magenta, p, withLabel, p, 64);
    if (!text[p]) continue;
    ++textPixels;
    if (!differ(withoutLabel, p, withLabel, p, 24)) ++overGrey;
  }
  ASSERT_GT(textPixels, 200);
  ASSERT_GT(overGrey, 0) << "the text's colour alone does not stand out from the lever and the haze";
  EXPECT_GE(readablePixels(text, withLabel), textPixels * 19 / 20) << textPixels << " pixels of text";
}

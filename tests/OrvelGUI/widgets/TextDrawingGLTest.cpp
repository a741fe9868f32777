// Own OpenGL drawing in a widget's viewport, and text drawn from the real glyph sheet, both read
// back from the frame buffer.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "OrvelGUI/gui/GuiTestSupport.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/OrvelTypeface.h"
#include "graphics/TextureBlock.h"
#include "support/WidgetSceneGL.h"
#include "widgets/ColorPickerDisplay.h"
#include "widgets/GrayscaleSlider.h"
#include "widgets/ModelDisplayWidget.h"
#include "widgets/OpenGLWidget.h"
#include "widgets/TextDisplay.h"

namespace {

// Fills its projection's whole square [-w/2, w/2] x [-h/2, h/2] with green, and remembers the
// viewport and the matrix depths it saw.
class FillingWidget : public OpenGLWidget {
 public:
  using OpenGLWidget::OpenGLWidget;
  // Reads the modelview depth before beginGLDrawing, the viewport while inside it, and the depth
  // and viewport again after endGLDrawing, so the tests can check that the pair gives the widget
  // its own viewport and leaves the matrix stacks and window viewport as they found them.
  void customDraw() override {
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    beginGLDrawing(orthographic);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Fixed-function colour needs no shader and no texture. Texturing is turned back on and the
    // compositor's GUI shader rebound before returning, so widgets drawn after this one still get
    // their usual state.
    OrvelShaderProgram::unbind();
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 1, 0, 1);
    // For the test's 12 by 6 widget, w is 3... no: w is 6 and h is 3, so the quad spans -6..6 by
    // -3..3, which the orthographic projection is expected to map exactly onto the widget's
    // rectangle.
    const float w = getWidth() / 2, h = getHeight() / 2;
    glBegin(GL_QUADS);
    if (orthographic) {
      glVertex2f(-w, -h);
      glVertex2f(w, -h);
      glVertex2f(w, h);
      glVertex2f(-w, h);
    } else {
      // A square far bigger than the view, in front of the eye.
      glVertex3f(-100, -100, -5);
      // At depth 5 and 100 units to each side, the quad covers the whole frustum, so only the
      // viewport limits where green appears.
      glVertex3f(100, -100, -5);
      glVertex3f(100, 100, -5);
      glVertex3f(-100, 100, -5);
    }
    glEnd();
    glEnable(GL_TEXTURE_2D);
    endGLDrawing();
    if (compositor->guiShader != nullptr) compositor->guiShader->bind();
    // Read after endGLDrawing, so these values show the state that later widgets inherit.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    glGetIntegerv(GL_VIEWPORT, restored);
  }
  bool orthographic = true;
  GLint viewport[4] = {0, 0, 0, 0};
  GLint restored[4] = {0, 0, 0, 0};
  // The two depths start unequal, so a check that they match fails if customDraw never ran.
  GLint depthBefore = -1, depthAfter = -2;
};

// The GUI shader of the source tree; each test brings what else it draws with.
class TextDrawingGL : public WidgetSceneGL {
 protected:
  TextDrawingGL() : WidgetSceneGL(Resources::ShaderOnly) {}
};

// The widget spans x 10..22 and y 8..14 in GUI units, inside a square window kSide pixels on each
// side.
TEST_F(TextDrawingGL, TheViewportCoversTheWidgetAndIsRestoredAfterwards) {
  FillingWidget* view = new FillingWidget(nullptr);
  view->setPosition(10, 8, 0);
  view->setDimensions(12, 6, 1);
  render();
  EXPECT_EQ(view->depthAfter, view->depthBefore);
  // Once drawing ends, the viewport is back to the whole window.
  EXPECT_EQ(view->restored[2], kSide);
  EXPECT_EQ(view->restored[3], kSide);
  // The viewport starts at the widget's bottom-left corner in window pixels.
  EXPECT_NEAR(view->viewport[0], pixelX(10), 1);
  // GL counts rows from the bottom while GUI y grows downward, so the viewport's lower edge is the
  // widget's bottom, y 8 + 6 = 14.
  EXPECT_NEAR(view->viewport[1], pixelY(14), 1);
  // Width and height in pixels from the widget's edges, allowed one pixel of slack.
  EXPECT_NEAR(view->viewport[2], pixelX(22) - pixelX(10) + 1, 1);
  EXPECT_NEAR(view->viewport[3], pixelY(8) - pixelY(14) + 2, 1);
  // (16, 11) is the centre of the widget; (8, 11) lies left of x 10 and (16, 16) below y 14.
  EXPECT_EQ(pixelAt(16, 11), 0x00ff00u) << "inside the widget";
  EXPECT_EQ(pixelAt(8, 11), 0x000000u) << "left of it";
  EXPECT_EQ(pixelAt(16, 16), 0x000000u) << "below it";

  // The perspective form draws into the same viewport and nowhere else.
  view->orthographic = false;
  // A near plane of 0.01 leaves the quad, 5 units in front of the eye, inside the view volume.
  view->nearPlane = 0.01f;
  render();
  EXPECT_EQ(pixelAt(16, 11), 0x00ff00u);
  // x 24 lies right of the widget's edge at 22, so nothing there may be green.
  EXPECT_EQ(pixelAt(24, 11), 0x000000u);
  EXPECT_EQ(view->depthAfter, view->depthBefore);
}

TEST_F(TextDrawingGL, GlyphsOfTheRealSheetShowWhereTheLayoutPutsThem) {
  // Loads the real DejaVuSans glyph sheet from the staged resources; the sheet is expected to
  // yield 100 glyph textures.
  OrvelTypeface face(std::string(ORVEL_TEST_STAGED_RESOURCES) + "Fonts/DejaVuSans.png");
  ASSERT_EQ(face.glyphTextures.size(), 100u);
  // The compositor draws glyphs from the block this face created, so it must be set before render.
  compositor->glyphTextureBlock = face.fontTextureBlock;
  TextDisplay* text = new TextDisplay(nullptr, "");
  text->format.typeface = &face;
  text->format.fontSize = 8;
  text->setFontColor(1, 1, 1, 1);
  text->setPosition(4, 4, 0);
  text->setText("HH");
  // Sizes the widget to its text so the bounds read below match what was drawn.
  text->matchTextDimensions();
  render();
  const TextBounds b = text->getTextBounds();
  ASSERT_GT(b.width, 2.0f);
  int lit = 0, stray = 0;
  // Samples a 40 by 40 GUI area every half unit. A point counts as inside when it lies within the
  // text bounds shifted by the position 4, widened by 0.7; the lower y limit 3.3 is 4 minus 0.7.
  for (float x = 0; x < 40; x += 0.5f) {
    for (float y = 0; y < 40; y += 0.5f) {
      const bool inside =
          x >= 4 + b.x - 0.7f && x <= 4 + b.x + b.width + 0.7f && y >= 3.3f && y <= 4 + b.height + 0.7f;
      // pixelAt packs colour as 0xRRGGBB, so the low byte is blue, which white text lights fully.
      const bool on = (pixelAt(x, y) & 0xff) > 128;
      if (on && inside) ++lit;
      if (on && !inside) ++stray;
    }
  }
  EXPECT_GT(lit, 20) << "the glyphs' ink shows inside the text's bounds";
  EXPECT_EQ(stray, 0) << "and nowhere else";
  // Widgets go first, then the compositor's pointer is cleared, and only then are the block and
  // each glyph texture deleted, so nothing is left pointing at freed textures.
  ws->destroyAllWidgets();
  compositor->glyphTextureBlock = nullptr;
  delete face.fontTextureBlock;
  for (Texture* t : face.glyphTextures) delete t;
}

// Text over a background of its own colour: plain, nothing of it shows; outlined, a dark rim
// shows around its glyphs.
TEST_F(TextDrawingGL, OutlinedTextReadsOverABackgroundOfItsOwnColour) {
  OrvelTypeface face(std::string(ORVEL_TEST_STAGED_RESOURCES) + "Fonts/DejaVuSans.png");
  ASSERT_EQ(face.glyphTextures.size(), 100u);
  compositor->glyphTextureBlock = face.fontTextureBlock;
  // Each pass builds a fresh 40 by 40 backdrop and text in the same 0.5 grey, once plain and once
  // outlined.
  for (const bool outlined : {false, true}) {
    Widget* backdrop = new Widget(nullptr);
    backdrop->setDimensions(40, 40, 1);
    backdrop->setPersonalColor(0.5f, 0.5f, 0.5f, 1.0f);
    TextDisplay* text = new TextDisplay(backdrop, "");
    text->format.typeface = &face;
    text->format.fontSize = 8;
    text->setFontColor(0.5f, 0.5f, 0.5f, 1.0f);
    if (outlined) text->addTextStyle(Outlined);
    text->setPosition(4, 4, 0);
    text->setText("HH");
    text->matchTextDimensions();
    render();
    int dark = 0;
    // Counts pixels whose red, green and blue are all under 64; the grey backdrop and grey text
    // give none, so every dark pixel comes from the outline.
    forEachPixelIn(0, 0, 40, 40, [&](const unsigned char* p) {
      if (p[0] < 64 && p[1] < 64 && p[2] < 64) ++dark;
    });
    if (outlined)
      EXPECT_GT(dark, 20) << "the rim shows";
    else
      EXPECT_EQ(dark, 0) << "plain text of the background's colour leaves no mark";
    // Clears the scene so the outlined pass starts from an empty tree.
    ws->destroyAllWidgets();
  }
  compositor->glyphTextureBlock = nullptr;
  delete face.fontTextureBlock;
  for (Texture* t : face.glyphTextures) delete t;
}

TEST_F(TextDrawingGL, AModelDisplayWithoutAModelDrawsItsGridAndLeavesTheStateAsItFoundIt) {
  // Built with a null model, so only the view's grid is drawn.
  ModelDisplayWidget* view = new ModelDisplayWidget(nullptr, static_cast<OrvelModel*>(nullptr));
  view->removeDrawingFlag(DoubleSegmented);
  view->addDrawingFlag(NoBackground);
  view->setPosition(8, 8, 0);
  view->setDimensions(20, 20, 1);
  // Both stack depths are read around render to prove the 3D view pushes and pops as many matrices
  // as it uses.
  GLint depthBefore = 0, depthAfter = 0, projectionBefore = 0, projectionAfter = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionBefore);
  render();
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionAfter);
  EXPECT_EQ(depthAfter, depthBefore);
  EXPECT_EQ(projectionAfter, projectionBefore);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << "the GUI after it is not lit";
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kSide);
  EXPECT_EQ(viewport[3], kSide);
  int grey = 0;
  // Walks row 18 across x 10..25, inside the widget's 8..28, and counts pixels whose green byte
  // exceeds 60 as grid lines.
  for (float x = 10; x < 26; x += 1)
    if (((pixelAt(x, 18) >> 8) & 0xff) > 60) ++grey;
  EXPECT_GT(grey, 4) << "grid lines across the view";
  // (4, 18) lies left of the widget and (18, 32) below its bottom at 28.
  EXPECT_EQ(pixelAt(4, 18), 0x000000u) << "nothing outside the widget";
  EXPECT_EQ(pixelAt(18, 32), 0x000000u);
}

TEST_F(TextDrawingGL, ColourFieldsDrawTheirColoursEvenWithoutTheirShader) {
  ColorPickerDisplay* field = new ColorPickerDisplay(nullptr);
  field->setPosition(2, 2, 0);
  field->setDimensions(24, 24, 1);
  field->addDrawingFlag(NoBackground);
  GrayscaleSlider* bar = new GrayscaleSlider(nullptr);
  bar->setPosition(30, 2, 0);
  bar->setDimensions(4, 24, 1);
  bar->setBaseColor(Vertex<3, float>(0, 0, 1));
  render();
  // Matches when each of red, green and blue differs from the wanted value by at most 40.
  auto near = [](uint32_t got, uint32_t want) {
    for (int shift : {16, 8, 0}) {
      const int a = (got >> shift) & 0xff, b = (want >> shift) & 0xff;
      if (a - b > 40 || b - a > 40) return false;
    }
    return true;
  };
  // The field spans 2..26 on both axes: red at its top-left corner, cyan at x 14 on its top row,
  // grey along its bottom.
  EXPECT_PRED2(near, pixelAt(2.4f, 2.4f), 0xff0000u) << "red at the top left";
  EXPECT_PRED2(near, pixelAt(14, 3), 0x00ffffu) << "cyan half way along the top";
  EXPECT_PRED2(near, pixelAt(14, 25), 0x808080u) << "grey along the bottom";
  // The bar spans x 30..34 and y 2..26, fading from white at the top through its blue base colour
  // to black at the bottom.
  EXPECT_PRED2(near, pixelAt(31, 3), 0xffffffu) << "white at the bar's top";
  EXPECT_PRED2(near, pixelAt(31, 14), 0x0000ffu) << "its colour in the middle";
  EXPECT_PRED2(near, pixelAt(31, 25), 0x000000u) << "black at its bottom";
  // Drawing the fields must leave 2D texturing enabled for the GUI.
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

}  // namespace

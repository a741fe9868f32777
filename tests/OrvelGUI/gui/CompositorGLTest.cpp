// The GUI drawn for real: widgets of known colours and textures composited, drawn through the
// GUI's shader and atlases, and read back from the frame buffer.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GuiTestSupport.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"
#include "support/WidgetSceneGL.h"
#include "widgets/OpenGLWidget.h"

namespace {

// A texture of one colour.
Texture* solidTexture(unsigned char r, unsigned char g, unsigned char b) {
  // Builds an opaque 8 × 8 RGBA texture, four bytes per texel.
  const int side = 8;
  unsigned char* data = new unsigned char[side * side * 4];
  for (int i = 0; i < side * side; ++i) {
    data[4 * i] = r;
    data[4 * i + 1] = g;
    data[4 * i + 2] = b;
    data[4 * i + 3] = 255;
  }
  return new Texture(side, side, data);
}

// Draws a quad of its inherited colour over its whole rectangle with OpenGL.
class PaintingWidget : public OpenGLWidget {
 public:
  using OpenGLWidget::OpenGLWidget;
  // Counts its calls and sets the GUI shader aside to draw with fixed-function OpenGL. The quad
  // takes the red and blue of inheritedColor with zero green, so a white inheritance shows as
  // magenta. Corners go through globalTransform to land where the widget is. Texturing and the GUI
  // shader are restored afterwards so later array ranges draw as before.
  void customDraw() override {
    ++draws;
    OrvelShaderProgram::unbind();
    glDisable(GL_TEXTURE_2D);
    glColor4f(inheritedColor[0], 0, inheritedColor[2], 1);
    const OrvelTransformation& t = globalTransform;
    glBegin(GL_QUADS);
    for (const auto& c :
         {V3f(0, 0, 0), V3f(getWidth(), 0, 0), V3f(getWidth(), getHeight(), 0), V3f(0, getHeight(), 0)}) {
      const Vertex<3, float> p = t.transformPoint(c);
      glVertex3f(p[0], p[1], p[2]);
    }
    glEnd();
    glEnable(GL_TEXTURE_2D);
    if (compositor->guiShader != nullptr) compositor->guiShader->bind();
  }
  int draws = 0;
};

// The GUI shader of the source tree and an atlas of one red texture as the widget atlas.
class CompositorGL : public WidgetSceneGL {
 protected:
  // Takes only the shader from the scene's resources; the atlas is built in SetUp.
  CompositorGL() : WidgetSceneGL(Resources::ShaderOnly) {}

  // Stops after a fatal failure in the base setup so no atlas is built without a context. The red
  // texture goes into the widget atlas so widgets using it draw from that atlas.
  void SetUp() override {
    WidgetSceneGL::SetUp();
    if (HasFatalFailure()) return;
    red = solidTexture(255, 0, 0);
    atlas = new TextureBlock({red});
    atlas->build(true);
    compositor->widgetTextureBlock = atlas;
  }
  // Widgets go first because they refer to the atlas and texture deleted next.
  void TearDown() override {
    destroyWidgets();
    delete atlas;
    delete red;
    WidgetSceneGL::TearDown();
  }

  Texture* red = nullptr;
  TextureBlock* atlas = nullptr;
};

// Extracts one 8-bit channel of a 0xRRGGBB pixel: shift 16 for red, 8 for green.
uint32_t channel(uint32_t rgb, int shift) { return (rgb >> shift) & 0xff; }

// The parent covers 4..20 and the child 12..28. So (16, 16) lies in both, while (23, 16) and (16,
// 23) lie in the child but past the parent's edge at 20.
TEST_F(CompositorGL, TexturedChildAppearsInsideItsParentOnly) {
  ASSERT_GT(ws->guiWidth, 30);
  Widget* parent = new Widget(nullptr);
  parent->setPosition(4, 4, 0);
  parent->setDimensions(16, 16, 1);
  parent->setPersonalColor(0, 1, 0, 1);
  Widget* child = new Widget(parent);
  child->setPosition(8, 8, 0);
  child->setDimensions(16, 16, 1);
  child->setTexture(red);
  render();

  EXPECT_EQ(pixelAt(6, 6), 0x00ff00u) << "the parent's own colour";
  EXPECT_EQ(pixelAt(16, 16), 0xff0000u) << "the child's texture, inside the parent";
  EXPECT_EQ(pixelAt(23, 16), 0x000000u) << "the child beyond the parent's edge is clipped";
  EXPECT_EQ(pixelAt(16, 23), 0x000000u) << "below the parent too";
  EXPECT_EQ(pixelAt(30, 30), 0x000000u) << "nothing there";

  // A change of one widget shows at the next frame.
  child->setPersonalColor(1, 1, 1, 0.5f);
  // The half-transparent white over the red texture blends with the green beneath: red 0.5 × 255
  // and green 0.5 × 255, about 128 each.
  render();
  EXPECT_NEAR(channel(pixelAt(16, 16), 16), 128, 3);
  EXPECT_NEAR(channel(pixelAt(16, 16), 8), 128, 3) << "blended over the parent's green";
}

// The tint's blue background shows outside the view. Inside, the custom quad renders the inherited
// white as red plus blue, and the textured child covering 4..8 is drawn after it.
TEST_F(CompositorGL, SelfDrawingWidgetsDrawBetweenTheArrayRanges) {
  Widget* tint = new Widget(nullptr);
  tint->setDimensions(30, 30, 1);
  tint->setFamilyColor(1, 1, 1, 1);
  tint->setPersonalColor(0, 0, 1, 1);
  PaintingWidget* view = new PaintingWidget(tint);
  view->setPosition(2, 2, 0);
  view->setDimensions(20, 20, 1);
  Widget* above = new Widget(view);
  above->setPosition(2, 2, 0);
  above->setDimensions(4, 4, 1);
  above->setTexture(red);
  render();
  EXPECT_EQ(view->draws, 1);
  EXPECT_EQ(pixelAt(1, 1), 0x0000ffu) << "the tint's background";
  EXPECT_EQ(pixelAt(12, 12), 0xff00ffu) << "the custom drawing over the view's own quad";
  EXPECT_EQ(pixelAt(5, 5), 0xff0000u) << "a child of higher priority over the custom drawing";
}

// A texture found in the widget atlas does not register the widget as an extra-texture user. A
// texture absent from it is added to the extra atlas, and the widget is recorded as its user.
TEST_F(CompositorGL, ATextureOutsideTheWidgetAtlasGoesToTheExtraAtlas) {
  Texture* blue = solidTexture(0, 0, 255);
  TextureBlock* extra = new TextureBlock();
  compositor->extraTextureBlock = extra;
  Widget* w = new Widget(nullptr);
  w->setDimensions(10, 10, 1);
  w->setTexture(red);
  render();
  EXPECT_EQ(pixelAt(5, 5), 0xff0000u);
  EXPECT_FALSE(compositor->extraTextureUsers.count(w));
  w->setTexture(blue);
  render();
  EXPECT_TRUE(extra->hasTexture(blue));
  EXPECT_TRUE(compositor->extraTextureUsers.count(w));
  const float* t = compositor->vertexArray->accT(0, 0);
  EXPECT_GE(t[0], 99.0f);
  EXPECT_EQ(pixelAt(5, 5), 0x0000ffu);
  // The extra atlas is detached and the widgets destroyed before the atlas and texture they use
  // are deleted.
  compositor->extraTextureBlock = nullptr;
  ws->destroyAllWidgets();
  delete extra;
  delete blue;
}

// A cursor with no texture leaves the scene unchanged. After a textured cursor is pushed with no
// GUI shader and shaders disabled, rendering must still leave the shader stack empty and depth
// testing on, and the same holds once the shader is restored.
TEST_F(CompositorGL, ACursorWithoutTextureOrShaderIsSkipped) {
  Widget* w = new Widget(nullptr);
  w->setDimensions(10, 10, 1);
  w->setPersonalColor(0, 1, 0, 1);
  ws->setCursor();
  ASSERT_EQ(ws->cursorStack.size(), 1u);
  render();
  EXPECT_EQ(pixelAt(5, 5), 0x00ff00u);
  ws->pushCursor(red);
  compositor->guiShader = nullptr;
  app->noShaders = true;
  render();
  EXPECT_TRUE(app->shaderStack.empty());
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  compositor->guiShader = shader;
  app->noShaders = false;
  render();
  EXPECT_TRUE(app->shaderStack.empty());
}

}  // namespace

/*
 * Draws one hotbar display and builds the mechanism model cache. update() advances spin, creates
 * the count text on first call, and keeps that text equal to the count of the inventory stack at
 * identifier. customDraw draws the stack as a tilted cube for a block, a flat quad for a covering,
 * a textured quad for a tool, or a cached model for a mechanism, then restores GUI GL state.
 * MechanismModelCache draws each mechanism prototype once into its own array and records a size
 * used to scale the picture. This file's cache uses the horizontal-diagonal size; ItemStackWidget
 * keeps a second cache built without it.
 */
#include "shell/ItemDisplayWidget.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/LLVertexArray.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/TextureBlock.h"
#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"
#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismFactory.h"
#include "mechanisms/MechanismTypes.h"
#include "physics/Inventory.h"
#include "shell/InventoryWidget.h"
#include "shell/ToolTextures.h"
#include "widgets/TextDisplay.h"
#include "world/BlockTypes.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// These are the corners of a cube from -1 to 1 on each axis, scaled when drawn.
const float cubeCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Each face lists four corner indices, in the order that matches the four texture corners. Face 0
// is the z = -1 face and face 1 the z = +1 face.
const int cubeFaces[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

// Built on the first mechanism drawn by any display, then reused.
MechanismModelCache displayModels;

// The atlas corners of the texture set a cube face shows: bottom, top, or the side.
const float (*faceCorners(const BlockType& type, int face))[2] {
  // A face whose own texture pointer is null falls back to the side set at index 0.
  if (face == 0 && type.bottomTexture != nullptr) return type.faceCorners[1];
  if (face == 1 && type.topTexture != nullptr) return type.faceCorners[2];
  return type.faceCorners[0];
}

// Drawing leaves the block atlas on unit 0; this puts the widget atlas back for the GUI drawing
// that follows.
void bindGuiUnit0() {
  if (compositor != nullptr)
    if (TextureBlock* atlas = compositor->getWidgetTextureBlock()) atlas->bindToUnit0();
}

}  // namespace

void MechanismModelCache::build(bool horizontalDiagonal) {
  // built is set before the work, so the models are drawn only once even if later calls pass a
  // different flag.
  if (built) return;
  built = true;
  const size_t count = mechanismTypes().size();
  models.assign(count, nullptr);
  sizes.assign(count, 0.0f);
  for (size_t t = 0; t < count; ++t) {
    Mechanism* prototype = mechanismPrototype(int64_t(t));
    // A type without a prototype keeps a null model and size 0, so model() returns null for it.
    if (prototype == nullptr) continue;
    prototype->position = Vertex<3, float>();
    prototype->angleX = prototype->angleZ = 0.0f;
    // Every prototype is drawn in the same pose: at the origin, with no x or z angle, and face 5.
    prototype->face = 5;
    auto* array =
        new LLVertexArray(LLVertexArray::Position | LLVertexArray::Normal | LLVertexArray::Color4, 1, 0);
    prototype->draw(*array);
    models[t] = array;
    float largest[3] = {0, 0, 0}, smallest[3] = {1000, 1000, 1000};
    // Per axis, the extent is the largest minus the smallest absolute coordinate: x values -0.5,
    // 0.2, 0.5 give 0.5 - 0.2 = 0.3.
    for (int v = 0; v < array->activeSize; ++v) {
      const float* p = array->accV(v);
      for (int k = 0; k < 3; ++k) {
        largest[k] = std::max(largest[k], std::fabs(p[k]));
        smallest[k] = std::min(smallest[k], std::fabs(p[k]));
      }
    }
    float m[3];
    for (int k = 0; k < 3; ++k) m[k] = largest[k] - smallest[k];
    // For extents (3, 4, 2) the diagonal is 5, which beats 2 and gives 5. Without the flag the
    // result is max(3, 2) = 3, and the y extent is ignored.
    if (horizontalDiagonal) {
      const float diagonal = std::sqrt(m[0] * m[0] + m[1] * m[1]);
      sizes[t] = diagonal >= m[2] ? diagonal : m[2];
    } else {
      sizes[t] = m[0] >= m[2] ? m[0] : m[2];
    }
  }
}

ItemDisplayWidget::ItemDisplayWidget(Widget* parent, Inventory* inventory)
    : OpenGLWidget(parent), inventory(inventory) {
  nearPlane = 0.001f;
  farPlane = 200.0f;
}

ItemDisplayWidget::~ItemDisplayWidget() = default;

void ItemDisplayWidget::setInventory(Inventory* newInventory) { inventory = newInventory; }

void ItemDisplayWidget::update(float dt) {
  OpenGLWidget::update(dt);
  // Angles passed to glRotatef are in degrees, so a selected display turns by the summed dt in
  // degrees.
  spin += dt;
  // The count text is created on the first update, not in the constructor.
  if (countText == nullptr) {
    countText = new TextDisplay(this, "");
    countText->orientFromParent(BottomLeft);
    countText->orientFromPersonal(BottomLeft);
    countText->setPosition(0.0f, 0.0f, 0.0f);
    countText->setDimensions(1.0f, 1.5f, 1.0f);
    countText->makeProportional(ProportionalWidth);
    countText->setHorizontalTextAlignment(Centered);
    countText->setFontSize(1.5f);
    countText->setFontColor(1.0f, 1.0f, 1.0f, 1.0f);
  }
  if (inventory == nullptr) return;
  const ItemStack& stack = inventory->getItemStack(identifier);
  // A zero count shows no text. setText runs only when the text changes.
  const std::string text = stack.count != 0 ? std::to_string(stack.count) : std::string();
  if (countText->getText() != text) countText->setText(text);
}

void ItemDisplayWidget::customDraw() {
  if (inventory == nullptr || currentWorld == nullptr || blockAtlas == nullptr) return;
  const ItemStack stack = inventory->getItemStack(identifier);
  // Nothing is drawn for an empty or zero stack, and this check comes before beginGLDrawing.
  if (stack.category == ItemCategory::Empty || stack.count == 0) return;
  beginGLDrawing(false);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  // Blocks and tools use fixed-function texturing; only the mechanism branch binds the inventory
  // shader.
  OrvelShaderProgram::unbind();
  blockAtlas->bindToUnit0();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Nearest filtering holds only during this draw; linear filtering is set again at the end.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glEnable(GL_TEXTURE_2D);
  if (stack.category == ItemCategory::Blocks) {
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.06f);
    if (isBlockId(stack.itemId)) {
      const BlockType& type = blockTypes[stack.itemId];
      // The cube is tilted 60 degrees toward the viewer about x and, when the display is selected,
      // also turned about z.
      glRotatef(-60.0f, 1.0f, 0.0f, 0.0f);
      if (selected) glRotatef(spin, 0.0f, 0.0f, 1.0f);
      glBegin(GL_QUADS);
      for (int f = 0; f < 6; ++f) {
        const float(*uv)[2] = faceCorners(type, f);
        for (int k = 0; k < 4; ++k) {
          const float* c = cubeCorners[cubeFaces[f][k]];
          glTexCoord2f(uv[k][0], uv[k][1]);
          glVertex3f(0.011f * c[0], 0.011f * c[1], 0.011f * c[2]);
        }
      }
      glEnd();
    } else if (isCoveringId(stack.itemId)) {
      const CoveringType& covering = coveringTypes[stack.itemId];
      // The covering's aspect sets the quad's x scale, or 1 when height is 0: width 2 and height 1
      // give a quad twice as wide as tall. Every vertex lies at z = 0 and uses the covering's four
      // corners.
      const float r = covering.height != 0.0f ? covering.width / covering.height : 1.0f;
      glBegin(GL_QUADS);
      for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k) {
          const float* c = cubeCorners[cubeFaces[f][k]];
          glTexCoord2f(covering.corners[k][0], covering.corners[k][1]);
          glVertex3f(0.011f * c[0] * r, 0.011f * c[1], 0.0f);
        }
      glEnd();
    }
  } else if (stack.category == ItemCategory::Tools) {
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -2.0f);
    // The texture is null for an id outside 0..toolCount-1.
    Texture* t = stack.itemId >= 0 && stack.itemId < toolCount ? toolTextures[stack.itemId].texture : nullptr;
    const float quad[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (int n = 0; n < 6; ++n)
      for (int k = 0; k < 4; ++k) {
        const Vertex<2, float> uv = blockAtlas->mapTexCoord(t, corner[k][0], corner[k][1]);
        glTexCoord2f(uv[0], uv[1]);
        glVertex3f(quad[k][0], quad[k][1], 0.0f);
      }
    glEnd();
  } else if (stack.category == ItemCategory::Mechanisms) {
    displayModels.build(true);
    if (LLVertexArray* model = displayModels.model(stack.itemId)) {
      // The model is pushed back four sizes from the eye: a size of 0.5 puts it at z = -2.
      const float m = displayModels.sizes[size_t(stack.itemId)];
      if (OrvelShaderProgram* shader = InventoryWidget::inventoryShader()) {
        shader->bind();
        shader->setUniform("tex0", 0);
        shader->setUniform("tex1", 1);
        shader->setUniform("tex2", 2);
      }
      blockAtlas->bindToUnit0();
      if (compositor != nullptr)
        if (TextureBlock* glyphs = compositor->getGlyphTextureBlock()) glyphs->bindToUnit2();
      glLoadIdentity();
      glTranslatef(0.0f, 0.0f, m * -4.0f);
      glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
      // A selected model turns at about 0.91 of the block cube's rate.
      if (selected) glRotatef(spin * 0.9090909090909091f, 0.0f, 0.0f, 1.0f);
      model->drawElements(GL_QUADS, 0, -1);
      LLVertexArray::unbind();
    }
  }
  // Restores GUI state: no depth test or culling, the conflux shader, the widget atlas on unit 0,
  // then linear filtering on that atlas.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  if (conflux != nullptr) conflux->applyShader();
  bindGuiUnit0();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  endGLDrawing();
}

}  // namespace Quillmere

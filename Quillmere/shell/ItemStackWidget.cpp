/*
 * Keeps one inventory slot's count text and tooltip in step with its stack and draws its icon.
 * update() compares the stack against the last count and item it showed, so text is set only on
 * change. drawIcon() draws at the current matrix origin, which InventoryWidget::customDraw has
 * already moved to the slot centre, and leaves the matrix as it found it. Icons pass texture
 * coordinates through glNormal3f for the shader bound by the window. Mechanism icons use a
 * file-level model cache built on first need with the x/z size measure.
 */
#include "shell/ItemStackWidget.h"

#include <GL/glew.h>

#include <cmath>
#include <string>

#include "geometry/LLVertexArray.h"
#include "graphics/TextureBlock.h"
#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismFactory.h"
#include "physics/Inventory.h"
#include "shell/ItemDisplayWidget.h"
#include "shell/ToolTextures.h"
#include "widgets/TextDisplay.h"
#include "widgets/Tooltip.h"
#include "world/BlockTypes.h"

namespace Quillmere {

namespace {

// A unit quad centred on the origin, with its texture corners listed in the same order.
const float quadCorners[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
const float textureCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Kept apart from the display cache because it is built with build(false).
MechanismModelCache iconModels;

// One textured quad scaled per axis, then its black outline (the normal (-1, -1, -1) tells the
// shader to draw the plain colour).
void drawFlatIcon(float kx, float ky, const float (*uv)[2]) {
  // Edges join corner k to (k + 1) % 4, so the last edge runs from corner 3 back to 0. White is
  // restored afterwards so the next icon is not tinted black.
  glBegin(GL_QUADS);
  for (int k = 0; k < 4; ++k) {
    glNormal3f(uv[k][0], uv[k][1], 0.0f);
    glVertex3f(quadCorners[k][0] * kx, quadCorners[k][1] * ky, 0.0f);
  }
  glEnd();
  glLineWidth(1.0f);
  glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
  glBegin(GL_LINES);
  for (int k = 0; k < 4; ++k) {
    const int n = (k + 1) % 4;
    glNormal3f(-1.0f, -1.0f, -1.0f);
    glVertex3f(quadCorners[k][0] * kx, quadCorners[k][1] * ky, 0.0f);
    glNormal3f(-1.0f, -1.0f, -1.0f);
    glVertex3f(quadCorners[n][0] * kx, quadCorners[n][1] * ky, 0.0f);
  }
  glEnd();
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

std::string itemTooltipText(int32_t category, int64_t itemId) {
  // This fallback stays whenever no branch below names the item.
  std::string text = "I don't suppose you know why there isn't a tooltip here, do you?";
  if (category == ItemCategory::Blocks) {
    if (isBlockId(itemId)) text = blockTypes[itemId].name;
    // If an id passed both checks, the covering's name would win because it is assigned last.
    if (isCoveringId(itemId)) text = coveringTypes[itemId].name;
  } else if (category == ItemCategory::Tools) {
    const char* tools[4] = {"Wire", "Pick", "Grappling Hook", "Gravity Gun"};
    // Only ids 0 to 3 have names; any other id keeps the fallback.
    if (itemId >= 0 && itemId < 4) text = tools[itemId];
  } else if (category == ItemCategory::Mechanisms) {
    if (Mechanism* prototype = mechanismPrototype(itemId)) text = prototype->getTooltip();
  }
  return text;
}

ItemStackWidget::ItemStackWidget(Widget* parent, Inventory* inventory, InventoryIdentifier identifier)
    : Widget(parent), inventory(inventory), identifier(identifier) {
  // The count text is made on the parent, not the slot, so the parent places it;
  // addItemStackWidgets puts it over the slot.
  countText = new TextDisplay(parent, "");
  countText->setFontColor(1.0f, 1.0f, 1.0f, 1.0f);
  countText->setFontSize(1.5f);
}

ItemStackWidget::~ItemStackWidget() = default;

void ItemStackWidget::setInventory(Inventory* newInventory) { inventory = newInventory; }

void ItemStackWidget::update(float dt) {
  Widget::update(dt);
  if (inventory == nullptr) return;
  const ItemStack stack = inventory->getItemStack(identifier);
  // shownCount starts at 0, so a stack whose count stays 0 never sets text and keeps the empty
  // text it was created with.
  if (stack.count != shownCount) {
    countText->setText(stack.count != 0 ? std::to_string(stack.count) : std::string());
    shownCount = stack.count;
  }
  // An empty slot drops its tooltip and clears the pointer, so the next item creates a new one.
  if (stack.category == ItemCategory::Empty) {
    if (tooltip != nullptr) {
      tooltip->die();
      tooltip = nullptr;
    }
    return;
  }
  // The tooltip is left alone while the slot holds the same item; a new item rewrites its text or
  // creates it.
  if (tooltip != nullptr && stack.category == tooltipCategory && stack.itemId == tooltipItem) return;
  tooltipCategory = stack.category;
  tooltipItem = stack.itemId;
  const std::string text = itemTooltipText(stack.category, stack.itemId);
  if (tooltip != nullptr)
    tooltip->setText(text);
  else
    tooltip = new Tooltip(this, text);
}

void ItemStackWidget::drawIcon() {
  if (inventory == nullptr || blockAtlas == nullptr) return;
  const ItemStack stack = inventory->getItemStack(identifier);
  if (stack.category == ItemCategory::Empty || stack.count == 0) return;
  const float W = getWidth();
  if (stack.category == ItemCategory::Blocks) {
    // Blocks fill about 0.63 of the slot width and show their side texture set: W = 3 gives 1.9. A
    // covering scales that by its own width and height.
    const float k = W * 0.6333333333333333f;
    if (isBlockId(stack.itemId)) {
      drawFlatIcon(k, k, blockTypes[stack.itemId].faceCorners[0]);
    } else if (isCoveringId(stack.itemId)) {
      const CoveringType& covering = coveringTypes[stack.itemId];
      drawFlatIcon(k * covering.width, k * covering.height, covering.corners);
    }
  } else if (stack.category == ItemCategory::Tools) {
    // Tools fill two thirds of the width (2 for W = 3); the inverse scale afterwards undoes the
    // scale without a push/pop.
    const float k = W * 0.6666666666666666f;
    Texture* t = stack.itemId >= 0 && stack.itemId < toolCount ? toolTextures[stack.itemId].texture : nullptr;
    glScalef(k, k, k);
    glBegin(GL_QUADS);
    for (int c = 0; c < 4; ++c) {
      const Vertex<2, float> uv = blockAtlas->mapTexCoord(t, textureCorners[c][0], textureCorners[c][1]);
      glNormal3f(uv[0], uv[1], 0.0f);
      glVertex3f(quadCorners[c][0], quadCorners[c][1], 0.0f);
    }
    glEnd();
    glScalef(1.0f / k, 1.0f / k, 1.0f / k);
  } else if (stack.category == ItemCategory::Mechanisms) {
    iconModels.build(false);
    LLVertexArray* model = iconModels.model(stack.itemId);
    if (model == nullptr) return;
    // m is a reference into the cache, so the 0.01 floor is stored back. W = 3 and m = 0.5 give k
    // = 2. The reverse rotation and inverse scale then restore the matrix.
    float& m = iconModels.sizes[size_t(stack.itemId)];
    if (std::fabs(m) < 0.01f) m = 0.01f;
    const float k = W * 0.3333333333333333f / m;
    glScalef(k, k, k);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    model->drawElements(GL_QUADS, 0, -1);
    LLVertexArray::unbind();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glScalef(1.0f / k, 1.0f / k, 1.0f / k);
  }
}

}  // namespace Quillmere

/*
 * Builds and draws the inventory window. layout() creates twenty hotbar displays on the parent
 * widget, one block of slots per inventory category with a centred label above each, and the
 * held-stack widget. It wires every slot and display press through the signal registry to
 * itemStackClicked with that slot's identifier, which swaps the slot with the held stack.
 * customDraw draws each slot's icon in a window-sized orthographic view, then the held stack at
 * the pointer. The file-level shader is shared with ItemDisplayWidget through inventoryShader().
 * layout() must run before anything is drawn or setInventory reaches the children.
 */
#include "shell/InventoryWidget.h"

#include <GL/glew.h>

#include <memory>

#include "core/SignalRegistry_t.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/TextureBlock.h"
#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"
#include "gui/GuiResources.h"
#include "gui/WindowingSystem_t.h"
#include "physics/Inventory.h"
#include "shell/ItemDisplayWidget.h"
#include "shell/ItemStackWidget.h"
#include "shell/WorldFiles.h"
#include "widgets/TextDisplay.h"
#include "world/BlockTypes.h"

namespace Quillmere {

namespace {

// Owned at file scope for the rest of the run. It stays null until a window is constructed while
// GL is ready, so every user checks it before binding.
std::unique_ptr<OrvelShaderProgram> sharedShader;

}  // namespace

// Returns null until some window has built the program; ItemDisplayWidget uses it to draw
// mechanism models.
OrvelShaderProgram* InventoryWidget::inventoryShader() { return sharedShader.get(); }

InventoryWidget::InventoryWidget(Widget* parent, Inventory* inventory, Texture* slotTexture)
    : OpenGLWidget(parent), inventory(inventory), slotTexture(slotTexture) {
  setZ(1.0f);
  nearPlane = 0.01f;
  farPlane = 10.0f;
  // Only the first window constructed while the GL context is ready compiles the program, and
  // later windows reuse it. If GL was not ready for an earlier window, a later one still builds
  // it.
  if (!sharedShader && conflux != nullptr && conflux->glReady) {
    const std::string folder = resourceRoot() + "../Quillmere/Resources/";
    sharedShader = std::make_unique<OrvelShaderProgram>(folder + "InventoryWidget.vertex",
                                                        folder + "InventoryWidget.fragment", "");
  }
}

InventoryWidget::~InventoryWidget() = default;

bool InventoryWidget::keyPressed(InputEvent& event) { return OpenGLWidget::keyPressed(event); }
// Presses and moves return true without going to OpenGLWidget, while keys are passed on to it.
bool InventoryWidget::mousePressed(InputEvent& event) { return true; }
bool InventoryWidget::mouseMoved(InputEvent& event) { return true; }

void InventoryWidget::layout() {
  SignalRegistry_t* registry = getSignalRegistry();
  Widget* game = getParent();
  // The displays are children of the parent widget, not of this window. Grid 0 uses row code -3
  // and grid 1 uses -4, with the loop index as slot: grid 1, i = 7 gives identifier (-4, 7).
  for (int grid = 0; grid < 2; ++grid)
    for (int i = 0; i < 10; ++i) {
      auto* display = new ItemDisplayWidget(game, inventory);
      display->orientFromParent(BottomLeft);
      display->orientFromPersonal(BottomLeft);
      display->setTexture(slotTexture);
      const InventoryIdentifier id(grid == 0 ? -3 : -4, i);
      display->identifier = id;
      // The identifier is bound into the connection, so a press calls itemStackClicked(id) for
      // this display.
      registry->connect(display, "mouse pressed", this, &InventoryWidget::itemStackClicked, id);
      (grid == 0 ? firstGridDisplays : secondGridDisplays)[i] = display;
    }
  setTexture(findWidgetTexture("window background"));
  addDrawingFlag(DoubleSegmented);
  setPersonalColor(0.6f, 0.6f, 0.6f, 1.0f);

  const char* titles[4] = {"Blocks", "Tools", "Mechanisms", "Gear"};
  // Labels are created in the order Tools, Mechanisms, Blocks, Gear, but each is stored at its own
  // index, so labels[0] is still "Blocks".
  const int creationOrder[4] = {1, 2, 0, 3};
  for (int c : creationOrder) labels[c] = new TextDisplay(this, titles[c]);

  // Slots start one unit in from the window's bottom-left corner.
  Vertex<3, float> position(1.0f, 1.0f, 0.0f);
  for (int c = 0; c < 4; ++c) {
    labels[c]->setFontSize(1.5f);
    labels[c]->setY(0.5f);
    const float start = position[0];
    // addItemStackWidgets moves position through this category's slots; the returned value is
    // where the next slot would have gone.
    const Vertex<3, float> end = addItemStackWidgets(position, c);
    const double width = labels[c]->getTextBounds().width;
    // Centres the label over the span it covers: start 1, end 13.6 and text width 4 give x = (12.6
    // - 4) / 2 + 1 = 5.3.
    labels[c]->setX(float(((double(end[0]) - start) - width) * 0.5 + start));
    // Leaves a gap of 0.3 slot between categories (0.9 units with slotSize 3).
    position = Vertex<3, float>(end[0] + slotSize * 0.3f, end[1], end[2]);
  }

  // The held stack has no grid place of its own; it is drawn at the pointer by customDraw.
  heldStackWidget =
      new ItemStackWidget(this, inventory, InventoryIdentifier(InventoryIdentifier::HeldStack, 0));
  heldStackWidget->setDimensions(3.0f, 3.0f, 1.0f);
  heldStackWidget->addDrawingFlag(NoBackground);
  // The lock makes the held-stack widget ignore presses, so they reach the slots beneath it.
  heldStackWidget->changeMousePressLockCount(1);
  heldStackWidget->countText->hide(false);

  // Removes the trailing 0.3-slot gap and adds a one-unit right margin to match the left one: a
  // final position x of 30.9 gives width 30.9 - 0.9 + 1 = 31.
  setWidth(position[0] + slotSize * -0.3f + 1.0f);
  // With stacksPerColumn 4 and slotSize 3, the height is 4 * 3 * 1.1 + 3 = 16.2.
  setHeight(float(stacksPerColumn) * slotSize * 1.1f + 3.0f);
  centerHorizontally();
  // Places the window so its y plus its height sits five units below the parent's height.
  if (game != nullptr) setY(game->getHeight() - getHeight() - 5.0f);
  // From here on, customDraw draws and setInventory forwards the inventory to the children.
  laidOut = true;
}

Vertex<3, float> InventoryWidget::addItemStackWidgets(Vertex<3, float>& position, int64_t category) {
  SignalRegistry_t* registry = getSignalRegistry();
  const float s = slotSize;
  // With no inventory the category has no slots, and position comes back unchanged.
  const size_t count = inventory != nullptr ? inventory->getItemStacks(category).size() : 0;
  for (size_t i = 0; i < count; ++i) {
    const InventoryIdentifier id(category, int64_t(i));
    auto* w = new ItemStackWidget(this, inventory, id);
    w->setPosition(position);
    w->setDimensions(s, s, s);
    w->setTexture(slotTexture);
    w->orientFromParent(BottomLeft);
    w->orientFromPersonal(BottomLeft);
    w->setDrawPriority(5);
    // The count text is a separate widget on this window. It is placed at the same corner as its
    // slot and drawn above it (priority 15 against 5).
    TextDisplay* count = w->countText;
    count->orientFromParent(BottomLeft);
    count->orientFromPersonal(BottomLeft);
    count->setDrawPriority(15);
    count->setPosition(position);
    count->setHorizontalTextAlignment(Centered);
    count->setDimensions(s, 1.5f, 0.0f);
    registry->connect(w, "mouse pressed", this, &InventoryWidget::itemStackClicked, id);
    // The count text covers part of the slot, so its presses must be wired too or they would miss
    // the swap.
    registry->connect(count, "mouse pressed", this, &InventoryWidget::itemStackClicked, id);
    stackWidgets.push_back(w);
    // After each full column, y goes back to 1 and x steps 1.05 slots right; otherwise y steps
    // 1.05 slots up. With s = 3, the fourth slot moves the next one to x = 1 + 3.15 = 4.15, y = 1.
    if (int64_t(i + 1) % stacksPerColumn == 0) {
      position[1] = 1.0f;
      position[0] = float(double(position[0]) + double(s) * 1.05);
    } else {
      position[1] = float(double(position[1]) + double(s) * 1.05);
    }
  }
  return position;
}

void InventoryWidget::itemStackClicked(InventoryIdentifier identifier) {
  // The swap itself happens in Inventory; with no inventory, presses do nothing.
  if (inventory != nullptr) inventory->swapWithHeldStack(identifier);
}

void InventoryWidget::setInventory(Inventory* newInventory) {
  // Before layout there are no children to update. layout() later builds them with the pointer
  // stored below.
  if (laidOut) {
    for (int i = 0; i < 10; ++i) {
      if (firstGridDisplays[i] != nullptr) firstGridDisplays[i]->setInventory(newInventory);
      if (secondGridDisplays[i] != nullptr) secondGridDisplays[i]->setInventory(newInventory);
    }
    for (ItemStackWidget* w : stackWidgets) w->setInventory(newInventory);
    if (heldStackWidget != nullptr) heldStackWidget->setInventory(newInventory);
  }
  inventory = newInventory;
}

void InventoryWidget::hide(bool animate) {
  // While the window is showing, each hotbar display gets one press lock, and only if it is not
  // already locked, so repeated hides do not stack locks.
  if (showing)
    for (auto* grid : {firstGridDisplays, secondGridDisplays})
      for (int i = 0; i < 10; ++i)
        if (grid[i] != nullptr && !grid[i]->mousePressLocked()) grid[i]->changeMousePressLockCount(1);
  OpenGLWidget::hide(animate);
}

void InventoryWidget::show(bool animate) {
  // This mirrors hide: it removes the lock only from displays that are locked and only when the
  // window is not already showing.
  if (!showing)
    for (auto* grid : {firstGridDisplays, secondGridDisplays})
      for (int i = 0; i < 10; ++i)
        if (grid[i] != nullptr && grid[i]->mousePressLocked()) grid[i]->changeMousePressLockCount(-1);
  OpenGLWidget::show(animate);
}

int32_t InventoryWidget::getCustomDrawPriority() { return 10; }

void InventoryWidget::customDraw() {
  // This returns before beginGLDrawing, so no begin/end pair is left open.
  if (!laidOut || inventory == nullptr || blockAtlas == nullptr) return;
  const float w = getWidth(), h = getHeight();
  beginGLDrawing(false);
  // Samplers tex0..tex2 read units 0 to 2; the block atlas is bound on unit 0 and the glyph block
  // on unit 2 below.
  if (sharedShader) {
    sharedShader->bind();
    sharedShader->setUniform("tex0", 0);
    sharedShader->setUniform("tex1", 1);
    sharedShader->setUniform("tex2", 2);
  }
  blockAtlas->bindToUnit0();
  // Nearest filtering keeps atlas texels sharp at icon size.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The projection spans the window in GUI units, centred on the origin. The translate at the end
  // of this setup moves the origin to the bottom-left corner so slot positions apply directly.
  glOrtho(-w / 2, w / 2, -h / 2, h / 2, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFogf(GL_FOG_DENSITY, 10.0f);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glTranslatef(-w / 2, -h / 2, 0.0f);
  if (compositor != nullptr)
    if (TextureBlock* glyphs = compositor->getGlyphTextureBlock()) glyphs->bindToUnit2();
  for (ItemStackWidget* stack : stackWidgets) {
    const Vertex<3, float> d = stack->getDimensions();
    const Vertex<3, float> p = stack->getPosition();
    // Moves to the slot's centre, nudged 0.05 right, and moves back after drawing so the next slot
    // starts from the same matrix. A slot at (1, 1, 0) sized 3 gives (2.55, 2.5, 1.5).
    const float tx = p[0] + d[0] / 2 + 0.05f, ty = p[1] + d[1] / 2, tz = p[2] + d[2] / 2;
    glTranslatef(tx, ty, tz);
    stack->drawIcon();
    glTranslatef(-tx, -ty, -tz);
  }
  endGLDrawing();

  // Requiring a positive window size keeps the divisions below from dividing by zero.
  if (heldStackWidget != nullptr && windowingSystem != nullptr && conflux != nullptr &&
      conflux->windowWidth > 0 && conflux->windowHeight > 0) {
    glPushMatrix();
    // Converts pointer pixels to GUI units, flipping y: x 400 of 800 with guiWidth 100 gives 50,
    // and y 150 of 600 with guiHeight 75 gives (1 - 0.25) * 75 = 56.25.
    const float x = windowingSystem->mouseX / conflux->windowWidth * float(windowingSystem->guiWidth);
    const float y =
        (1.0f - windowingSystem->mouseY / conflux->windowHeight) * float(windowingSystem->guiHeight);
    glTranslatef(x, y, 0.0f);
    // The scale flips y and flattens z for the icon. The push and pop around it keep these changes
    // out of the matrix afterwards.
    glScalef(1.0f, -1.0f, 0.01f);
    heldStackWidget->drawIcon();
    glScalef(1.0f, 1.0f, 100.0f);
    glPopMatrix();
  }
  // Puts back GUI state: no culling, the widget atlas on unit 0, and the conflux shader.
  glDisable(GL_CULL_FACE);
  if (compositor != nullptr)
    if (TextureBlock* atlas = compositor->getWidgetTextureBlock()) atlas->bindToUnit0();
  if (conflux != nullptr) conflux->applyShader();
}

}  // namespace Quillmere

// The inventory window: four labelled blocks of slots, one per category, the held stack that
// follows the pointer, and the twenty hotbar displays it creates for the game widget. A press on
// any slot swaps that slot's stack with the held stack.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Vertex.h"
#include "physics/InventoryIdentifier.h"
#include "widgets/OpenGLWidget.h"

class OrvelShaderProgram;
class TextDisplay;
class Texture;

namespace Quillmere {

class Inventory;
class ItemDisplayWidget;
class ItemStackWidget;

class InventoryWidget : public OpenGLWidget {
 public:
  Inventory* inventory = nullptr;
  Texture* slotTexture = nullptr;
  ItemDisplayWidget* firstGridDisplays[10] = {};
  ItemDisplayWidget* secondGridDisplays[10] = {};
  std::vector<ItemStackWidget*> stackWidgets;
  ItemStackWidget* heldStackWidget = nullptr;
  float slotSize = 3.0f;
  int64_t stacksPerColumn = 4;
  bool laidOut = false;
  TextDisplay* labels[4] = {};

  InventoryWidget(Widget* parent, Inventory* inventory, Texture* slotTexture);
  ~InventoryWidget() override;

  bool keyPressed(InputEvent& event) override;
  bool mousePressed(InputEvent& event) override;
  bool mouseMoved(InputEvent& event) override;
  void hide(bool animate) override;
  void show(bool animate) override;
  void customDraw() override;
  int32_t getCustomDrawPriority() override;
  virtual void layout();

  void setInventory(Inventory* newInventory);
  Vertex<3, float> addItemStackWidgets(Vertex<3, float>& position, int64_t category);
  void itemStackClicked(InventoryIdentifier identifier);

  // The program that draws item icons, built by the first window and kept for the run.
  static OrvelShaderProgram* inventoryShader();
};

}  // namespace Quillmere

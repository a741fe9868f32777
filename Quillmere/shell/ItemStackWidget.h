// One slot of the inventory window: a stack of one category with its icon, its count and a
// tooltip naming the item. Presses are wired by the window, which swaps the slot with the held stack.
#pragma once

#include <cstdint>
#include <string>

#include "gui/Widget.h"
#include "physics/InventoryIdentifier.h"

class TextDisplay;
class Tooltip;

namespace Quillmere {

class Inventory;

class ItemStackWidget : public Widget {
 public:
  int64_t shownCount = 0;
  // A sibling of the slot (a child of the slot's parent), drawn over the icon.
  TextDisplay* countText = nullptr;
  Tooltip* tooltip = nullptr;
  // The item the tooltip names; its text is set again only when the slot holds another item.
  int32_t tooltipCategory = -1;
  int64_t tooltipItem = -1;
  Inventory* inventory = nullptr;
  InventoryIdentifier identifier;

  ItemStackWidget(Widget* parent, Inventory* inventory, InventoryIdentifier identifier);
  ~ItemStackWidget() override;

  void update(float dt) override;
  // Draws the icon centred on the current origin, the slot's width as unit.
  void drawIcon();
  void setInventory(Inventory* newInventory);
};

// The text a slot's tooltip shows for a stack.
std::string itemTooltipText(int32_t category, int64_t itemId);

}  // namespace Quillmere

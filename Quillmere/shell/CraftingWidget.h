// An inventory window whose layout places nothing: no labels, slots or hotbar displays.
#pragma once

#include "shell/InventoryWidget.h"

namespace Quillmere {

class CraftingWidget : public InventoryWidget {
 public:
  CraftingWidget(Widget* parent, Inventory* inventory, Texture* slotTexture);
  ~CraftingWidget() override;
  void layout() override;
};

}  // namespace Quillmere

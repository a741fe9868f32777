/*
 * Builds an inventory window that hands its arguments to InventoryWidget and lays out nothing.
 */
#include "shell/CraftingWidget.h"

namespace Quillmere {

CraftingWidget::CraftingWidget(Widget* parent, Inventory* inventory, Texture* slotTexture)
    : InventoryWidget(parent, inventory, slotTexture) {}

CraftingWidget::~CraftingWidget() = default;

void CraftingWidget::layout() {}

}  // namespace Quillmere

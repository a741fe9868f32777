/*
 * Keeps the two hotbar selections and applies them to the inventory window's grid displays: the
 * first row maps to firstGridDisplays and the second to secondGridDisplays. Selecting clears the
 * mark on the old display before setting it on the new one. layout places each row through
 * HotbarLayout using the current selections.
 */
#include "shell/Hotbar.h"

#include "shell/HotbarLayout.h"
#include "shell/InventoryWidget.h"
#include "shell/ItemDisplayWidget.h"

namespace Quillmere {

namespace {

void markDisplay(ItemDisplayWidget* display, bool selected) {
  if (display != nullptr) display->selected = selected;
}

}  // namespace

ItemDisplayWidget* Hotbar::display(int row, int64_t index) const {
  // Answers null for an index outside 0 to slots-1 or when no inventory is shown, so the callers
  // below then touch no display.
  if (inventory == nullptr || inventory->inventory == nullptr || index < 0 || index >= slots) return nullptr;
  return row == 0 ? inventory->firstGridDisplays[index] : inventory->secondGridDisplays[index];
}

void Hotbar::selectFirst(int64_t index) {
  // The old mark is cleared first; when the new index equals the old one, that display still ends
  // up marked.
  markDisplay(display(0, first), false);
  first = index;
  markDisplay(display(0, index), true);
}

void Hotbar::selectSecond(int64_t index) {
  markDisplay(display(1, second), false);
  second = index;
  markDisplay(display(1, index), true);
}

void Hotbar::layout(float width, float height) const {
  if (inventory == nullptr || inventory->inventory == nullptr) return;
  // The first row runs along the width (the bottom edge) and the second along the height (the left
  // edge).
  const HotbarLayout bottom = HotbarLayout::along(width, first);
  const HotbarLayout left = HotbarLayout::along(height, second);
  for (int i = 0; i < HotbarLayout::slots; ++i) {
    if (ItemDisplayWidget* d = display(0, i)) {
      d->setDimensions(bottom.size[i], bottom.size[i], 1.0f);
      d->setPosition(bottom.offset[i], 0.0f, 0.0f);
    }
    if (ItemDisplayWidget* d = display(1, i)) {
      d->setDimensions(left.size[i], left.size[i], 1.0f);
      d->setPosition(0.0f, left.offset[i], 0.0f);
    }
  }
}

}  // namespace Quillmere

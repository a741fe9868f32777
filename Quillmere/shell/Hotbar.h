// The two ten-stack rows along the edges of the game view: which stack of each is selected (the
// first row's is the item placed and thrown, the second row's the tool in hand), the marking of
// the selected displays, and their layout. The displays belong to the inventory window; they are
// marked and laid out only while it shows an inventory.
#pragma once

#include <cstdint>

namespace Quillmere {

class InventoryWidget;
class ItemDisplayWidget;

class Hotbar {
 public:
  static constexpr int slots = 10;

  // The inventory window whose displays the rows mark; not owned.
  void attach(InventoryWidget* window) { inventory = window; }

  int64_t firstSelection() const { return first; }
  int64_t secondSelection() const { return second; }
  // Moves the mark to display index of the row; the selection is kept whether or not the
  // displays exist.
  void selectFirst(int64_t index);
  void selectSecond(int64_t index);
  // The first row along the bottom edge, the second up the left edge, each with its selected
  // display enlarged.
  void layout(float width, float height) const;

  // A switch of the window's size leaves the displays to be marked and laid out again.
  void requestRefresh() { refreshPending = true; }
  bool refreshRequested() const { return refreshPending; }
  void refreshDone() { refreshPending = false; }

 private:
  ItemDisplayWidget* display(int row, int64_t index) const;

  InventoryWidget* inventory = nullptr;
  int64_t first = 0;
  int64_t second = 0;
  bool refreshPending = false;
};

}  // namespace Quillmere

// The player's items: four category lists of stacks, two rows of ten stacks to pick from while
// playing, and the one stack the cursor carries in the inventory screen. Plain data with its save
// record; the inventory screen, the hotbar, digging and placing read and change it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ResourceWrapper.h"
#include "physics/InventoryIdentifier.h"
#include "physics/ItemStack.h"

namespace Quillmere {

class Inventory : public ResourceWrapper {
 public:
  static constexpr int categoryCount = 4;
  static constexpr int rowLength = 10;
  // Stacks of a new inventory's Blocks, Tools, Mechanisms and Gear lists.
  static constexpr int64_t standardLengths[categoryCount] = {16, 8, 20, 8};

  Inventory();
  Inventory(const Inventory& other) = default;
  Inventory& operator=(const Inventory& other) = default;
  ~Inventory() override;

  // An unknown category reports itself and answers category 0's list.
  std::vector<ItemStack>& getItemStacks(int64_t category);
  // An identifier that names no stack reports itself and answers category 0's first stack.
  ItemStack& getItemStack(InventoryIdentifier identifier);

  // Adds to the first stack that already holds the item (the rows first, then the Blocks, Tools
  // and Mechanisms lists), else starts a stack in a free place of the item's own list. Answers
  // false and changes nothing when the list is full or the item is of no addable category.
  bool addItem(int64_t amount, const ItemStack& item);
  bool addItem(int64_t amount, int32_t category, int64_t itemId, int64_t data = 0);

  void swapWithHeldStack(InventoryIdentifier identifier);
  // The held stack becomes the named stack, which is emptied.
  void takeIntoHeldStack(InventoryIdentifier identifier);
  // One item fewer; a stack that is already empty stays at 0.
  ItemStack& decrementItemStack(InventoryIdentifier identifier);

  size_t getSerializedSize() override;
  void serializeData(Orvel::stream& stream) override;
  // A record with a list longer than the stream holds is refused before anything is allocated:
  // the stream is marked failed and the inventory keeps what it had.
  void unserializeData(Orvel::stream& stream) override;

  // Equal lists (lengths included), rows and held stack.
  bool operator==(const Inventory& other) const;
  bool operator!=(const Inventory& other) const { return !(*this == other); }

  std::vector<ItemStack> categories[categoryCount];
  ItemStack firstRow[rowLength];
  ItemStack secondRow[rowLength];
  ItemStack heldStack;

 private:
  ItemStack* findStack(InventoryIdentifier identifier);
  // Answered for bad identifiers when category 0 has no stack at all (only a loaded record can
  // leave it so); emptied before each use so callers never see what an earlier caller wrote.
  ItemStack fallbackStack;
};

}  // namespace Quillmere

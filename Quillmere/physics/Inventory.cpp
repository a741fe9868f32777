/*
 * Keeps stacks in fixed places. Lookups go through findStack, which bounds-checks every
 * identifier, and the public getters fall back to a stack of category 0 instead of failing.
 * addItem merges into a matching stack before it takes a free one. The record holds each list's
 * 64-bit count and its stacks, then both rows and the held stack. Loading builds a whole second
 * inventory and copies it in only if all of it was read.
 */
#include "physics/Inventory.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "core/Printer_t.h"

namespace Quillmere {

constexpr int64_t Inventory::standardLengths[];

namespace {
// Each list's length is written as one 64-bit number ahead of its stacks.
constexpr size_t countFieldSize = 8;
// A count beyond this cannot come from the game: no list ever grows by itself.
constexpr uint64_t maxStoredStacks = 1u << 20;
}  // namespace

Inventory::Inventory() {
  // Lists start at 16, 8, 20 and 8 empty stacks.
  for (int c = 0; c < categoryCount; ++c) categories[c].resize(size_t(standardLengths[c]));
}

Inventory::~Inventory() = default;

std::vector<ItemStack>& Inventory::getItemStacks(int64_t category) {
  if (category < 0 || category >= categoryCount) {
    errorPrinter.newLine() << "Get Item Stacks called with invalid identifier";
    return categories[0];
  }
  return categories[category];
}

ItemStack* Inventory::findStack(InventoryIdentifier id) {
  if (id.list == InventoryIdentifier::HeldStack) return &heldStack;
  if (id.list == InventoryIdentifier::FirstRow || id.list == InventoryIdentifier::SecondRow) {
    if (id.index < 0 || id.index >= rowLength) return nullptr;
    return id.list == InventoryIdentifier::FirstRow ? &firstRow[id.index] : &secondRow[id.index];
  }
  if (id.list >= 0 && id.list < categoryCount) {
    std::vector<ItemStack>& list = categories[id.list];
    if (id.index < 0 || uint64_t(id.index) >= list.size()) return nullptr;
    return &list[size_t(id.index)];
  }
  return nullptr;
}

ItemStack& Inventory::getItemStack(InventoryIdentifier identifier) {
  if (ItemStack* s = findStack(identifier)) return *s;
  errorPrinter.newLine() << "Get Item Stack called with invalid identifier";
  // Category 0's first stack answers bad identifiers, so a mistaken write lands there rather than
  // outside any list.
  if (!categories[0].empty()) return categories[0][0];
  fallbackStack = ItemStack();
  return fallbackStack;
}

bool Inventory::addItem(int64_t amount, const ItemStack& item) {
  // Gear has no items yet, and anything outside the categories would match empty stacks.
  if (item.category < ItemCategory::Blocks || item.category > ItemCategory::Mechanisms) return false;
  for (ItemStack& s : firstRow)
    if (s.holdsSameItem(item)) return s.count += amount, true;
  for (ItemStack& s : secondRow)
    if (s.holdsSameItem(item)) return s.count += amount, true;
  for (int c = ItemCategory::Blocks; c <= ItemCategory::Mechanisms; ++c)
    for (ItemStack& s : categories[c])
      if (s.holdsSameItem(item)) return s.count += amount, true;
  for (ItemStack& s : categories[item.category]) {
    // A stack decremented to 0 keeps its item but counts as free here, so a different item can
    // take its place.
    if (s.isEmpty() || s.count == 0) {
      s = ItemStack::item(item.category, item.itemId, item.data);
      s.count = amount;
      return true;
    }
  }
  return false;
}

bool Inventory::addItem(int64_t amount, int32_t category, int64_t itemId, int64_t data) {
  return addItem(amount, ItemStack::item(category, itemId, data));
}

void Inventory::swapWithHeldStack(InventoryIdentifier identifier) {
  std::swap(getItemStack(identifier), heldStack);
}

void Inventory::takeIntoHeldStack(InventoryIdentifier identifier) {
  ItemStack& s = getItemStack(identifier);
  // Without this check the held stack would copy itself and then be emptied.
  if (&s == &heldStack) return;
  heldStack = s;
  s = ItemStack();
}

ItemStack& Inventory::decrementItemStack(InventoryIdentifier identifier) {
  ItemStack& s = getItemStack(identifier);
  if (s.count > 0) --s.count;
  return s;
}

size_t Inventory::getSerializedSize() {
  size_t size = 0;
  for (const std::vector<ItemStack>& list : categories)
    size += countFieldSize + list.size() * ItemStack::recordSize;
  // With the standard lengths this is 4 * 8 + 52 * 40 = 2112 for the lists, plus 21 * 40 = 840 for
  // the two rows and the held stack, 2952 in all.
  return size + (2 * rowLength + 1) * ItemStack::recordSize;
}

void Inventory::serializeData(Orvel::stream& stream) {
  beginWrite(stream);
  for (const std::vector<ItemStack>& list : categories) {
    Orvel::writeU64(stream, list.size());
    for (const ItemStack& s : list) s.serialize(stream);
  }
  for (const ItemStack& s : firstRow) s.serialize(stream);
  for (const ItemStack& s : secondRow) s.serialize(stream);
  heldStack.serialize(stream);
  endWrite(stream);
}

void Inventory::unserializeData(Orvel::stream& stream) {
  beginRead(stream);
  // Reading into a separate inventory leaves this one untouched when any part of the record fails.
  Inventory loaded;
  bool whole = true;
  for (std::vector<ItemStack>& list : loaded.categories) {
    uint64_t count = Orvel::readU64(stream);
    // The count is checked against the cap and the bytes left before assign allocates, so an
    // impossible count of, say, 2^40 stops here. The cap also keeps count * 40 well within size_t.
    if (stream.failed() || count > maxStoredStacks ||
        !stream.canReadBytes(size_t(count) * ItemStack::recordSize)) {
      errorPrinter.newLine() << "Inventory record holds a list of " + std::to_string(count) +
                                    " stacks that the stream cannot supply; the inventory is left as it was";
      stream.markFailed();
      whole = false;
      break;
    }
    list.assign(size_t(count), ItemStack());
    for (ItemStack& s : list) s.unserialize(stream);
  }
  if (whole) {
    for (ItemStack& s : loaded.firstRow) s.unserialize(stream);
    for (ItemStack& s : loaded.secondRow) s.unserialize(stream);
    loaded.heldStack.unserialize(stream);
    // The row and held-stack reads are checked only once, through the stream's failed flag.
    whole = !stream.failed();
  }
  if (whole) {
    // Lists take the loaded lengths, which may differ from the standard ones, even down to empty.
    for (int c = 0; c < categoryCount; ++c) categories[c] = std::move(loaded.categories[c]);
    std::copy(std::begin(loaded.firstRow), std::end(loaded.firstRow), firstRow);
    std::copy(std::begin(loaded.secondRow), std::end(loaded.secondRow), secondRow);
    heldStack = loaded.heldStack;
  }
  endRead(stream);
}

bool Inventory::operator==(const Inventory& other) const {
  // Vector comparison checks lengths first, then compares each stack, counts included.
  for (int c = 0; c < categoryCount; ++c)
    if (categories[c] != other.categories[c]) return false;
  for (int i = 0; i < rowLength; ++i)
    if (firstRow[i] != other.firstRow[i] || secondRow[i] != other.secondRow[i]) return false;
  return heldStack == other.heldStack;
}

}  // namespace Quillmere

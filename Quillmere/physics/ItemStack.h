// One stack of identical items in the player's inventory: what the item is (category, id and a
// variant number) and how many there are. Saved as a fixed 40-byte little-endian record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/OrvelStreams.h"

namespace Quillmere {

namespace ItemCategory {
constexpr int32_t Empty = -1, Blocks = 0, Tools = 1, Mechanisms = 2, Gear = 3;
}

namespace ToolId {
constexpr int64_t Wire = 0, Pick = 1, GrapplingHook = 2, GravityGun = 3;
}

struct ItemStack {
  static constexpr size_t recordSize = 40;

  int32_t category = ItemCategory::Empty;
  int32_t padding = 0;
  int64_t itemId = -1;
  int64_t data = 0;
  int64_t unused = 0;
  int64_t count = 0;

  // The item part of a stack, as addItem receives it.
  static ItemStack item(int32_t category, int64_t itemId, int64_t data = 0);

  bool isEmpty() const { return category == ItemCategory::Empty; }
  // Two stacks hold the same item when category, id and variant agree; counts do not matter.
  bool holdsSameItem(const ItemStack& other) const;
  // Every saved field, counts included; padding and the unused field are not compared.
  bool operator==(const ItemStack& other) const;
  bool operator!=(const ItemStack& other) const { return !(*this == other); }

  void serialize(Orvel::stream& stream) const;
  // Padding and the unused field are read over and dropped.
  void unserialize(Orvel::stream& stream);
};

}  // namespace Quillmere

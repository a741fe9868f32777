// Names one stack of an inventory by value: which list it lies in (a category, the held stack or
// one of the two ten-stack rows) and its index there. Small enough to bind into click handlers.
#pragma once

#include <cstdint>

namespace Quillmere {

struct InventoryIdentifier {
  static constexpr int64_t HeldStack = -2, FirstRow = -3, SecondRow = -4;

  // 0 to 3: a category list; HeldStack, FirstRow or SecondRow otherwise.
  int64_t list = -1;
  // Ignored for the held stack.
  int64_t index = 0;

  InventoryIdentifier() = default;
  InventoryIdentifier(int64_t list, int64_t index) : list(list), index(index) {}

  bool operator==(const InventoryIdentifier& o) const { return list == o.list && index == o.index; }
  bool operator!=(const InventoryIdentifier& o) const { return !(*this == o); }
};

static_assert(sizeof(InventoryIdentifier) == 16, "an identifier is two 64-bit numbers");

}  // namespace Quillmere

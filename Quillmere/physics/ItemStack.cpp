/*
 * Builds stacks and moves them to and from their 40-byte record: a 32-bit category, a zero pad,
 * then id, variant, a zero field and count, each 64-bit.
 */
#include "physics/ItemStack.h"

#include "core/ResourceWrapper.h"

namespace Quillmere {

ItemStack ItemStack::item(int32_t category, int64_t itemId, int64_t data) {
  ItemStack s;
  s.category = category;
  s.itemId = itemId;
  s.data = data;
  return s;
}

bool ItemStack::holdsSameItem(const ItemStack& other) const {
  return category == other.category && itemId == other.itemId && data == other.data;
}

bool ItemStack::operator==(const ItemStack& other) const {
  return holdsSameItem(other) && count == other.count;
}

void ItemStack::serialize(Orvel::stream& stream) const {
  // 4 + 4 + 8 + 8 + 8 + 8 bytes make the recordSize of 40.
  Orvel::writeI32(stream, category);
  Orvel::writeI32(stream, 0);
  Orvel::writeU64(stream, uint64_t(itemId));
  Orvel::writeU64(stream, uint64_t(data));
  Orvel::writeU64(stream, 0);
  Orvel::writeU64(stream, uint64_t(count));
}

void ItemStack::unserialize(Orvel::stream& stream) {
  category = Orvel::readI32(stream);
  Orvel::readI32(stream);
  // The skipped fields are set to 0 whatever the record held.
  padding = 0;
  itemId = int64_t(Orvel::readU64(stream));
  data = int64_t(Orvel::readU64(stream));
  Orvel::readU64(stream);
  unused = 0;
  count = int64_t(Orvel::readU64(stream));
}

}  // namespace Quillmere

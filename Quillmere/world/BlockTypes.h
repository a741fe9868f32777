// The fixed tables that give each block and covering id its meaning (drawing, solidity, light,
// textures, mass), the game's texture map and the one block atlas every world mesh draws with.
// Filled once by buildBlockTypes; read-only afterwards, from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/ResourceMap.h"

class Texture;
class TextureBlock;

namespace Quillmere {

namespace BlockFlags {
constexpr uint8_t NotDrawn = 1, NotSolid = 2, LetsLightThrough = 4;
}

namespace BlockId {
constexpr uint8_t Air = 0, Stone = 1, TestBlock = 2, Grass = 3, Dirt = 4, Wood = 5, Leaf = 6, Glass = 7,
                  Wicker = 8;
constexpr uint8_t Torch = 9, Rail = 10;
}  // namespace BlockId

// Blocks and coverings share one id space, as the inventory's Blocks category holds both. Ids are
// stored in chunks and saves, so a new type takes the next free id and never moves another; the
// two kinds therefore interleave once a block comes after the coverings. Each table reaches one past
// its highest id and has empty rows where the other kind's ids fall: the table sizes bound arrays
// and say nothing of kind. Tell an id's kind with isBlockId and isCoveringId.
constexpr int blockTypeCount = BlockId::Wicker + 1;
constexpr uint8_t coveringIds[] = {BlockId::Torch, BlockId::Rail};
constexpr int coveringTypeCount = BlockId::Rail + 1;
// One past the highest id of either kind.
constexpr int idSpaceSize = blockTypeCount > coveringTypeCount ? blockTypeCount : coveringTypeCount;

constexpr bool isCoveringId(int64_t id) {
  for (uint8_t covering : coveringIds)
    if (id == covering) return true;
  return false;
}
constexpr bool isBlockId(int64_t id) { return id >= 0 && id < blockTypeCount && !isCoveringId(id); }
constexpr bool coveringIdsFitTheirTable() {
  for (uint8_t covering : coveringIds)
    if (covering >= coveringTypeCount) return false;
  return true;
}
static_assert(coveringIdsFitTheirTable(), "coveringTypeCount reaches one past the highest covering id");

struct BlockType {
  BlockType() = default;
  BlockType(const std::string& name, uint8_t flags, const std::string& side, const std::string& top,
            const std::string& bottom, float mass, const std::string& folder);

  uint8_t flags = 0;
  Texture* sideTexture = nullptr;
  Texture* topTexture = nullptr;
  Texture* bottomTexture = nullptr;
  std::string name;
  float mass = 0;
  // Entries run side, bottom, top (unlike the texture pointers above).
  float faceCorners[3][4][2] = {};
  float faceRects[3][4] = {};
  float colour[4] = {0, 0, 0, 0};

  bool isSolid() const { return !(flags & BlockFlags::NotSolid); }
  bool letsLightThrough() const { return flags & BlockFlags::LetsLightThrough; }
};

struct CoveringType {
  CoveringType() = default;
  CoveringType(const std::string& name, const std::string& texture, float width, float height,
               uint16_t lightLevel, const std::string& folder);

  uint8_t flags = 0;
  Texture* texture = nullptr;
  float colour[4] = {0, 0, 0, 0};
  float width = 0;
  float height = 0;
  uint16_t lightLevel = 0;
  std::string name;
  float rect[4] = {};
  float corners[4][2] = {};
};

extern BlockType blockTypes[blockTypeCount];
extern CoveringType coveringTypes[coveringTypeCount];

// The game's named textures from "textures.ktl" (identifier to texture), in identifier order.
using GameTextureMap = TextureMap;
// The one atlas of every block, covering and named texture; its first member is blankTexture,
// whose rectangle the atlas answers for any texture that is not a member.
extern TextureBlock* blockAtlas;
extern Texture* blankTexture;

// Fills both tables, the texture map and the atlas from the game's resources beside the given
// resource folder ("../Quillmere/Resources/" after it); only the first call does anything.
// Main thread, with the OpenGL context current.
void buildBlockTypes(const std::string& resourceFolder);

}  // namespace Quillmere

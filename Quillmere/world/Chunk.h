// A chunk is the unit in which the world stores, generates, lights and streams blocks:
// 16 x 16 x 32 cells of one byte each, with their light levels and face coverings.
// Also holds the block/chunk/macro-chunk coordinate conversions and the face table.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "world/ChunkWord.h"
#include "world/LightCells.h"

namespace Quillmere {

// Signed 64-bit block, chunk or macro-chunk coordinates.
struct Coord3 {
  int64_t x = 0, y = 0, z = 0;
  bool operator==(const Coord3& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const Coord3& o) const { return !(*this == o); }
};

struct Float3 {
  float x = 0, y = 0, z = 0;
};

// Face order shared by coverings, lighting and meshing: -X, -Y, +X, +Y, -Z, +Z.
extern const int64_t faceDirections[6][3];
extern const float faceNormals[6][3];
constexpr int oppositeFace(int face) { return face < 4 ? (face + 2) & 3 : 9 - face; }

// One covering id per face, in face order; 0 is "no covering".
struct FaceCoverings {
  uint8_t face[6] = {0, 0, 0, 0, 0, 0};
};

using CoveringMap = std::unordered_map<uint32_t, FaceCoverings>;

constexpr int64_t chunkSizeX = 16, chunkSizeY = 16, chunkSizeZ = 32;
constexpr int chunkCells = 8192;
constexpr int chunkColumns = 256;
// A block coordinate splits into its chunk (shifted right) and its cell in the chunk (masked).
constexpr int chunkShiftX = 4, chunkShiftY = 4, chunkShiftZ = 5;
constexpr int chunkMaskX = 15, chunkMaskY = 15, chunkMaskZ = 31;
// A macro-chunk is 16 chunks along every axis.
constexpr int macroChunkShift = 4;
static_assert(chunkSizeX == int64_t(1) << chunkShiftX && chunkMaskX == chunkSizeX - 1, "chunk x");
static_assert(chunkSizeY == int64_t(1) << chunkShiftY && chunkMaskY == chunkSizeY - 1, "chunk y");
static_assert(chunkSizeZ == int64_t(1) << chunkShiftZ && chunkMaskZ == chunkSizeZ - 1, "chunk z");
static_assert(chunkCells == chunkSizeX * chunkSizeY * chunkSizeZ && chunkColumns == chunkSizeX * chunkSizeY,
              "chunk cells");

// Arithmetic shifts keep negative coordinates in the right chunk (floor, not truncation).
inline Coord3 blockToChunk(Coord3 b) { return {b.x >> chunkShiftX, b.y >> chunkShiftY, b.z >> chunkShiftZ}; }
inline Coord3 chunkToBlock(Coord3 c) {
  return {int64_t(uint64_t(c.x) << chunkShiftX), int64_t(uint64_t(c.y) << chunkShiftY),
          int64_t(uint64_t(c.z) << chunkShiftZ)};
}
inline Coord3 blockToMacroChunk(Coord3 b) {
  return {b.x >> (chunkShiftX + macroChunkShift), b.y >> (chunkShiftY + macroChunkShift),
          b.z >> (chunkShiftZ + macroChunkShift)};
}
inline Coord3 macroChunkToBlock(Coord3 m) {
  return {int64_t(uint64_t(m.x) << (chunkShiftX + macroChunkShift)),
          int64_t(uint64_t(m.y) << (chunkShiftY + macroChunkShift)),
          int64_t(uint64_t(m.z) << (chunkShiftZ + macroChunkShift))};
}
Float3 macroChunkToBlockPosition(Coord3 m);
inline Coord3 macroChunkToChunk(Coord3 m) {
  return {int64_t(uint64_t(m.x) << macroChunkShift), int64_t(uint64_t(m.y) << macroChunkShift),
          int64_t(uint64_t(m.z) << macroChunkShift)};
}
inline Coord3 chunkToMacroChunk(Coord3 c) {
  return {c.x >> macroChunkShift, c.y >> macroChunkShift, c.z >> macroChunkShift};
}
inline Coord3 macroChunkSize() {
  return {chunkSizeX << macroChunkShift, chunkSizeY << macroChunkShift, chunkSizeZ << macroChunkShift};
}

// The key adds its parts (it does not or them), as saved worlds rely on.
constexpr int chunkKeyShiftX = 40, chunkKeyShiftY = 20;
inline int64_t chunkKey(int64_t cx, int64_t cy, int64_t cz) {
  return int64_t((uint64_t(cx) << chunkKeyShiftX) + (uint64_t(cy) << chunkKeyShiftY) + uint64_t(cz));
}
inline int64_t chunkKeyOfBlock(int64_t x, int64_t y, int64_t z) {
  return chunkKey(x >> chunkShiftX, y >> chunkShiftY, z >> chunkShiftZ);
}
// A key taken apart again; its y and z parts come back as they were where they lie in 0..2^20.
inline Coord3 chunkKeyParts(int64_t key) {
  constexpr int64_t part = (int64_t(1) << chunkKeyShiftY) - 1;
  return {key >> chunkKeyShiftX, (key >> chunkKeyShiftY) & part, key & part};
}

// Index of a block in the chunk's 8192-entry arrays: z fastest, then y, then x.
inline int localIndex(int lx, int ly, int lz) { return (lx * 16 + ly) * 32 + lz; }
inline int blockIndex(int64_t x, int64_t y, int64_t z) {
  return localIndex(int(x & chunkMaskX), int(y & chunkMaskY), int(z & chunkMaskZ));
}
inline int columnIndex(int lx, int ly) { return lx * 16 + ly; }
// The covering key runs x fastest, unlike the block index.
inline uint32_t coveringKey(int lx, int ly, int lz) { return uint32_t(lx + ly * 16 + lz * 256); }

// Where a new world's player starts, as block, chunk and float position.
Float3 startPointPosition();
Coord3 blockOfStartPoint();
Coord3 chunkOfStartPoint();

// Keys stay distinct among chunks whose coordinates lie within one span of 2^20 on every axis
// (beyond it a key comes back for another chunk). A world keeps to the span centred on the start
// point's chunk, less a margin for the box the worker loads around the player, so that worlds
// near the block origin are as good as those far out in play.
constexpr int64_t chunkKeySpan = int64_t(1) << chunkKeyShiftY;
constexpr int64_t worldSpanMargin = 64;
// Whether a world position (in blocks) lies within that span; not a number lies outside.
bool withinWorldSpan(double x, double y, double z);
// The span along one axis (0 x, 1 y, 2 z) in world blocks: low lies within it, high just beyond.
double worldSpanLow(int axis);
double worldSpanHigh(int axis);

// The column top of a column without an opaque cell, and the column bottom before the first one.
constexpr int8_t openColumn = -1, noColumnBottom = -128;

namespace ChunkFlags {
constexpr uint16_t Rebuild = 1, Resident = 2, Recolour = 4, Modified = 8, GeneratedEmpty = 0x10;
}
namespace PendingWork {
constexpr uint16_t Lighting = 1, Trees = 4;
}

struct Chunk {
  Chunk();
  Chunk(int64_t cx, int64_t cy, int64_t cz);
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;
  ~Chunk();

  uint8_t uniformType = 0;
  std::unique_ptr<uint8_t[]> blocks;
  // One level for the whole chunk until a cell differs (see LightCells).
  LightCells skyLight;
  std::unique_ptr<int8_t[]> sourceLight;
  std::unique_ptr<CoveringMap> coverings;
  // Highest and lowest opaque cell of each column (local z); see openColumn and noColumnBottom.
  int8_t columnTop[chunkColumns];
  int8_t columnBottom[chunkColumns];
  int64_t key = 0;
  int64_t x = 0, y = 0, z = 0;
  int64_t dimX = chunkSizeX, dimY = chunkSizeY, dimZ = chunkSizeZ;
  // The worker, the game thread and a save reach these three at the same time.
  ChunkWord<uint16_t> pendingWork{PendingWork::Lighting | PendingWork::Trees};
  ChunkWord<uint16_t> flags{ChunkFlags::Rebuild};
  ChunkWord<int64_t> framesSinceDrawn{0};
  int64_t reserved = 0;

  uint8_t blockAt(int index) const { return blocks ? blocks[index] : uniformType; }
  uint8_t getBlock(int lx, int ly, int lz) const { return blockAt(localIndex(lx, ly, lz)); }
  // Read back as a signed byte: only ids 0..127 are valid coverings.
  int8_t getCoveringType(int64_t lx, int64_t ly, int64_t lz, int face) const;

  // Arrays are created zero-filled (all Air, no source light) the first time they are written.
  uint8_t* ensureBlocks();
  int8_t* ensureSourceLight();
  CoveringMap& ensureCoverings();
};

}  // namespace Quillmere

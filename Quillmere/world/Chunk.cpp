/*
 * Holds the face vectors, the start point as block, chunk and float position, and the world span
 * that chunk keys allow. It also builds chunks and creates their arrays on demand. A new chunk has
 * no arrays and every column empty; reads fall back to uniformType, or to 0 for coverings, until
 * an ensure call creates the array.
 */
#include "world/Chunk.h"

#include <cmath>
#include <cstring>

#include "world/WorldStartPoint.h"

namespace Quillmere {

// Each face's vector, so face 0 (-X) steps x by -1; oppositeFace pairs 0 with 2, 1 with 3, and 4
// with 5.
const int64_t faceDirections[6][3] = {{-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
const float faceNormals[6][3] = {{-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

Float3 macroChunkToBlockPosition(Coord3 m) {
  Coord3 b = macroChunkToBlock(m);
  return {float(b.x), float(b.y), float(b.z)};
}

Float3 startPointPosition() { return {worldStartPoint[0], worldStartPoint[1], worldStartPoint[2]}; }

// Floor rather than truncation, so that a position below zero lies in the block below it.
Coord3 blockOfStartPoint() {
  return {int64_t(std::floor(worldStartPoint[0])), int64_t(std::floor(worldStartPoint[1])),
          int64_t(std::floor(worldStartPoint[2]))};
}

Coord3 chunkOfStartPoint() { return blockToChunk(blockOfStartPoint()); }

namespace {

int64_t worldSpanEdge(int axis, int64_t side) {
  const Coord3 centre = chunkOfStartPoint();
  const int64_t chunk[3] = {centre.x, centre.y, centre.z};
  const int64_t size[3] = {chunkSizeX, chunkSizeY, chunkSizeZ};
  // Example: with the centre chunk at x 0, the edge is 524288 - 64 = 524224 chunks, so the span
  // runs from -8387584 to 8387584 blocks.
  return (chunk[axis] + side * (chunkKeySpan / 2 - worldSpanMargin)) * size[axis];
}

}  // namespace

double worldSpanLow(int axis) { return double(worldSpanEdge(axis, -1)); }
double worldSpanHigh(int axis) { return double(worldSpanEdge(axis, 1)); }

bool withinWorldSpan(double x, double y, double z) {
  const double position[3] = {x, y, z};
  for (int i = 0; i < 3; ++i)
    if (!(position[i] >= worldSpanLow(i) && position[i] < worldSpanHigh(i))) return false;
  return true;
}

Chunk::Chunk() {
  // memset writes single bytes, which suits these one-byte int8_t entries.
  std::memset(columnTop, openColumn, sizeof(columnTop));
  std::memset(columnBottom, noColumnBottom, sizeof(columnBottom));
}

Chunk::Chunk(int64_t cx, int64_t cy, int64_t cz) : Chunk() {
  key = chunkKey(cx, cy, cz);
  // The chunk's fields hold its lowest block, so chunk (1, -1, 2) sits at block (16, -16, 64).
  Coord3 o = chunkToBlock({cx, cy, cz});
  x = o.x;
  y = o.y;
  z = o.z;
}

// The covering map goes first, then source light, then blocks.
Chunk::~Chunk() {
  coverings.reset();
  sourceLight.reset();
  blocks.reset();
}

int8_t Chunk::getCoveringType(int64_t lx, int64_t ly, int64_t lz, int face) const {
  // Without a map, no cell of this chunk has a covering on any face.
  if (!coverings) return 0;
  auto it = coverings->find(coveringKey(int(lx), int(ly), int(lz)));
  if (it == coverings->end()) return 0;
  return int8_t(it->second.face[face]);
}

uint8_t* Chunk::ensureBlocks() {
  // The trailing () zero-fills the new array, and 0 is Air.
  if (!blocks) blocks.reset(new uint8_t[chunkCells]());
  return blocks.get();
}

int8_t* Chunk::ensureSourceLight() {
  if (!sourceLight) sourceLight.reset(new int8_t[chunkCells]());
  return sourceLight.get();
}

CoveringMap& Chunk::ensureCoverings() {
  if (!coverings) coverings.reset(new CoveringMap());
  return *coverings;
}

}  // namespace Quillmere

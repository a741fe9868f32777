// Turns one loaded chunk of the World into the quads the world pass draws: a quad per visible
// face, one more per covering on such a face, each vertex lit from the light of the cells around
// it and textured from the block atlas. The chunk and its 26 neighbours are first copied into a
// padded block (and, for smooth light, light) grid so that every neighbour is one offset away.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/LLVertexArray.h"

namespace Quillmere {

class World;
struct Chunk;

class ChunkMesher {
 public:
  // The attributes of the shared mechanism and construction arrays: position, colour, normal.
  static constexpr uint16_t meshAttributes =
      LLVertexArray::Position | LLVertexArray::Color4 | LLVertexArray::Normal;

  ChunkMesher(const World& world, bool smoothLighting) : world(world), smooth(smoothLighting) {}

  // Fills the 27 chunks around (and including) the chunk; false when one of them is missing.
  bool gatherNeighbourhood(const Chunk& chunk);
  // Writes the vertices of the gathered chunk (ChunkMesh layout, four per quad) to the front of
  // the group of their face direction, in block order, growing the groups when needed; answers
  // how many each group got and in all.
  int build(std::vector<float> (&groups)[6], int (&groupVertices)[6]);
  // After build: the pairs of the chunk's faces (ChunkMesh::facePairBit) that its cells sight
  // passes through join, cell to cell across shared sides.
  uint16_t linkedFaces();

 private:
  // The grid covers the chunk plus one cell on every side: 18 x 18 x 34, z innermost.
  static constexpr int padY = 34, padX = 18 * 34, padCells = 18 * 18 * 34;
  static int padded(int x, int y, int z) { return (x + 1) * padX + (y + 1) * padY + (z + 1); }

  void fillTypes();
  void fillLightSamples();
  // The chunk holding a cell relative to the centre chunk, and the cell's index in it.
  const Chunk* cell(int lx, int ly, int lz, int& index) const;

  // The flood of linkedFaces: columns (x * 16 + y) and the cells (bits along z) each has newly
  // reached, still to be spread. Every entry takes at least one cell, so a chunk's cells bound it.
  uint8_t floodColumns[16 * 16 * 32];
  uint32_t floodCells[16 * 16 * 32];

  const World& world;
  bool smooth;
  const Chunk* around[27] = {};
  uint8_t types[padCells];
  // Smooth light only: -1 where light does not enter, else the larger of sky and source light.
  int8_t samples[padCells];
};

// Quads a chunk would need when counted face by face; 0 (with a message) for an index that names
// no chunk. Nothing in the game calls it; it serves measurements.
int64_t calcpolys(int64_t chunkIndex);

}  // namespace Quillmere

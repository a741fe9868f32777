// Turns one loaded chunk of the World into the quads the world pass draws: a quad per visible
// face, one more per covering on such a face, each vertex lit from the light of the cells around
// it and textured from the block atlas. A relight rewrites the colours of an existing mesh only.
#pragma once

#include <cstdint>

class LLVertexArray;

namespace Quillmere {

class World;
struct Chunk;

class ChunkMesher {
 public:
  // The attributes of a chunk mesh: position, colour, and the atlas coordinates in the normal slot.
  static constexpr uint16_t meshAttributes = 1120;

  ChunkMesher(const World& world, bool smoothLighting) : world(world), smooth(smoothLighting) {}

  // Fills the 27 chunks around (and including) the chunk; false when one of them is missing.
  bool gatherNeighbourhood(const Chunk& chunk);
  // Writes the mesh of the gathered chunk into the array: positions and indices too when
  // fullBuild is set, otherwise texture coordinates and colours over the existing geometry.
  // Answers false, leaving the array as it was, when a recolour finds geometry it does not
  // match (the chunk's faces changed since the last full build).
  bool build(LLVertexArray& mesh, bool fullBuild);

  // The light of a cell given relative to the centre chunk (-1 to 16, -1 to 16, -1 to 32):
  // -1 where light does not enter, else the larger of sky and source light.
  int lightSample(int lx, int ly, int lz) const;
  uint8_t blockType(int lx, int ly, int lz) const;

 private:
  // The chunk holding a cell relative to the centre chunk, and the cell's index in it.
  const Chunk* cell(int lx, int ly, int lz, int& index) const;

  const World& world;
  bool smooth;
  const Chunk* around[27] = {};
};

// Quads a chunk would need when counted face by face; 0 (with a message) for an index that names
// no chunk. Nothing in the game calls it; it serves measurements.
int64_t calcpolys(int64_t chunkIndex);

}  // namespace Quillmere

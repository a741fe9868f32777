// A World of 3 x 3 x 3 chunks (more on request) for the renderer's tests: blocks, light and
// coverings are written straight into the chunks, addressed relative to the centre chunk, so a
// cell at -1 or 16 lands in the neighbour.
#pragma once

#include <cstring>

#include "Quillmere/world/WorldFixtures.h"
#include "world/World.h"

namespace MeshTest {

class MeshWorld {
 public:
  static constexpr int64_t baseX = 1000, baseY = 2000, baseZ = 300;

  explicit MeshWorld(int reach = 1) : MeshWorld(reach, baseX, baseY, baseZ) {}
  // Centred on another chunk (chunk coordinates), such as one millions of blocks out.
  MeshWorld(int reach, int64_t centreX, int64_t centreY, int64_t centreZ)
      : world(1, 1, 1), originX(centreX), originY(centreY), originZ(centreZ) {
    WorldFixtures::defineBlockFlags();
    for (int dx = -reach; dx <= reach; ++dx)
      for (int dy = -reach; dy <= reach; ++dy)
        for (int dz = -reach; dz <= reach; ++dz) {
          const uint64_t index = add(dx, dy, dz);
          if (dx == 0 && dy == 0 && dz == 0) centreIndex = int64_t(index);
        }
  }

  MeshWorld(const MeshWorld&) = delete;
  MeshWorld& operator=(const MeshWorld&) = delete;

  uint64_t add(int64_t dx, int64_t dy, int64_t dz) {
    Quillmere::Chunk* c = new Quillmere::Chunk(originX + dx, originY + dy, originZ + dz);
    c->skyLight.fill(int8_t(15));
    c->pendingWork = 0;
    c->flags = Quillmere::ChunkFlags::Rebuild;
    return world.addChunk(c);
  }

  Quillmere::Chunk* chunkOf(int64_t dx, int64_t dy, int64_t dz) const {
    return world.findChunk(Quillmere::chunkKey(originX + dx, originY + dy, originZ + dz));
  }
  Quillmere::Chunk& centre() const { return *chunkOf(0, 0, 0); }

  // Opaque blocks hold -1 in both light arrays, as the lighting leaves them.
  void set(int x, int y, int z, uint8_t type) {
    int i;
    Quillmere::Chunk* c = locate(x, y, z, i);
    c->ensureBlocks()[i] = type;
    const bool opaque = !(Quillmere::blockTypes[type].flags & Quillmere::BlockFlags::LetsLightThrough);
    if (opaque) setLight(x, y, z, -1, -1);
  }
  void setLight(int x, int y, int z, int sky, int source) {
    int i;
    Quillmere::Chunk* c = locate(x, y, z, i);
    c->skyLight.set(i, int8_t(sky));
    c->ensureSourceLight()[i] = int8_t(source);
  }
  // Every cell of all loaded chunks.
  void fillLight(int sky, int source) {
    for (Quillmere::Chunk* c : world.chunks) {
      if (!c) continue;
      c->skyLight.fill(int8_t(sky));
      std::memset(c->ensureSourceLight(), source, Quillmere::chunkCells);
    }
  }
  void cover(int x, int y, int z, int face, uint8_t id) {
    int i;
    Quillmere::Chunk* c = locate(x, y, z, i);
    c->ensureCoverings()[Quillmere::coveringKey(x & 15, y & 15, z & 31)].face[face] = id;
  }
  void removeNeighbour(int64_t dx, int64_t dy, int64_t dz) {
    const int64_t key = Quillmere::chunkKey(originX + dx, originY + dy, originZ + dz);
    const uint64_t index = world.chunkIndex[key];
    delete world.releaseChunk(index);
  }

  // Absolute block coordinates of a cell given relative to the centre chunk.
  int64_t absX(int x) const { return originX * 16 + x; }
  int64_t absY(int y) const { return originY * 16 + y; }
  int64_t absZ(int z) const { return originZ * 32 + z; }

  Quillmere::World world;
  const int64_t originX, originY, originZ;
  int64_t centreIndex = -1;

 private:
  Quillmere::Chunk* locate(int x, int y, int z, int& index) const {
    index = Quillmere::localIndex(x & 15, y & 15, z & 31);
    return chunkOf(x >> 4, y >> 4, z >> 5);
  }
};

}  // namespace MeshTest

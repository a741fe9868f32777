// Land for the picture tests and the drawing benchmarks: chunk columns around chunk (0, 0) of
// stone under dirt under grass at a given height, air above at full sky light, every chunk ready
// to mesh as if the worker had finished it, made into the current World with a player standing
// two blocks above the ground of block column (8, 8).
#pragma once

#include <cstdint>

#include "physics/Character.h"
#include "world/BlockTypes.h"
#include "world/Chunk.h"
#include "world/World.h"

namespace skylitland {

struct LandShape {
  // Chunk columns from -reach to reach in x and y, chunk layers from bottom to top.
  int64_t reach = 2;
  int64_t bottomLayer = 0, topLayer = 1;
  // The grass block's height over a block column; dirtDepth blocks of dirt under it, stone below.
  int (*groundHeight)(int64_t x, int64_t y) = nullptr;
  int dirtDepth = 0;
  int64_t seed = 0;
};

inline uint8_t groundBlock(int64_t z, int grass, int dirtDepth) {
  if (z < grass - dirtDepth) return Quillmere::BlockId::Stone;
  if (z < grass) return Quillmere::BlockId::Dirt;
  return z == grass ? Quillmere::BlockId::Grass : Quillmere::BlockId::Air;
}

inline Quillmere::World* makeSkyLitLand(const LandShape& shape) {
  using namespace Quillmere;
  auto* world = new World(0, 0, 0);
  world->seed = shape.seed;
  world->chunkDimensions = {chunkSizeX, chunkSizeY, chunkSizeZ};
  for (int64_t cx = -shape.reach; cx <= shape.reach; ++cx)
    for (int64_t cy = -shape.reach; cy <= shape.reach; ++cy)
      for (int64_t cz = shape.bottomLayer; cz <= shape.topLayer; ++cz) {
        Chunk* c = new Chunk(cx, cy, cz);
        uint8_t* blocks = c->ensureBlocks();
        for (int x = 0; x < 16; ++x)
          for (int y = 0; y < 16; ++y) {
            const int grass = shape.groundHeight(cx * 16 + x, cy * 16 + y);
            for (int z = 0; z < 32; ++z) {
              const uint8_t type = groundBlock(cz * 32 + z, grass, shape.dirtDepth);
              const int i = localIndex(x, y, z);
              blocks[i] = type;
              c->skyLight.set(i, int8_t(type == BlockId::Air ? 15 : -1));
            }
          }
        c->pendingWork = 0;
        c->flags = ChunkFlags::Rebuild | ChunkFlags::Modified;
        world->addChunk(c);
      }
  auto* player = new Character();
  player->position = Vertex<3, float>(8.5f, 8.5f, float(shape.groundHeight(8, 8) + 2));
  world->addCharacter(player);
  return world;
}

}  // namespace skylitland

// The filling of one chunk with the land of its macro-chunk's island, for StandardGenerator.
// Every block of the chunk comes out as the plain rule gives it (density, warps, caves, skin),
// but whole boxes of blocks are settled at once wherever bounds on the noise sums prove their
// outcome, and the sums are worked out block by block only where the bounds leave it open.
// Each block that is worked out goes through the same float operations in the same order as
// the plain rule, so the world does not change with the shortcuts.
#pragma once

#include <cstdint>
#include <memory>

#include "world/Chunk.h"
#include "world/PerlinNoise.h"

namespace Quillmere {

struct IslandShape;

class IslandFill {
 public:
  IslandFill(const PerlinNoise& density, const PerlinNoise& warp, const PerlinNoise& cave,
             const IslandShape& island, Chunk* chunk);

  // Fills the chunk; false when it placed no block.
  bool run();

  // The octave factors and per-octave axes of one octaveNoise3 evaluation, so that axes shared
  // by a whole column or layer are worked out once. Sums come out exactly as octaveNoise3's.
  struct OctaveSum3 {
    const PerlinNoise* noise = nullptr;
    int octaves = 0;
    float amplitudes[PerlinNoise::maxOctaves];
    float multipliers[PerlinNoise::maxOctaves];

    void prepare(const PerlinNoise& n);
    void axesX(float c, PerlinNoise::Axis* out) const;
    void axesY(float c, PerlinNoise::Axis* out) const;
    void axesZ(float c, PerlinNoise::Axis* out) const;
    float sum(const PerlinNoise::Axis* x, const PerlinNoise::Axis* y, const PerlinNoise::Axis* z) const;
  };

 private:
  // A box of local cells, lower ends included, upper ends excluded.
  struct Box {
    int x0, x1, y0, y1, z0, z1;
    int volume() const { return (x1 - x0) * (y1 - y0) * (z1 - z0); }
  };
  enum Outcome : uint8_t { Open = 0, Solid = 1, Shell = 2 };

  void prepare();
  bool halve(const Box& b, Box& first, Box& second) const;
  void settleDensity(const Box& b);
  void settleCaves(const Box& b);
  Outcome exactOutcome(int lx, int ly, int lz);
  void write();

  const PerlinNoise& warp;
  OctaveSum3 density, cave;
  const IslandShape& island;
  Chunk* chunk;
  int64_t ox, oy, oz;

  // Per layer (local z), column (column index) and axis, as the plain rule computes them.
  bool layerUsed[32];
  float vertical[32];
  bool columnUsed[256];
  float radial[256];
  // 20 times the warp of each local x, y and z: the shifts of z', x' and y' respectively.
  float shiftOfX[16], shiftOfY[16], shiftOfZ[32];
  // The larger working arrays, on the heap and only for chunks that reach into the island.
  struct Scratch {
    PerlinNoise::Axis caveX[16][PerlinNoise::maxOctaves];
    PerlinNoise::Axis caveY[16][PerlinNoise::maxOctaves];
    PerlinNoise::Axis caveZ[32][PerlinNoise::maxOctaves];
    PerlinNoise::Axis densityX[256][PerlinNoise::maxOctaves];
    bool densityXReady[256];
    uint8_t outcome[chunkCells];
  };
  std::unique_ptr<Scratch> work;
};

}  // namespace Quillmere

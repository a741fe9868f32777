// The filling of one chunk with the land of its macro-chunk's island, for StandardGenerator.
// Every block of the chunk comes out as the plain rule gives it (density, warps, caves, skin),
// but whole boxes of blocks are settled at once wherever bounds on the noise sums prove their
// outcome, and the sums are worked out block by block only where the bounds leave it open.
// Each block that is worked out goes through the same float operations in the same order as
// the plain rule, so the world does not change with the shortcuts.
#pragma once

#include <cstdint>
#include <vector>

#include "world/Chunk.h"
#include "world/PerlinNoise.h"

namespace Quillmere {

struct IslandShape;

class IslandFill {
 public:
  // Reads the three noise objects' parameters afresh at every fill.
  IslandFill(const PerlinNoise& density, const PerlinNoise& warp, const PerlinNoise& cave);

  // Fills the chunk with the land of the island; false when it placed no block.
  bool fill(const IslandShape& island, Chunk* chunk);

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
  // The order in which a block's octaves are worked out (the widest bounds over its box first)
  // and the bounds of the octave terms still left after each step, so that a block's sum stops
  // as soon as the rest cannot change its outcome.
  struct TermPlan {
    int count = 0;
    int order[PerlinNoise::maxOctaves];
    double restLow[PerlinNoise::maxOctaves + 1], restHigh[PerlinNoise::maxOctaves + 1];
    void make(int octaves, const double* low, const double* high);
  };

  void prepare();
  bool halve(const Box& b, Box& first, Box& second) const;
  void settleDensity(const Box& b);
  void settleCaves(const Box& b);
  Outcome densityOutcome(int lx, int ly, int lz, const TermPlan* plan);
  bool isCave(int lx, int ly, int lz, const TermPlan* plan) const;
  void write();

  const PerlinNoise& densityNoise;
  const PerlinNoise& warp;
  const PerlinNoise& caveNoise;
  OctaveSum3 density, cave;
  Chunk* chunk = nullptr;
  int64_t ox = 0, oy = 0, oz = 0;

  // Per layer (local z), column (column index) and axis, as the plain rule computes them.
  bool layerUsed[32];
  float vertical[32];
  bool columnUsed[256];
  float radial[256];
  // 20 times the warp of each local x, y and z: the shifts of z', x' and y' respectively.
  float shiftOfX[16], shiftOfY[16], shiftOfZ[32];
  // Per-octave axes, octave fastest: cave axes of each local x, y and z; density axes of x'
  // (per column), y' (per local y and z) and z' (per local x and z), these three worked out
  // when first needed. Kept from chunk to chunk to spare the allocation.
  std::vector<PerlinNoise::Axis> caveX, caveY, caveZ, densityX, densityY, densityZ;
  bool densityXReady[256], densityYReady[512], densityZReady[512];
  uint8_t outcome[chunkCells];
};

}  // namespace Quillmere

// The floating-island terrain: one ellipsoid-like island per macro-chunk of 256 x 256 x 512
// blocks, bent by domain warping, carved by caves and skinned with grass and dirt.
// Everything is single-precision arithmetic in a fixed order so a seed always gives one world.
#pragma once

#include <cstdint>
#include <memory>

#include "world/Chunk.h"
#include "world/IslandGenerator.h"
#include "world/PerlinNoise.h"

namespace Quillmere {

class IslandFill;

// Size, height and centre of the island of one macro-chunk.
struct IslandShape {
  float radius = 0;
  float height = 0;
  int64_t centreX = 0, centreY = 0, centreZ = 0;
};

class StandardGenerator : public IslandGenerator {
 public:
  // The density noise is shared with the worker's tree pass; the other two are copies that
  // share their tables with the worker's objects.
  StandardGenerator(PerlinNoise& density, const PerlinNoise& warp, const PerlinNoise& cave);
  ~StandardGenerator() override;

  void generate(Chunk* chunk) override;

  // The island parameters of macro-chunk m (the start macro-chunk has a fixed, central island).
  IslandShape islandOf(Coord3 m) const;
  static Coord3 macroChunkOfStartPoint();
  void setNoiseParameters();

 private:
  PerlinNoise& densityNoise;
  PerlinNoise warpNoise;
  PerlinNoise caveNoise;
  // The working state of a fill, kept from chunk to chunk.
  std::unique_ptr<IslandFill> fill;
};

}  // namespace Quillmere

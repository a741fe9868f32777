// The interface through which the background worker fills a freshly created chunk with terrain.
// The base itself generates nothing; StandardGenerator is the one the game uses.
#pragma once

namespace Quillmere {

struct Chunk;

class IslandGenerator {
 public:
  virtual ~IslandGenerator() = default;
  virtual void generate(Chunk* chunk);
};

}  // namespace Quillmere

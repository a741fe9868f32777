// Lets the physics world read and move the game widget's floating origin: the physics world
// talks to a ReferencePointKeeper, the game widget keeps the origin.
#pragma once

#include "physics/MachinaPhysici.h"
#include "shell/ArsTalpinis.h"

namespace Quillmere {

class GameReferenceKeeper : public ReferencePointKeeper {
 public:
  explicit GameReferenceKeeper(ArsTalpinis* game) : game(game) {}

  void getReferencePoint(int64_t block[3], double decimal[3]) const override {
    for (int i = 0; i < 3; ++i) {
      block[i] = game->referenceBlock[i];
      decimal[i] = game->referenceDecimal[i];
    }
  }
  void adjustReferencePoint(const Vertex<3, double>& shift) override { game->adjustReferencePoint(shift); }

 private:
  ArsTalpinis* game;
};

}  // namespace Quillmere

// The body of the thread that writes the world in play while the game stands paused: it runs
// the game widget's save and ends.
#pragma once

namespace Quillmere {

class ArsTalpinis;

struct SaveThread {
  ArsTalpinis* game;
  void operator()() const;
};

}  // namespace Quillmere

// The game's application object: a Conflux_t that, once the engine's services stand, creates the
// application's own top-level object T (the game widget) and leaves it to register itself.
#pragma once

#include <string>
#include <vector>

#include "gui/Conflux_t.h"

template <class T>
class SpecificConflux : public Conflux_t {
 public:
  SpecificConflux() = default;

  // T is found through the registrations its bases make; the application keeps no pointer.
  void init(std::vector<std::string> programArguments) override { new T(); }
};

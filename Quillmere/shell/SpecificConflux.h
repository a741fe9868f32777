// The game's application object: a Conflux_t that, once the engine's services stand, creates the
// application's own top-level object T (the game widget) and leaves it to register itself.
#pragma once

#include <string>
#include <vector>

#include "gui/Conflux_t.h"
#include "widgets/WidgetLibraryMakers.h"

template <class T>
class SpecificConflux : public Conflux_t {
 public:
  SpecificConflux() = default;

  // Scripts may create the widget library's widgets from here on. T is found through the
  // registrations its bases make; the application keeps no pointer.
  void init(std::vector<std::string> programArguments) override {
    registerWidgetLibraryMakers();
    new T();
  }
};

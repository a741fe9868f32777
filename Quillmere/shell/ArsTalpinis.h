// The game's top-level object, created once by the application object after the resources and
// the GUI exist. For now it only joins the entities updated every frame and draws nothing.
#pragma once

#include "gui/Entity.h"

class ArsTalpinis : public Entity {
 public:
  ArsTalpinis();
};

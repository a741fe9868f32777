#include "physics/VivaridevizConstraint.h"

#include "shell/ArsTalpinis.h"
#include "render/GraphicsBridge.h"

namespace Quillmere {

namespace {

// The world renderer, when a game with one exists.
GraphicsBridge* renderer() { return theGame ? theGame->graphicsBridge : nullptr; }

}  // namespace

VivaridevizConstraint::~VivaridevizConstraint() {
  if (GraphicsBridge* bridge = renderer()) bridge->removeConstraint(this);
}

void VivaridevizConstraint::draw() {}

void VivaridevizConstraint::registerDrawing() {
  if (GraphicsBridge* bridge = renderer()) bridge->addConstraint(this);
}

}  // namespace Quillmere

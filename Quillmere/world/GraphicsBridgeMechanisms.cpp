// The mechanism and construction half of the world renderer: their meshes in the three shared
// arrays, their outlines and wiring lines, and the ropes and control-mode overlay of the player.
#include <GL/glew.h>

#include "geometry/LLVertexArray.h"
#include "mechanisms/Mechanism.h"
#include "world/GraphicsBridge.h"
#include "world/World.h"

namespace Quillmere {

void GraphicsBridge::updateMechanismGraphics() {}

void GraphicsBridge::updateConstructionGraphics() {}

void GraphicsBridge::releaseMechanism(Mechanism* mechanism) {
  if (!mechanism) return;
  const bool freeBody = mechanism->flags & Mechanism::Movable;
  std::map<int64_t, MeshRange>& ranges = freeBody ? freeBodyRanges : mechanismRanges;
  LLVertexArray* array = freeBody ? freeBodyMesh.get() : mechanismMesh.get();
  auto it = ranges.find(mechanism->id);
  if (it == ranges.end()) return;
  if (array) array->freeRanges(it->second);
  ranges.erase(it);
}

void GraphicsBridge::getMechanismMesh(Mechanism* mechanism, LLVertexArray*& array, MeshRange& range) {
  array = nullptr;
  range = MeshRange();
  if (!mechanism) return;
  const bool freeBody = mechanism->flags & Mechanism::Movable;
  const std::map<int64_t, MeshRange>& ranges = freeBody ? freeBodyRanges : mechanismRanges;
  auto it = ranges.find(mechanism->id);
  if (it == ranges.end()) return;
  array = freeBody ? freeBodyMesh.get() : mechanismMesh.get();
  range = it->second;
}

void GraphicsBridge::drawConnections(Mechanism*) {}

void GraphicsBridge::drawBlockOutline(int64_t, int64_t, bool, float) {}

void GraphicsBridge::drawConstraints() {}

void GraphicsBridge::drawControlModeOverlay() {}

}  // namespace Quillmere

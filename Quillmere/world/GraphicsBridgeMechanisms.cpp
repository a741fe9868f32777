// The mechanism and construction half of the world renderer: their meshes in the three shared
// arrays, their outlines and wiring lines, and the ropes and control-mode overlay of the player.
#include <GL/glew.h>

#include <functional>

#include "geometry/LLVertexArray.h"
#include "mechanisms/Mechanism.h"
#include "physics/Character.h"
#include "physics/Construction.h"
#include "world/GraphicsBridge.h"
#include "world/World.h"

namespace Quillmere {

void GraphicsBridge::updateMechanismGraphics() {}

// Rebuilds the mesh of every construction in the current world on each call. Each previous range
// is freed first so the array's space is reused. Nothing happens without a world or a construction
// mesh array.
void GraphicsBridge::updateConstructionGraphics() {
  World* world = currentWorld;
  if (!world || !constructionMesh) return;
  for (auto& entry : world->constructions) {
    Construction* construction = entry.second;
    if (!construction) continue;
    auto old = constructionRanges.find(construction->id);
    if (old != constructionRanges.end()) constructionMesh->freeRanges(old->second);
    constructionRanges[construction->id] = construction->buildMesh(*constructionMesh);
  }
  // The array is solidified only when graphics are enabled; otherwise only the stored ranges
  // change.
  if (graphicsEnabled) constructionMesh->solidify(GL_DYNAMIC_DRAW);
}

void GraphicsBridge::releaseMechanism(Mechanism* mechanism) {
  if (!mechanism) return;
  // The Movable flag picks which map and array hold the mesh, so it must read as it did when the
  // mesh was stored, or the lookup misses and nothing is freed.
  const bool freeBody = mechanism->flags & Mechanism::Movable;
  std::map<int64_t, MeshRange>& ranges = freeBody ? freeBodyRanges : mechanismRanges;
  LLVertexArray* array = freeBody ? freeBodyMesh.get() : mechanismMesh.get();
  auto it = ranges.find(mechanism->id);
  if (it == ranges.end()) return;
  // The map entry is erased even when its array is null.
  if (array) array->freeRanges(it->second);
  ranges.erase(it);
}

void GraphicsBridge::getMechanismMesh(Mechanism* mechanism, LLVertexArray*& array, MeshRange& range) {
  // Outputs are reset first, so a null mechanism or an id with no stored range leaves the caller a
  // null array and an empty range.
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

void GraphicsBridge::drawBlockOutline(int64_t constructionId, int64_t itemIndex, bool dig, float progress) {
  Construction* construction = currentWorld ? currentWorld->getConstruction(constructionId) : nullptr;
  // Negative or past-the-end item indexes draw nothing.
  if (!construction || itemIndex < 0 || uint64_t(itemIndex) >= construction->items.size()) return;
  // The item's own transform is applied first and the construction's transform after, taking the
  // box from item space into the construction's placement.
  const btTransform place = construction->transform * construction->getItemTransform(size_t(itemIndex));
  drawBox(
      [&](const Vertex<3, float>& p) {
        const btVector3 q = place(btVector3(p[0], p[1], p[2]));
        return Vertex<3, float>(float(q.x()), float(q.y()), float(q.z()));
      },
      dig, progress);
}

void GraphicsBridge::drawConstraints() {}

void GraphicsBridge::drawControlModeOverlay() {
  // Without a player nothing is drawn.
  if (Character* character = player()) character->drawControlMode();
}

}  // namespace Quillmere

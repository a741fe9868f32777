// The mechanism and construction half of the world renderer: their meshes in the three shared
// arrays, their outlines and wiring lines, and the ropes and control-mode overlay of the player.
#include <GL/glew.h>

#include <algorithm>
#include <functional>

#include "geometry/LLVertexArray.h"
#include "graphics/Texture.h"
#include "mechanisms/Mechanism.h"
#include "physics/Character.h"
#include "physics/Construction.h"
#include "physics/VivaridevizConstraint.h"
#include "render/GraphicsBridge.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// A mechanism that belongs to a construction draws itself in the construction's frame; its
// vertices follow the construction's body wherever it is this frame.
void carryWithConstruction(LLVertexArray& array, const MeshRange& range, const Construction& construction) {
  // Skips a negative, empty or out-of-range span, so the loop below only touches active vertices.
  if (range.vertexStart < 0 || range.vertexCount <= 0 ||
      range.vertexStart + range.vertexCount > array.activeSize)
    return;
  // Each vertex is taken as construction-local and overwritten with its transformed position; a
  // transform that only translates by (10,0,0) moves (1,2,3) to (11,2,3).
  for (int64_t v = range.vertexStart; v < range.vertexStart + range.vertexCount; ++v) {
    float* p = array.accV(int(v));
    const btVector3 q = construction.transform(btVector3(p[0], p[1], p[2]));
    p[0] = float(q.x()), p[1] = float(q.y()), p[2] = float(q.z());
  }
}

}  // namespace

// Redraws every mechanism each call, into the free-body or mechanism array by its FreeBody flag,
// keeping its range under its id; ranges of ids gone from the World are then freed.
void GraphicsBridge::updateMechanismGraphics() {
  World* world = currentWorld;
  if (!world || !mechanismMesh || !freeBodyMesh) return;
  for (auto& entry : world->mechanisms) {
    Mechanism* mechanism = entry.second;
    if (!mechanism) continue;
    const bool freeBody = mechanism->flags & Mechanism::FreeBody;
    // Freed from both arrays, so a mechanism that turned into a free body (or back) leaves no
    // copy behind in the other.
    releaseMechanism(mechanism);
    LLVertexArray& array = freeBody ? *freeBodyMesh : *mechanismMesh;
    const MeshRange range = mechanism->draw(array);
    (freeBody ? freeBodyRanges : mechanismRanges)[mechanism->id] = range;
    // A constructionId of 0, or one the World no longer knows, leaves the vertices where draw put
    // them; free bodies are never carried.
    if (!freeBody && mechanism->constructionId != 0)
      if (Construction* construction = world->getConstruction(mechanism->constructionId))
        carryWithConstruction(array, range, *construction);
  }
  // Mechanisms that left the World without being released would otherwise stay drawn.
  for (auto* ranges : {&mechanismRanges, &freeBodyRanges}) {
    // Each map's ranges live in its own array, so the array follows the map being walked.
    LLVertexArray& array = ranges == &mechanismRanges ? *mechanismMesh : *freeBodyMesh;
    // erase returns the next iterator, so the loop advances by hand only for kept entries.
    for (auto it = ranges->begin(); it != ranges->end();) {
      if (world->mechanisms.count(it->first)) {
        ++it;
        continue;
      }
      array.freeRanges(it->second);
      it = ranges->erase(it);
    }
  }
  // Solidified as dynamic data, since the arrays are rewritten every call.
  if (graphicsEnabled) {
    mechanismMesh->solidify(GL_DYNAMIC_DRAW);
    freeBodyMesh->solidify(GL_DYNAMIC_DRAW);
  }
}

// The previous range is freed before rebuilding, so repeated calls leave one copy per
// construction.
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
  if (graphicsEnabled) constructionMesh->solidify(GL_DYNAMIC_DRAW);
}

// Looks in both maps, as the mechanism's flag may have changed; a missing array still drops the
// map entry.
void GraphicsBridge::releaseMechanism(Mechanism* mechanism) {
  if (!mechanism) return;
  for (auto* ranges : {&mechanismRanges, &freeBodyRanges}) {
    LLVertexArray* array = ranges == &mechanismRanges ? mechanismMesh.get() : freeBodyMesh.get();
    auto it = ranges->find(mechanism->id);
    if (it == ranges->end()) continue;
    if (array) array->freeRanges(it->second);
    ranges->erase(it);
  }
}

// Searches only the map matching the current FreeBody flag, so a mechanism whose flag changed
// since the last update reads as not found: array null, range default.
void GraphicsBridge::getMechanismMesh(Mechanism* mechanism, LLVertexArray*& array, MeshRange& range) {
  array = nullptr;
  range = MeshRange();
  if (!mechanism) return;
  const bool freeBody = mechanism->flags & Mechanism::FreeBody;
  const std::map<int64_t, MeshRange>& ranges = freeBody ? freeBodyRanges : mechanismRanges;
  auto it = ranges.find(mechanism->id);
  if (it == ranges.end()) return;
  array = freeBody ? freeBodyMesh.get() : mechanismMesh.get();
  range = it->second;
}

void GraphicsBridge::drawConnections(Mechanism* mechanism) {
  if (!mechanism) return;
  Texture::unbind();
  // Saves line width and colour; the pop at the end restores them for later drawing.
  glPushAttrib(GL_LINE_BIT | GL_CURRENT_BIT);
  glLineWidth(5);
  const Vertex<3, float> o = mechanism->getPhysicsPosition();
  // Inputs dark, outputs white.
  glColor4f(0.2f, 0.2f, 0.2f, 0.9f);
  glBegin(GL_LINES);
  // Null input sources are skipped, so unwired ports draw nothing.
  for (int i = 0; i < mechanism->getNumInputs(); ++i)
    if (Mechanism* source = mechanism->getInputSource(i)) {
      const Vertex<3, float> p = source->getPhysicsPosition();
      glVertex3f(o[0], o[1], o[2]);
      glVertex3f(p[0], p[1], p[2]);
    }
  glEnd();
  glColor4f(1, 1, 1, 0.9f);
  glBegin(GL_LINES);
  // Ports past maxMechanismPorts are never read from outputTargets.
  const int outputs = std::min(mechanism->getNumOutputs(), maxMechanismPorts);
  for (int j = 0; j < outputs; ++j)
    for (size_t k = 0; k < mechanism->outputTargets[j].size(); ++k)
      if (Mechanism* target = mechanism->getOutputTarget(j, int64_t(k))) {
        const Vertex<3, float> p = target->getPhysicsPosition();
        glVertex3f(o[0], o[1], o[2]);
        glVertex3f(p[0], p[1], p[2]);
      }
  glEnd();
  glPopAttrib();
}

void GraphicsBridge::drawBlockOutline(int64_t constructionId, int64_t itemIndex, bool dig, float progress) {
  Construction* construction = currentWorld ? currentWorld->getConstruction(constructionId) : nullptr;
  // An unknown construction or an index outside items draws nothing.
  if (!construction || itemIndex < 0 || uint64_t(itemIndex) >= construction->items.size()) return;
  // The item's own transform is applied first, then the construction's.
  const btTransform place = construction->transform * construction->getItemTransform(size_t(itemIndex));
  drawBox(
      [&](const Vertex<3, float>& p) {
        // Each box corner drawBox hands over goes through the composed transform into the physics
        // frame.
        const btVector3 q = place(btVector3(p[0], p[1], p[2]));
        return Vertex<3, float>(float(q.x()), float(q.y()), float(q.z()));
      },
      dig, progress);
}

// Each non-null constraint draws itself.
void GraphicsBridge::drawConstraints() {
  for (VivaridevizConstraint* constraint : constraints)
    if (constraint) constraint->draw();
}

void GraphicsBridge::drawControlModeOverlay() {
  // Nothing is drawn without a player character.
  if (Character* character = player()) character->drawControlMode();
}

}  // namespace Quillmere

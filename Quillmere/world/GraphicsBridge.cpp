/*
 * Gives the world renderer's entry points bodies that mostly do nothing. The ones that act are
 * these: update counts frames, rebuild requests queue chunk indexes, constraints go in and out of
 * a collection, a flag toggles smooth lighting, and mesh lookups report no mesh. The only derived
 * values are the view metrics, all worked out from the view settings' draw radius, streaming
 * radius and angle.
 */
#include "world/GraphicsBridge.h"

#include <cmath>

#include "geometry/LLVertexArray.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Texture.h"
#include "gui/Platform.h"

namespace Quillmere {

// One list shared by every GraphicsBridge rather than one per instance.
std::vector<Texture*> GraphicsBridge::deconstructionTextures;

GraphicsBridge::GraphicsBridge() : clock(getSeconds) {}

GraphicsBridge::~GraphicsBridge() = default;

void GraphicsBridge::update(float) { ++frameCount; }
void GraphicsBridge::updateMechanismGraphics() {}
void GraphicsBridge::updateConstructionGraphics() {}
void GraphicsBridge::updateChunkMeshes() {}
bool GraphicsBridge::updateChunkGraphics(int64_t) { return false; }
void GraphicsBridge::orderChunks(int64_t) {}
void GraphicsBridge::evictChunkMeshes() {}
// Appended in call order with no check for duplicates, so the same chunk index may be queued more
// than once.
void GraphicsBridge::queueChunkRebuild(int64_t chunkIndex) { immediateRebuilds.push_back(chunkIndex); }

void GraphicsBridge::drawWorld() {}
void GraphicsBridge::setUpWorldPass() {}
void GraphicsBridge::setCamera() {}
void GraphicsBridge::buildSkybox() {}
void GraphicsBridge::drawSkybox() {}
void GraphicsBridge::drawControlModeOverlay() {}
void GraphicsBridge::unbindShader() {}

void GraphicsBridge::drawBlockOutline(int64_t, int64_t, int64_t, bool, float) {}
void GraphicsBridge::drawBlockOutline(int64_t, int64_t, bool, float) {}
void GraphicsBridge::drawMechanismOutline(Mechanism*) {}
void GraphicsBridge::drawConnections(Mechanism*) {}
void GraphicsBridge::drawCrosshair(float) {}

void GraphicsBridge::releaseMechanism(Mechanism*) {}
// Always reports no mesh: a null array and an empty range.
void GraphicsBridge::getMechanismMesh(Mechanism*, LLVertexArray*& array, MeshRange& range) {
  array = nullptr;
  range = MeshRange();
}
void GraphicsBridge::addConstraint(VivaridevizConstraint* constraint) { constraints.insert(constraint); }
void GraphicsBridge::removeConstraint(VivaridevizConstraint* constraint) { constraints.erase(constraint); }
void GraphicsBridge::toggleSmoothLighting() { smoothLighting = !smoothLighting; }
void GraphicsBridge::resizeBuffers() {}

float GraphicsBridge::viewDistanceBlocks() const { return float((view.chunkDrawRadius + 0.01) * 16); }
// Truncates the block distance and adds one chunk: radius 8 gives 128.16, then 128 >> 4 = 8, plus
// 1 = 9.
int64_t GraphicsBridge::viewDistanceChunks() const { return (int64_t(viewDistanceBlocks()) >> 4) + 1; }
int64_t GraphicsBridge::farRadiusChunks() const { return view.streamingRadius - 1; }
// A radius of 8 starts fog at 89.6 blocks, about 70% of the 128.16-block view distance.
float GraphicsBridge::fogStart() const { return float(view.chunkDrawRadius * 11.2); }
// Converts the angle from degrees to radians before taking the cosine, so 60 degrees gives about
// 0.5.
float GraphicsBridge::viewAngleCosine() const { return std::cos(0.01745329f * view.viewAngle); }
float GraphicsBridge::chunkViewDot(const Float3&, const Float3&) { return -100; }
void GraphicsBridge::refreshView() {}

}  // namespace Quillmere

/*
 * Keeps chunk meshes around the player up to date and holds the shared view maths and resources of
 * the world renderer. Each update refreshes the view from the game and the player, then spends the
 * frame on one of three chunk jobs: evicting old meshes, ordering the draw and build queues, or
 * building queued meshes within a time budget. Builds read the World under its lock, take the
 * chunk's dirty bits off first, and store the result into the per-chunk mesh map outside the lock.
 * The World reaches the latest bridge through a link object that queues edited chunks and forgets
 * emptied slots.
 */
#include "render/GraphicsBridge.h"

#include <GL/glew.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

#include "core/KTLParser.h"
#include "core/Printer_t.h"
#include "geometry/LLVertexArray.h"
#include "graphics/Library_t.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Texture.h"
#include "gui/Platform.h"
#include "physics/Character.h"
#include "render/ChunkMesher.h"
#include "render/ViewSettingsSource.h"
#include "world/World.h"
#include "world/WorldLinks.h"

namespace Quillmere {

std::vector<Texture*> GraphicsBridge::deconstructionTextures;
std::string GraphicsBridge::resourceFolder;
LinkSlot<ViewSettingsSource> ViewSettingsSource::link("give the renderer its view settings");

namespace {

// The bridge the World's mesh calls reach; every constructor sets it (the full one through the
// NoGraphics one), and only the bridge it points at clears it.
GraphicsBridge* linkedBridge = nullptr;

// The world's calls reach the latest bridge made, while it lives.
class BridgeMeshes : public WorldLinks::Meshes {
 public:
  void queueChunkRebuild(uint64_t chunkIndex) override {
    if (linkedBridge) linkedBridge->queueChunkRebuild(int64_t(chunkIndex));
  }
  void chunkSlotEmptied(uint64_t chunkIndex) override {
    if (linkedBridge) linkedBridge->forgetChunkSlot(int64_t(chunkIndex));
  }
};

BridgeMeshes bridgeMeshes;

// The game's resources lie beside the engine's resource folder.
std::string gameResourceFolder() {
  if (!GraphicsBridge::resourceFolder.empty()) return GraphicsBridge::resourceFolder;
  // Without a resource library the folder is the bare relative path "../Quillmere/Resources/".
  return (resourceLibrary ? resourceLibrary->getResourcesPath() : std::string()) + "../Quillmere/Resources/";
}

// The dig overlay images, ordered by their identifiers. A repeated identifier keeps the later
// image, as the texture map does.
void loadDeconstructionTextures() {
  const std::string folder = gameResourceFolder();
  std::unique_ptr<KTLParser> parser(new KTLParser());
  // A missing or unreadable list leaves deconstructionTextures empty; nothing is retried, since
  // the caller has already marked the images loaded.
  if (!parser->parseFile(folder + "deconstructionTextures.ktl") || !parser->root) return;
  std::map<std::string, Texture*> byIdentifier;
  for (KTLEntity* e : parser->root->subEntities) {
    if (!e) continue;
    auto it = byIdentifier.find(e->key);
    if (it != byIdentifier.end()) {
      errorPrinter.newLine() << "deconstructionTextures.ktl names \"" << e->key
                             << "\" twice; the later image is used";
      // The earlier image of a repeated identifier is deleted here, before the map slot is
      // overwritten, so it is not leaked.
      delete it->second;
    }
    byIdentifier[e->key] = new Texture(folder + e->value);
  }
  // std::map walks its keys in string order, so identifiers "10" and "2" land in that order, "10"
  // first.
  for (auto& entry : byIdentifier) {
    entry.second->reload(true);
    GraphicsBridge::deconstructionTextures.push_back(entry.second);
  }
}

// Set before loading, so the images load at most once per run, however many bridges are made and
// even when loading fails.
bool deconstructionTexturesLoaded = false;

float length(const Float3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

GraphicsBridge::GraphicsBridge(NoGraphics) : clock(getSeconds) {
  // The three shared arrays start empty with the mesher's attributes.
  freeBodyMesh.reset(new LLVertexArray(ChunkMesher::meshAttributes, 1, 0));
  mechanismMesh.reset(new LLVertexArray(ChunkMesher::meshAttributes, 1, 0));
  constructionMesh.reset(new LLVertexArray(ChunkMesher::meshAttributes, 1, 0));
  linkedBridge = this;
  WorldLinks::meshes.install(&bridgeMeshes);
}

GraphicsBridge::GraphicsBridge() : GraphicsBridge(NoGraphics()) {
  // Only the full constructor enables graphics, so storeMesh uploads to OpenGL only here.
  graphicsEnabled = true;
  const std::string folder = gameResourceFolder();
  worldShader.reset(new OrvelShaderProgram(folder + "Quillmere.vertex", folder + "Quillmere.fragment"));
  mechanismShader.reset(new OrvelShaderProgram(folder + "Mechanism.vertex", folder + "Mechanism.fragment"));
  skyboxShader.reset(new OrvelShaderProgram(folder + "Skybox.vertex", folder + "Skybox.fragment"));
  if (!deconstructionTexturesLoaded) {
    deconstructionTexturesLoaded = true;
    loadDeconstructionTextures();
  }
}

GraphicsBridge::~GraphicsBridge() {
  // A bridge replaced by a newer one leaves the link alone, so destroying it does not cut off the
  // newer bridge.
  if (linkedBridge == this) {
    linkedBridge = nullptr;
    WorldLinks::meshes.remove(&bridgeMeshes);
  }
  for (LLVertexArray* shared : {freeBodyMesh.get(), mechanismMesh.get(), constructionMesh.get()})
    if (shared && shared->isSolidified()) shared->releaseBuffers();
  freeBodyRanges.clear();
  mechanismRanges.clear();
  constructionRanges.clear();
  for (GLuint* indices : {&shortQuadIndices, &longQuadIndices})
    if (*indices) glDeleteBuffers(1, indices);
}

Character* GraphicsBridge::player() const {
  World* world = currentWorld;
  // A negative or too large playerIndex gives null rather than reading outside World::characters.
  if (!world || playerIndex < 0 || uint64_t(playerIndex) >= world->characters.size()) return nullptr;
  return world->characters[size_t(playerIndex)];
}

void GraphicsBridge::refreshView() {
  Character* character = player();
  if (ViewSettingsSource* game = ViewSettingsSource::link.use()) {
    // The game's settings come first; without a player, the returns below keep everything else
    // that was set by hand.
    game->readViewSettings(view);
    view.hasPlayer = character != nullptr;
  }
  if (!character) return;
  view.hasPlayer = true;
  auto toFloat3 = [](const Vertex<3, float>& v) { return Float3{v[0], v[1], v[2]}; };
  view.position = toFloat3(character->position);
  view.velocity = toFloat3(character->velocity);
  view.eye = toFloat3(character->getEyePosition());
  view.facing = toFloat3(character->getFacing());
  view.up = toFloat3(character->getUp());
  // The player's height is the third component of its size.
  view.height = character->size[2];
}

// ---- distances ----

float GraphicsBridge::viewDistanceBlocks() const { return float((view.chunkDrawRadius + 0.01) * 16); }
int64_t GraphicsBridge::viewDistanceChunks() const {
  // Blocks to chunks by the x shift, plus one for a partly covered chunk. The 0.01 in
  // viewDistanceBlocks keeps a whole radius from truncating below itself: radius 8 gives 128.16
  // blocks, hence 128.
  return (int64_t(viewDistanceBlocks()) >> chunkShiftX) + 1;
}
int64_t GraphicsBridge::farRadiusChunks() const { return view.streamingRadius - 1; }
// 11.2 is 0.7 × 16, so fog starts at 70% of the draw radius in blocks.
float GraphicsBridge::fogStart() const { return float(view.chunkDrawRadius * 11.2); }
float GraphicsBridge::viewAngleCosine() const { return std::cos(0.01745329f * view.viewAngle); }

bool GraphicsBridge::boxOutsideViewCone(const Float3& offset, const Float3& facing, float viewAngle, float sizeX,
                                        float sizeY, float sizeZ) {
  // Half the box diagonal: the radius of the sphere around the box.
  const double radius = 0.5 * std::sqrt(double(sizeX) * sizeX + double(sizeY) * sizeY + double(sizeZ) * sizeZ);
  const double distance = std::sqrt(double(offset.x) * offset.x + double(offset.y) * offset.y +
                                    double(offset.z) * offset.z);
  // With the eye inside or on the sphere (or a NaN distance), part of the box may be seen.
  if (!(distance > radius)) return false;
  const double pi = 3.14159265358979323846;
  // The cone is widened by the angle the sphere spans from the eye. A widened angle of pi or more
  // takes in every direction.
  const double reach = double(viewAngle) * (pi / 180) + std::asin(radius / distance);
  if (reach >= pi) return false;
  const double along = (double(offset.x) * facing.x + double(offset.y) * facing.y + double(offset.z) * facing.z) /
                       distance;
  // With a unit facing, along is the cosine to the box's middle. Example: a 16×16×32 box gives
  // radius 19.6; at distance 100 with a 45° angle, reach = 0.785 + 0.197 rad, so the box is
  // outside when along < 0.556.
  return along < std::cos(reach);
}

float GraphicsBridge::chunkViewDot(const Float3& offset, const Float3& facing) {
  // Below any cosine, so it stays only when every point is at the viewer.
  float best = -100;
  for (int k = 0; k < 9; ++k) {
    Float3 w = offset;
    // k = 0…7 pick the eight corners (±8 in x and y, ±16 in z); k = 8 keeps the centre.
    if (k < 8) {
      w.x += (k & 1) ? 8.0f : -8.0f;
      w.y += (k & 2) ? 8.0f : -8.0f;
      w.z += (k & 4) ? 16.0f : -16.0f;
    }
    const float len = length(w);
    // Skipped so the division below never divides by zero.
    if (len == 0) continue;
    best = std::max(best, (w.x * facing.x + w.y * facing.y + w.z * facing.z) / len);
  }
  return best;
}

// ---- per-frame scheduling ----

void GraphicsBridge::update(float) {
  // The view is refreshed first, so every job of the frame sees this frame's position.
  refreshView();
  ++frameCount;
  updateMechanismGraphics();
  updateConstructionGraphics();
  updateChunkMeshes();
}

// Duplicates are harmless: the first build clears the chunk's bits and later entries are skipped.
void GraphicsBridge::queueChunkRebuild(int64_t chunkIndex) { immediateRebuilds.push_back(chunkIndex); }

void GraphicsBridge::forgetChunkSlot(int64_t chunkIndex) {
  // Bumping the version drops the sight flood's cached candidates, which may point at this mesh.
  chunkMeshes.erase(chunkIndex);
  ++drawSetVersion;
}

namespace {

constexpr uint16_t meshBits = ChunkFlags::Rebuild | ChunkFlags::Recolour;

Chunk* chunkAtIndex(const World& world, int64_t index) {
  if (index < 0 || uint64_t(index) >= world.chunks.size()) return nullptr;
  return world.chunks[size_t(index)];
}

bool neighbourhoodLoaded(const World& world, const Chunk& chunk) {
  // Block coordinates become chunk coordinates through the axis shifts.
  const int64_t cx = chunk.x >> chunkShiftX, cy = chunk.y >> chunkShiftY, cz = chunk.z >> chunkShiftZ;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz)
        if (!world.findChunk(chunkKey(cx + dx, cy + dy, cz + dz))) return false;
  return true;
}

Float3 chunkCentre(const Chunk& c) {
  return {float(c.x + c.dimX / 2), float(c.y + c.dimY / 2), float(c.z + c.dimZ / 2)};
}

}  // namespace

void GraphicsBridge::updateChunkMeshes() {
  World* world = currentWorld;
  if (!world || !view.hasPlayer) return;
  const double t0 = clock();
  const int64_t playerChunk = world->getChunkIndex(
      int64_t(float(view.absolute(0))), int64_t(float(view.absolute(1))), int64_t(float(view.absolute(2))));
  // Outside any loaded chunk, no job runs, eviction included.
  if (!chunkAtIndex(*world, playerChunk)) return;

  // Per ten frames: frame 3 evicts, frames 0 and 5 order, and the other seven build. Since update
  // counts first, the first call sees frame 1 and builds.
  if (frameCount % 10 == 3) {
    evictChunkMeshes();
    return;
  }
  if (frameCount % 5 == 0) {
    orderChunks(playerChunk);
    return;
  }

  // The World lock is waited for briefly and never past the frame's budget: a worker pass or a
  // save that holds it longer leaves the waiting chunks (immediate ones too) to the next build
  // frame.
  const double budget = prioritizeFramerate ? 0.009 : 0.013;
  const double deadline = t0 + budget;
  std::vector<int64_t> waiting;
  bool lockBusy = false;
  for (int64_t index : immediateRebuilds) {
    Chunk* c = chunkAtIndex(*world, index);
    if (!c || !(c->flags & meshBits)) continue;
    // Once the lock is found busy, no further build is tried this frame; the rest are only kept.
    if (!lockBusy) lockBusy = rebuildChunk(index, deadline) == MeshBuild::LockBusy;
    if (lockBusy) waiting.push_back(index);
  }
  // The list keeps only chunks still waiting on the lock; built, clean or vanished ones drop out.
  immediateRebuilds.swap(waiting);
  if (lockBusy) return;

  // Chunks at the edge of the loaded region wait for neighbours on every build frame; looking
  // them up again is only worth it once a chunk has come in.
  if (waitsForNeighbours.size() != buildQueue.size() || neighbourWaitWorld != world ||
      neighbourWaitArrivals != world->chunkArrivals) {
    waitsForNeighbours.assign(buildQueue.size(), 0);
    neighbourWaitWorld = world;
    neighbourWaitArrivals = world->chunkArrivals;
  }
  for (size_t k = 0; k < buildQueue.size(); ++k) {
    if (waitsForNeighbours[k]) continue;
    const auto& entry = buildQueue[k];
    Chunk* c = chunkAtIndex(*world, entry.chunk);
    if (!c || !(c->flags & meshBits)) continue;
    if (!neighbourhoodLoaded(*world, *c)) {
      waitsForNeighbours[k] = 1;
      continue;
    }
    const MeshBuild result = rebuildChunk(entry.chunk, deadline);
    // A busy lock would be busy for the later chunks too.
    if (result == MeshBuild::LockBusy) break;
    if (result == MeshBuild::Failed) standardPrinter.newLine() << "Mismatched chunk graphics";
    // Checked after each build, so one build always runs even if it alone exceeds the budget.
    if (clock() - t0 > budget) break;
  }
}

// A worker pass holds the World lock for a quarter of a millisecond or so; a save holds it for
// as long as it writes. The wait covers the first and gives up on the second early.
bool GraphicsBridge::lockWorldUntil(std::unique_lock<Orvel::RecursiveMutex>& guard, double deadline) {
  if (guard.try_lock()) return true;
  constexpr double longestWait = 0.002;
  // The wait ends at the frame deadline or 2 ms from now, whichever is first.
  deadline = std::min(deadline, clock() + longestWait);
  while (!guard.try_lock()) {
    if (clock() > deadline) return false;
    // Yielding between tries lets the holder finish.
    std::this_thread::yield();
  }
  return true;
}

// The dirty bits are taken off before the chunk is read, under the World lock that every writer
// of World chunks holds: a change made after the read sets them again and is built next time,
// and a build that cannot be made puts them back.
GraphicsBridge::MeshBuild GraphicsBridge::rebuildChunk(int64_t chunkIndex, double lockDeadline) {
  World* world = currentWorld;
  if (!world) return MeshBuild::Failed;
  Chunk* chunk = chunkAtIndex(*world, chunkIndex);
  if (!chunk) return MeshBuild::Failed;
  std::unique_lock<Orvel::RecursiveMutex> guard(world->lock, std::defer_lock);
  if (!lockWorldUntil(guard, lockDeadline)) return MeshBuild::LockBusy;
  const uint16_t taken = chunk->flags & meshBits;
  // The bits come off under the lock, before the read, so an edit made after this sets them again.
  chunk->flags &= uint16_t(~meshBits);
  int groupVertices[6];
  const MeshBuild result = buildIntoScratch(*world, *chunk, groupVertices);
  // Released before storeMesh, which copies meshScratch out without holding the World.
  guard.unlock();
  // A failed build restores the bits and adds Rebuild, so a recolour-only chunk gets a full
  // rebuild. Empty leaves the bits cleared and the old mesh in place.
  if (result == MeshBuild::Failed) chunk->flags |= uint16_t(taken | ChunkFlags::Rebuild);
  if (result == MeshBuild::Built) storeMesh(chunkIndex, *chunk, groupVertices);
  return result;
}

bool GraphicsBridge::updateChunkGraphics(int64_t chunkIndex) {
  World* world = currentWorld;
  if (!world) return false;
  Chunk* chunk = chunkAtIndex(*world, chunkIndex);
  if (!chunk) return false;
  int groupVertices[6];
  MeshBuild result;
  {
    // This path waits as long as it takes and never touches the flags.
    std::lock_guard<Orvel::RecursiveMutex> guard(world->lock);
    result = buildIntoScratch(*world, *chunk, groupVertices);
  }
  if (result == MeshBuild::Built) storeMesh(chunkIndex, *chunk, groupVertices);
  // An Empty result counts as success.
  return result != MeshBuild::Failed;
}

GraphicsBridge::MeshBuild GraphicsBridge::buildIntoScratch(const World& world, const Chunk& chunk,
                                                           int (&groupVertices)[6]) {
  ChunkMesher mesher(world, smoothLighting);
  // The neighbourhood is gathered before the empty check, so a chunk generated empty with a
  // missing neighbour still fails.
  if (!mesher.gatherNeighbourhood(chunk)) return MeshBuild::Failed;
  if (chunk.flags & ChunkFlags::GeneratedEmpty) return MeshBuild::Empty;
  mesher.build(meshScratch, groupVertices);
  // Face links are read after build, which they depend on.
  scratchFaceLinks = mesher.linkedFaces();
  return MeshBuild::Built;
}

void GraphicsBridge::storeMesh(int64_t chunkIndex, const Chunk& chunk, const int (&groupVertices)[6]) {
  // operator[] inserts an empty slot on first use; the mesh is created into it.
  std::unique_ptr<ChunkMesh>& mesh = chunkMeshes[chunkIndex];
  if (!mesh) mesh.reset(new ChunkMesh());
  // A new mesh joins the draw candidates; a rebuilt one may join its faces differently.
  ++drawSetVersion;
  // A mesh already on the GPU goes straight there; the others wait for their first draw.
  mesh->assign(meshScratch, groupVertices, graphicsEnabled && (chunk.flags & ChunkFlags::Resident));
  mesh->setLinkedFaces(scratchFaceLinks);
}

void GraphicsBridge::orderChunks(int64_t playerChunkIndex) {
  World* world = currentWorld;
  if (!world) return;
  const Chunk* playerChunk = chunkAtIndex(*world, playerChunkIndex);
  if (!playerChunk) return;
  const int64_t px = playerChunk->x >> chunkShiftX, py = playerChunk->y >> chunkShiftY,
                pz = playerChunk->z >> chunkShiftZ;

  const bool outer = outerOrderingPass;
  // Passes alternate; the outer pass appends to the queues the inner pass cleared and filled.
  outerOrderingPass = !outerOrderingPass;
  const float cosView = viewAngleCosine();
  const int64_t c = viewDistanceChunks(), a = farRadiusChunks();
  int64_t r, h, eXY, eZ;
  if (!outer) {
    drawQueue.clear();
    buildQueue.clear();
    queueArrivals = 0;
    // Inner pass: radius c, half height c/2, and limits of -1 so every offset passes the test
    // below. In the outer pass an offset passes only when all three parts exceed c, c and c/2.
    r = c, h = c / 2, eXY = -1, eZ = -1;
  } else {
    r = a, h = a / 2, eXY = c, eZ = c / 2;
  }

  Float3 facing = view.facing;
  const float facingLength = length(facing);
  if (facingLength > 0) facing = {facing.x / facingLength, facing.y / facingLength, facing.z / facingLength};
  const Float3 p{float(view.absolute(0)), float(view.absolute(1)), float(view.absolute(2))};
  // The build order measures distance from this point, 1.5 times the velocity ahead of the player.
  const Float3 q{p.x + 1.5f * view.velocity.x, p.y + 1.5f * view.velocity.y, p.z + 1.5f * view.velocity.z};
  const float drawLimit = viewDistanceBlocks() + 16;

  for (int64_t dx = -r; dx <= r; ++dx)
    for (int64_t dy = -r; dy <= r; ++dy)
      for (int64_t dz = -h; dz <= h; ++dz) {
        if (!(std::abs(dx) > eXY && std::abs(dy) > eXY && std::abs(dz) > eZ)) continue;
        // A circle in x and y, while the z range stays a box.
        if (dx * dx + dy * dy > r * r) continue;
        auto it = world->chunkIndex.find(chunkKey(px + dx, py + dy, pz + dz));
        if (it == world->chunkIndex.end()) continue;
        const int64_t index = int64_t(it->second);
        const Chunk* chunk = chunkAtIndex(*world, index);
        if (!chunk || (chunk->flags & ChunkFlags::GeneratedEmpty)) continue;
        const Float3 m = chunkCentre(*chunk);
        const Float3 fromPlayer{m.x - p.x, m.y - p.y, m.z - p.z};
        const float d = length(fromPlayer);
        const float ahead = length(Float3{m.x - q.x, m.y - q.y, m.z - q.z});
        const float dot = chunkViewDot(fromPlayer, facing);
        // Arrival numbers continue across both passes and break ties in key order.
        if (d < drawLimit) drawQueue.push_back({d, index, queueArrivals++});
        if (chunk->flags & (ChunkFlags::Rebuild | ChunkFlags::Recolour))
          buildQueue.push_back({BuildKey{ahead, dot}, index, queueArrivals++});
      }

  waitsForNeighbours.assign(buildQueue.size(), 0);
  ++drawSetVersion;
  std::sort(drawQueue.begin(), drawQueue.end(), [](const QueuedChunk<float>& a, const QueuedChunk<float>& b) {
    // std::sort is not stable; arrival keeps equal distances in queue order.
    return a.key < b.key || (!(b.key < a.key) && a.arrival < b.arrival);
  });
  const BuildOrder order{cosView};
  std::sort(buildQueue.begin(), buildQueue.end(),
            [&order](const QueuedChunk<BuildKey>& a, const QueuedChunk<BuildKey>& b) {
              if (order(a.key, b.key)) return true;
              if (order(b.key, a.key)) return false;
              return a.arrival < b.arrival;
            });
}

void GraphicsBridge::evictChunkMeshes() {
  World* world = currentWorld;
  if (!world) return;
  const double px = view.absolute(0), py = view.absolute(1);
  // Both radii are in blocks, measured horizontally from the player.
  const double nearRadius = double(viewDistanceChunks() * 16), farRadius = double(view.streamingRadius) * 16;
  // A CPU copy not drawn for a whole round (its chunk out of sight or beyond the draw distance)
  // is deflated; a few a round, as packing costs several times what building the mesh does.
  int packsLeft = packsPerEvictionRound;
  for (auto it = chunkMeshes.begin(); it != chunkMeshes.end();) {
    Chunk* chunk = chunkAtIndex(*world, it->first);
    ChunkMesh* mesh = it->second.get();
    if (!chunk) {
      // A vanished chunk's mesh is dropped with it.
      it = chunkMeshes.erase(it);
      ++drawSetVersion;
      continue;
    }
    const Float3 m = chunkCentre(*chunk);
    const double horizontal = std::hypot(double(m.x) - px, double(m.y) - py);
    if (mesh && mesh->isResident()) {
      // The undrawn threshold is staggered by index (chunk 23 waits past 63) so releases spread
      // over rounds. Clearing Resident keeps later stores from uploading directly.
      if (chunk->framesSinceDrawn > 60 + it->first % 10 && horizontal > nearRadius) {
        chunk->flags &= uint16_t(~ChunkFlags::Resident);
        mesh->release();
      }
      ++chunk->framesSinceDrawn;
    } else {
      ++chunk->framesSinceDrawn;
      if (!mesh || horizontal > farRadius) {
        if (mesh) freedSinceTrim += mesh->localBytes();
        // Rebuild is set so the chunk gets a new mesh if it comes back into range.
        chunk->flags |= ChunkFlags::Rebuild;
        it = chunkMeshes.erase(it);
      ++drawSetVersion;
        continue;
      }
      // A copy is packed only once its raw copy is older than one round, and only while this
      // round's allowance lasts.
      if (mesh->ageRawCopy() > 1 && packsLeft > 0) {
        const size_t before = mesh->localBytes();
        mesh->pack();
        // The min keeps the count from wrapping if packing grew the copy.
        freedSinceTrim += before - std::min(before, mesh->localBytes());
        --packsLeft;
      }
    }
    ++it;
  }
  // The copies are freed in the middle of the heap, where the allocator keeps the pages; handed
  // back now and then, they do not pile up as the player travels.
  if (freedSinceTrim >= trimAfterBytes) {
    freedSinceTrim = 0;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
  }
}

// ---- settings ----

void GraphicsBridge::toggleSmoothLighting() {
  smoothLighting = !smoothLighting;
  if (!currentWorld) return;
  for (Chunk* c : currentWorld->chunks)
    if (c) c->flags |= ChunkFlags::Rebuild;
}

void GraphicsBridge::resizeBuffers() {
  // The view is read first, so the sky is built for the new radius.
  refreshView();
  buildSkybox();
}

void GraphicsBridge::addConstraint(VivaridevizConstraint* constraint) { constraints.insert(constraint); }
void GraphicsBridge::removeConstraint(VivaridevizConstraint* constraint) { constraints.erase(constraint); }

}  // namespace Quillmere

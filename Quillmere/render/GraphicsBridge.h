// The world renderer: keeps the chunk, mechanism and construction meshes around the player up to
// date within a per-frame time budget and draws them with fog and sky from the player's eye, then
// the aim outline, dig overlay, wiring lines and crosshair on top. One exists, owned by the game.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/OrvelMutex.h"
#include "geometry/MeshRange.h"
#include "geometry/Vertex.h"
#include "render/ChunkMesh.h"
#include "render/OcclusionCuller.h"
#include "render/RenderView.h"

class LLVertexArray;
class OrvelShaderProgram;
class Texture;

namespace Quillmere {

class Character;
class Mechanism;
class World;
struct Chunk;
class VivaridevizConstraint;

// Order of the build queue: chunks outside the view cone first, then those inside; nearest
// (to where the player is heading) first on each side.
struct BuildKey {
  float distanceAhead = 0;
  float viewDot = 0;
};
struct BuildOrder {
  float cosView = 1;
  bool operator()(const BuildKey& a, const BuildKey& b) const {
    const bool aInside = a.viewDot > cosView, bInside = b.viewDot > cosView;
    if (aInside != bInside) return bInside;
    return a.distanceAhead < b.distanceAhead;
  }
};

// One entry of a chunk queue. Entries with equal keys keep the order they were queued in.
template <typename Key>
struct QueuedChunk {
  Key key;
  int64_t chunk;
  uint32_t arrival;
};

class GraphicsBridge {
 public:
  using ChunkMeshMap = std::unordered_map<int64_t, std::unique_ptr<ChunkMesh>>;
  // Sorted vectors, refilled in place by the ordering passes so that no frame allocates nodes.
  using BuildQueue = std::vector<QueuedChunk<BuildKey>>;
  using DrawQueue = std::vector<QueuedChunk<float>>;

  // Loads the world, mechanism and sky shaders (and, the first time in a run, the dig overlay
  // images); needs the OpenGL context current.
  GraphicsBridge();
  // Meshes and scheduling only, with no shader and no image: for work without an OpenGL context.
  struct NoGraphics {};
  explicit GraphicsBridge(NoGraphics);
  ~GraphicsBridge();
  GraphicsBridge(const GraphicsBridge&) = delete;
  GraphicsBridge& operator=(const GraphicsBridge&) = delete;

  // Per frame, from the game's update: counts the frame, rebuilds the mechanism and construction
  // meshes, and then either orders, evicts or builds chunk meshes. dt is not used.
  void update(float dt);
  void updateMechanismGraphics();
  void updateConstructionGraphics();
  void updateChunkMeshes();
  // Builds the mesh of the chunk at that index of World::chunks (a recolour, flag bit 4, builds
  // it whole too: the chunk's blocks are unchanged, so only the colours come out different);
  // false, changing nothing, while one of its 26 neighbours is not loaded. Reads the chunks
  // under the World lock, waiting for it; leaves the flags alone.
  bool updateChunkGraphics(int64_t chunkIndex);
  void orderChunks(int64_t playerChunkIndex);
  // Gives up the buffers of meshes long undrawn far away, forgets meshes beyond the streaming
  // radius and deflates the CPU copies that wait (a few each call).
  void evictChunkMeshes();
  static constexpr int packsPerEvictionRound = 8;
  static constexpr size_t trimAfterBytes = size_t(8) << 20;
  // An edited chunk, rebuilt on the next build frame whatever the budget.
  void queueChunkRebuild(int64_t chunkIndex);
  // The World is emptying that slot: its mesh goes, since another chunk may take the slot.
  void forgetChunkSlot(int64_t chunkIndex);

  // The world pass, with the projection already set by the game. With worldHeldElsewhere another
  // thread is reading the World under its lock (a save): the pass then writes nothing into the
  // World's chunks and draws only the meshes already on the GPU.
  void drawWorld(bool worldHeldElsewhere = false);
  void setUpWorldPass();
  void setCamera();
  void buildSkybox();
  void drawSkybox();
  void drawControlModeOverlay();
  static void unbindShader();
  void drawMechanismPass();
  void drawConstraints();

  // Drawn after drawWorld, in this order, for whatever the player aims at.
  void drawBlockOutline(int64_t x, int64_t y, int64_t z, bool dig, float progress);
  void drawBlockOutline(int64_t constructionId, int64_t itemIndex, bool dig, float progress);
  void drawMechanismOutline(Mechanism* mechanism);
  // Dark lines to the sources of the mechanism's inputs, white ones to its outputs' targets.
  void drawConnections(Mechanism* mechanism);
  void drawMechanismWires(Mechanism* mechanism) { drawConnections(mechanism); }
  // The dig overlay image for a progress from 0 to 1 among count images; -1 for none.
  static int digOverlayIndex(size_t count, float progress);
  // At z = -1 in eye space, without depth test.
  void drawCrosshair(float size);

  // Frees the mechanism's vertices in the shared arrays; nothing when it has none.
  void releaseMechanism(Mechanism* mechanism);
  // The shared array of the mechanism's kind and its range there; a null array when it has none.
  void getMechanismMesh(Mechanism* mechanism, LLVertexArray*& array, MeshRange& range);
  void addConstraint(VivaridevizConstraint* constraint);
  void removeConstraint(VivaridevizConstraint* constraint);
  // Flips smooth lighting and marks every chunk of the World for a new mesh.
  void toggleSmoothLighting();
  // After the draw distance changed: the sky is rebuilt at the new radius.
  void resizeBuffers();

  float viewDistanceBlocks() const;
  int64_t viewDistanceChunks() const;
  int64_t halfViewDistanceChunks() const { return viewDistanceChunks() / 2; }
  int64_t farRadiusChunks() const;
  int64_t halfFarRadiusChunks() const { return farRadiusChunks() / 2; }
  float fogStart() const;
  float viewAngleCosine() const;
  // The largest cosine between the facing and the directions to the centre and eight corners
  // of a chunk whose centre lies at offset from the viewer (-100 when all are at the viewer).
  static float chunkViewDot(const Float3& offset, const Float3& facing);
  // Whether a box of that size whose middle lies at offset from the eye is wholly outside the cone
  // of the view angle (degrees) about the facing: its bounding sphere is, so no part of it can be
  // seen. Corners alone would lose a box that a narrow view looks into between them.
  static bool boxOutsideViewCone(const Float3& offset, const Float3& facing, float viewAngle, float sizeX,
                                 float sizeY, float sizeZ);

  // Where the game's resources (shaders, dig overlay) are read; empty means beside the resource
  // library's folder. Tests point it at a staged copy.
  static std::string resourceFolder;

  // Reads the settings, reference point and player into `view` from the game and the World;
  // done by update, drawWorld and the outlines. Without a game and a player (tests, tools) the
  // view keeps what was set by hand.
  void refreshView();
  // World::characters[playerIndex], or null.
  Character* player() const;

  RenderView view;
  int64_t playerIndex = 0;
  bool smoothLighting = false;
  bool prioritizeFramerate = true;
  // Off, the chunk pass draws every chunk that passes the view tests, hidden or not: the picture
  // the culling must leave unchanged.
  bool occlusionCulling = true;
  int64_t frameCount = 0;
  // Seconds on a monotonic clock; the build budget is measured with it.
  std::function<double()> clock;

  std::unique_ptr<OrvelShaderProgram> worldShader;
  std::unique_ptr<OrvelShaderProgram> skyboxShader;
  std::unique_ptr<OrvelShaderProgram> mechanismShader;
  std::unique_ptr<LLVertexArray> skyboxMesh;
  std::unique_ptr<LLVertexArray> freeBodyMesh;
  std::unique_ptr<LLVertexArray> mechanismMesh;
  std::unique_ptr<LLVertexArray> constructionMesh;
  std::map<int64_t, MeshRange> freeBodyRanges;
  std::map<int64_t, MeshRange> mechanismRanges;
  std::map<int64_t, MeshRange> constructionRanges;
  ChunkMeshMap chunkMeshes;
  BuildQueue buildQueue;
  DrawQueue drawQueue;
  std::set<VivaridevizConstraint*> constraints;
  std::vector<int64_t> immediateRebuilds;

  // The dig overlay images, in identifier order; loaded once and kept for the whole run.
  static std::vector<Texture*> deconstructionTextures;

 private:
  enum class MeshBuild { Built, Empty, Failed, LockBusy };
  // The frame's build of one chunk: takes the dirty bits off and builds, under the World lock
  // if that comes free soon enough (LockBusy, changing nothing, if not).
  MeshBuild rebuildChunk(int64_t chunkIndex, double lockDeadline);
  // Tries for the lock for two milliseconds at most, and not past the deadline.
  bool lockWorldUntil(std::unique_lock<Orvel::RecursiveMutex>& guard, double deadline);
  // With the World lock held: the chunk's vertices into meshScratch (Empty for a chunk generated
  // empty, which keeps whatever mesh it has).
  MeshBuild buildIntoScratch(const World& world, const Chunk& chunk, int (&groupVertices)[6]);
  void storeMesh(int64_t chunkIndex, const Chunk& chunk, const int (&groupVertices)[6]);

  // The outline (and dig overlay) of a unit box whose corner offsets `place` carries into the scene.
  void drawBox(const std::function<Vertex<3, float>(const Vertex<3, float>&)>& place, bool dig,
               float progress);

  // The chunk pass: every queued chunk with a mesh that passes the view tests and is not hidden
  // behind what is drawn before it (see OcclusionCuller) is drawn.
  void drawChunks(const Float3& facing, bool markChunks);
  // One chunk's quads that can face the eye (uploading its mesh first if need be), with the
  // vertex and texture coordinate arrays enabled; p is the player's absolute position, pmod the
  // location of that uniform.
  void drawChunkMesh(Chunk& chunk, ChunkMesh& mesh, const Float3& p, GLint pmod);
  // Marks the queued chunks a line of sight from the camera can reach (see sightFlood); clip
  // holds the rows of projection x modelview.
  void floodSight(const double (&clip)[16]);
  // Binds the shared index pattern that covers quads quads; answers its index type.
  GLenum bindQuadIndices(int quads);

  // Raised whenever the draw queue is ordered or a chunk mesh comes, goes or is rebuilt: the
  // sight flood's candidates and marks hold while it stays the same.
  uint64_t drawSetVersion = 0;
  // Set by the full constructor: only then are meshes uploaded to OpenGL.
  bool graphicsEnabled = false;
  // Where chunk meshes are built, one group per face direction, before they go to their own
  // exact-size storage.
  std::vector<float> meshScratch[6];
  // The index pattern shared by all chunk meshes: 16-bit for meshes of up to 65536 vertices,
  // 32-bit (grown on demand) beyond.
  GLuint shortQuadIndices = 0;
  GLuint longQuadIndices = 0;
  int longQuadCapacity = 0;
  uint32_t queueArrivals = 0;
  // Per build queue entry: set when the chunk's neighbourhood was found incomplete, so that
  // later build frames pass it by until the World gains a chunk (neighbourWaitArrivals tells
  // when the marks were made) or the queue is ordered again.
  std::vector<uint8_t> waitsForNeighbours;
  uint64_t neighbourWaitArrivals = 0;
  const World* neighbourWaitWorld = nullptr;
  // The ordering passes alternate between the near region and the ring beyond it.
  bool outerOrderingPass = false;
  // Bytes of mesh copies freed since the heap's free pages were last handed back.
  size_t freedSinceTrim = 0;
  // Where the camera last stood outside solid blocks.
  Float3 lastGoodEye;
  // The frame's chunk visibility flood, over a box of chunk coordinates that holds the camera's
  // chunk and every queued chunk with a mesh. Sight spreads from the camera's chunk across chunk
  // faces, always away from the camera along each axis, and through a meshed chunk only between
  // faces its cells join; chunks it never reaches are hidden behind opaque blocks. Its vectors
  // keep their storage from frame to frame.
  struct DrawCandidate {
    Chunk* chunk;
    ChunkMesh* mesh;
    int32_t cell;
    int64_t index;
  };
  struct SightFlood {
    int64_t low[3] = {0, 0, 0};
    int size[3] = {0, 0, 0};
    int64_t camera[3] = {0, 0, 0};
    // Set when the box would be too large to flood: every candidate counts as reached.
    bool everything = false;
    // Per box cell: the faces linked (all for chunks without a mesh), and the faces sight came in
    // by plus the reached and out-of-view marks.
    std::vector<uint16_t> links;
    std::vector<uint8_t> entered;
    std::vector<int32_t> queue;
    // The draw queue's chunks that have a mesh, in its order.
    std::vector<DrawCandidate> candidates;
    // What the candidates and marks were last worked out from: the renderer's draw set version
    // (with the World, the queue's and the mesh map's sizes as a guard against changes made
    // from outside), the camera's chunk, the view volume and the reference point. While the
    // draw set stays, the candidates stand; while all stay (a player standing still), the marks
    // stand too and the flood is skipped.
    const World* world = nullptr;
    uint64_t drawSetVersion = 0;
    size_t queued = 0, meshes = 0;
    bool candidatesValid = false;
    double clip[16] = {};
    int64_t reference[3] = {0, 0, 0};
    double referenceDecimal[3] = {0, 0, 0};
    bool marksValid = false;
  };
  SightFlood sightFlood;
  OcclusionCuller occlusion;
  // The chunks of the frame waiting for their box tests, in draw order (one test each).
  std::vector<DrawCandidate> testedDraws;
  // With the flood, the mesher's face links of the last build into meshScratch.
  uint16_t scratchFaceLinks = ChunkMesh::allFacesLinked;
};

}  // namespace Quillmere

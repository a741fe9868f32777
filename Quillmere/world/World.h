// The store of the world being played: the chunks held on the game side and the index from
// chunk key to chunk, the mechanisms and constructions by id and the characters. Every block,
// light and covering query goes through it, and every edit, so that mesh flags stay in step.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/OrvelMutex.h"
#include "core/ResourceWrapper.h"
#include "core/ScopedLock.h"
#include "geometry/Vertex.h"
#include "world/Chunk.h"

namespace Quillmere {

class Mechanism;
class Construction;
class Character;
class GameEntity;
class WorldMechanism;

// One step of a breadth-first source-light operation: the cell, the level it brings and the
// face it travelled through (-1 for the first).
struct LightStep {
  int64_t x, y, z;
  int8_t level;
  int8_t direction;
};

// A darkened cell and its six neighbours' light bytes of the same kind (null where the
// neighbour is not loaded or has no such array), for the relaxation that refills it.
struct RelaxEntry {
  int8_t* neighbours[6];
  int8_t* cell;
};

class World : public ResourceWrapper {
 public:
  // A new world: seeded from the clock, room reserved for a x b x c chunk pointers.
  World(int64_t a, int64_t b, int64_t c);
  // A world about to be read from a save.
  World();
  ~World() override;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  float getVersion() override { return 0.1f; }
  int32_t getResourceType() override { return 1; }

  // Chunk lookup; an index of -1 means the key is unknown. The slot may be empty.
  int64_t getChunkIndex(int64_t x, int64_t y, int64_t z) const;
  bool hasChunk(int64_t cx, int64_t cy, int64_t cz) const;
  bool hasChunkAt(int64_t x, int64_t y, int64_t z) const;
  // The chunk with this key when it is loaded on the game side, else null.
  Chunk* findChunk(int64_t key) const;
  Chunk* chunkOfBlock(int64_t x, int64_t y, int64_t z) const { return findChunk(chunkKeyOfBlock(x, y, z)); }

  // Queries give null or 0 for a block whose chunk is not loaded.
  const uint8_t* getBlock(int64_t x, int64_t y, int64_t z) const;
  // A cell to write through: gives the chunk its own sky-light array if it held one level.
  int8_t* getLight(int64_t x, int64_t y, int64_t z) const;
  int8_t* getSourceLight(int64_t x, int64_t y, int64_t z) const;
  int8_t* getSecondLight(int64_t x, int64_t y, int64_t z) const { return getSourceLight(x, y, z); }
  int8_t getSourceLightValue(int64_t x, int64_t y, int64_t z) const;
  int8_t getSkyLightValue(int64_t x, int64_t y, int64_t z) const;
  int8_t getCoveringType(int64_t x, int64_t y, int64_t z, int face) const;

  // Edits, main thread only. Each holds `lock` while it runs (the live light operations below
  // that change light do too): the worker's passes write into the same chunks under it, and a
  // save reads them under it.
  void setBlock(int64_t x, int64_t y, int64_t z, uint8_t type);
  void removeCovering(int64_t x, int64_t y, int64_t z, int face);
  void applyCoveringToBlock(int coveringType, int64_t x, int64_t y, int64_t z, int face);
  void markDirty(int64_t x, int64_t y, int64_t z);
  void markDirtyAndQueue(int64_t x, int64_t y, int64_t z);

  // Puts a chunk taken in from the worker into a slot left empty by one handed back (or at the
  // end when there is none) and indexes it under its key.
  uint64_t addChunk(Chunk* chunk);
  // Empties the slot of a chunk handed to the worker and forgets its key; the next chunk taken in
  // reuses the slot, so that the list and the index stay the size of what is loaded however far
  // the player travels. The renderer is told first: the slot may soon hold another chunk.
  Chunk* releaseChunk(uint64_t index);

  int64_t addMechanism(Mechanism* mechanism);
  Mechanism* getMechanism(int64_t id) const;
  void removeMechanism(int64_t id);
  int64_t addConstruction(Construction* construction, int64_t id);
  Construction* getConstruction(int64_t id) const;
  int64_t addCharacter(Character* character);
  Character* getCharacter(size_t index) const;

  // Whether a box reaches into a solid block or into the box of a mechanism that is not passable,
  // sampled at its four upright edges every half unit of height. A block whose chunk is not
  // loaded stops nothing. The centre's coordinates serve for the blocks and the mechanisms alike.
  bool isBoxBlocked(const float centre[3], const float size[3]) const;
  // The same for a box centred on a game entity's position, or on the middle of a mechanism's box
  // (the mechanism itself is not in its own way). Their positions are in the physics frame: the
  // blocks are found where the physics world places that frame in the world, the mechanisms where
  // they stand in it. False for no object, or with no physics world to place it.
  bool isBoxBlocked(const GameEntity* entity, const Vertex<3, float>& size) const;
  bool isBoxBlocked(Mechanism* mechanism, const Vertex<3, float>& size) const;
  // The entity's on-ground flag as the physics world last set it; false for no entity.
  bool isEntityOnGround(const GameEntity* entity) const;
  void removeFaceLight(int64_t x, int64_t y, int64_t z, int face, int level);

  // Light in the live world, on the game thread. Sky light spreads and darkens recursively (a 15
  // falls straight down without loss); source light breadth-first, telling the renderer which
  // chunks to recolour. A block whose chunk is not loaded takes no part.
  void addLight(int64_t x, int64_t y, int64_t z, int level);
  void removeLight(int64_t x, int64_t y, int64_t z, int level);
  void removeLightSource(int64_t x, int64_t y, int64_t z, int level) { removeLight(x, y, z, level); }
  void addMechanismLight(int64_t mechanismId);
  uint16_t lightSourceLevel(int64_t x, int64_t y, int64_t z) const;
  void spreadSourceLight(int64_t x, int64_t y, int64_t z, int level, int direction = -1);
  void darkenSourceLight(int64_t x, int64_t y, int64_t z, int level, int direction,
                         std::vector<RelaxEntry>& entries);
  void spreadSkyLight(int64_t x, int64_t y, int64_t z, int level, int direction = -1);
  void darkenSkyLight(int64_t x, int64_t y, int64_t z, int level, int direction,
                      std::vector<RelaxEntry>& entries);
  int8_t skyLightFromNeighbours(int64_t x, int64_t y, int64_t z) const;
  int8_t sourceLightFromNeighbours(int64_t x, int64_t y, int64_t z) const;
  void occludeSkyLight(int64_t x, int64_t y, int64_t z);
  void occludeSourceLight(int64_t x, int64_t y, int64_t z);
  void relightSkyLight(int64_t x, int64_t y, int64_t z);
  void relightSourceLight(int64_t x, int64_t y, int64_t z);
  void markDirtyColoring(int64_t x, int64_t y, int64_t z);
  // A second way to darken and rebuild light through the recompute mark; the edits above do not use it.
  void markSkyLightForRecompute(int64_t x, int64_t y, int64_t z, int level, int direction);
  int8_t recomputeSkyLight(int64_t x, int64_t y, int64_t z, int direction);
  void markSourceLightForRecompute(int64_t x, int64_t y, int64_t z, int level, int direction);
  int8_t recomputeSourceLight(int64_t x, int64_t y, int64_t z, int direction);
  // Raises every gathered cell to one less than its brightest neighbour until nothing changes.
  static void relax(std::vector<RelaxEntry>& entries);

  // The world record of a save (no resource header): seed, the chunks nearest the player first,
  // mechanisms, chunk dimensions, characters and constructions. Reading a damaged record prints
  // a message, marks the stream failed and stops; what was read intact stays in the world.
  size_t getSerializedSize() override;
  void serializeData(Orvel::stream& stream) override;
  void unserializeData(Orvel::stream& stream) override;

  int64_t seed = 0;
  // Guards the chunk list, the index and the contents of the chunks in it between the game
  // thread, the worker and the save thread. Where more locks are held it comes first, before the
  // worker's chunkMapLock and storeLock; only a save or a worker pass takes the worker's pass
  // lock, and that before this one. Re-entrant: an edit holding it calls the others.
  Orvel::RecursiveMutex lock;
  std::vector<Chunk*> chunks;
  std::unordered_map<int64_t, uint64_t> chunkIndex;
  // Raised whenever a chunk comes into the list (added or loaded): a neighbourhood found
  // incomplete stays so until it changes.
  uint64_t chunkArrivals = 0;
  std::unordered_map<int64_t, Mechanism*> mechanisms;
  std::unordered_map<int64_t, Construction*> constructions;
  std::vector<Character*> characters;
  Coord3 chunkDimensions;
  // Raised when the world is being freed after its last save: what it holds is no longer seen or
  // saved, so the light sources that go with it take no light away (no light to work out, no
  // mesh to ask of a renderer that may be gone already).
  bool discarded = false;

 private:
  // Slots emptied by releaseChunk, the latest last. An entry may be stale (the list was rebuilt
  // by a load since, or the slot filled by hand): addChunk checks before using one.
  std::vector<uint64_t> freeSlots;
  void markLoaded(int64_t x, int64_t y, int64_t z);
  // The box test in a frame whose zero point lies at origin in the world, leaving out one
  // mechanism (or none).
  bool boxBlockedAt(const float centre[3], const float size[3], const double origin[3],
                    const WorldMechanism* self) const;
  void queueIfIndexed(int64_t x, int64_t y, int64_t z);
  // Recolour flag and immediate rebuild for every loaded chunk a breadth-first operation touched.
  template <typename Keys>
  void flagTouched(const Keys& keys);
  void recolour(int64_t x, int64_t y, int64_t z);
};

extern World* currentWorld;
extern int64_t nextMechanismId;
extern int64_t nextConstructionId;

}  // namespace Quillmere

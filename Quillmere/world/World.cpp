/*
 * Keeps the game-side chunk list with its key index, the mechanisms, constructions and characters,
 * and runs every block edit under one recursive lock. An edit changes the chunk and raises the
 * rebuild and recolour flags of it and its six neighbours. It then queues the indexed ones with
 * the renderer, wakes physics when solidity changes, and hands light changes to the light
 * operations. Slots emptied by releaseChunk are reused by addChunk through freeSlots. The box
 * tests sample a box's four upright edges against solid blocks and non-passable mechanism boxes.
 */
#include "world/World.h"

#include <cassert>
#include <cmath>
#include <ctime>

#include "core/Printer_t.h"
#include "world/WorldMechanism.h"
#include "world/BlockTypes.h"
#include "world/WorldLinks.h"

namespace Quillmere {

// Each constructor points this at the newest world; the destructor clears it only if it still
// points there.
World* currentWorld = nullptr;
int64_t nextMechanismId = 1;
int64_t nextConstructionId = 1;

namespace {
// Marks a key with no slot; findChunk and queueIfIndexed treat it as absent.
constexpr uint64_t noIndex = ~uint64_t(0);

// The six neighbours in the order the dirty marking visits them.
const int64_t dirtyNeighbours[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
}  // namespace

World::World(int64_t a, int64_t b, int64_t c) {
  currentWorld = this;
  seed = int64_t(std::time(nullptr));
  chunks.reserve(size_t(a * b * c));
  chunkDimensions = {chunkSizeX, chunkSizeY, chunkSizeZ};
}

World::World() { currentWorld = this; }

// Deletes every chunk still in the list; a chunk handed out by releaseChunk is no longer in it.
World::~World() {
  for (Chunk* c : chunks) delete c;
  if (currentWorld == this) currentWorld = nullptr;
}

// Gives null for an unknown key, for an entry holding noIndex, or for an index past the list; an
// emptied slot gives its null.
Chunk* World::findChunk(int64_t key) const {
  auto it = chunkIndex.find(key);
  if (it == chunkIndex.end() || it->second == noIndex || it->second >= chunks.size()) return nullptr;
  return chunks[it->second];
}

// Gives the stored slot even if that slot is empty now; only a missing key gives -1.
int64_t World::getChunkIndex(int64_t x, int64_t y, int64_t z) const {
  auto it = chunkIndex.find(chunkKeyOfBlock(x, y, z));
  if (it == chunkIndex.end()) return -1;
  return int64_t(it->second);
}

bool World::hasChunk(int64_t cx, int64_t cy, int64_t cz) const { return findChunk(chunkKey(cx, cy, cz)); }

bool World::hasChunkAt(int64_t x, int64_t y, int64_t z) const { return chunkOfBlock(x, y, z); }

// A chunk without its own block array holds one type everywhere, so every cell reads uniformType.
const uint8_t* World::getBlock(int64_t x, int64_t y, int64_t z) const {
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c) return nullptr;
  return c->blocks ? &c->blocks[blockIndex(x, y, z)] : &c->uniformType;
}

int8_t* World::getLight(int64_t x, int64_t y, int64_t z) const {
  Chunk* c = chunkOfBlock(x, y, z);
  return c ? &c->skyLight.cell(blockIndex(x, y, z)) : nullptr;
}

// Null also when the chunk has no source-light array, so callers never write into an array that
// does not exist.
int8_t* World::getSourceLight(int64_t x, int64_t y, int64_t z) const {
  Chunk* c = chunkOfBlock(x, y, z);
  return c && c->sourceLight ? &c->sourceLight[blockIndex(x, y, z)] : nullptr;
}

int8_t World::getSourceLightValue(int64_t x, int64_t y, int64_t z) const {
  const int8_t* l = getSourceLight(x, y, z);
  return l ? *l : 0;
}

int8_t World::getSkyLightValue(int64_t x, int64_t y, int64_t z) const {
  const Chunk* c = chunkOfBlock(x, y, z);
  return c ? c->skyLight[blockIndex(x, y, z)] : 0;
}

int8_t World::getCoveringType(int64_t x, int64_t y, int64_t z, int face) const {
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c) return 0;
  return c->getCoveringType(x & chunkMaskX, y & chunkMaskY, z & chunkMaskZ, face);
}

// This is used for the neighbours, so a missing chunk there is passed over without the message
// markDirty prints.
void World::markLoaded(int64_t x, int64_t y, int64_t z) {
  if (Chunk* c = chunkOfBlock(x, y, z)) c->flags |= ChunkFlags::Rebuild | ChunkFlags::Recolour;
}

void World::markDirty(int64_t x, int64_t y, int64_t z) {
  if (Chunk* c = chunkOfBlock(x, y, z))
    c->flags |= ChunkFlags::Rebuild | ChunkFlags::Recolour;
  else
    standardPrinter.newLine() << "Mark dirty should never encounter a compressed thing";
  for (const auto& d : dirtyNeighbours) markLoaded(x + d[0], y + d[1], z + d[2]);
}

// Queues only keys with a real slot, and only when a mesh link is present.
void World::queueIfIndexed(int64_t x, int64_t y, int64_t z) {
  auto it = chunkIndex.find(chunkKeyOfBlock(x, y, z));
  if (it == chunkIndex.end() || it->second == noIndex) return;
  if (WorldLinks::Meshes* meshes = WorldLinks::meshes.use()) meshes->queueChunkRebuild(it->second);
}

void World::markDirtyAndQueue(int64_t x, int64_t y, int64_t z) {
  markDirty(x, y, z);
  queueIfIndexed(x, y, z);
  for (const auto& d : dirtyNeighbours) queueIfIndexed(x + d[0], y + d[1], z + d[2]);
}

// Flags and queueing come first. The old type is then read before it is overwritten, because both
// the physics wake and the light choice compare old and new flags.
void World::setBlock(int64_t x, int64_t y, int64_t z, uint8_t type) {
  Orvel::ScopedLock guard(lock);
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c) return;
  // An edited chunk is no longer the generator's empty result.
  c->flags &= uint16_t(~ChunkFlags::GeneratedEmpty);
  markDirtyAndQueue(x, y, z);
  c->flags |= ChunkFlags::Modified;
  const int i = blockIndex(x, y, z);
  const uint8_t old = c->blockAt(i);
  c->ensureBlocks()[i] = type;

  const uint8_t oldFlags = blockTypes[old].flags, newFlags = blockTypes[type].flags;
  // Only a change of solidity, in either direction, wakes nearby mechanisms.
  if ((oldFlags ^ newFlags) & BlockFlags::NotSolid) {
    if (WorldLinks::Physics* physics = WorldLinks::physics.use()) physics->wakeMechanismsNear(x, y, z);
  }
  const bool wasOpen = oldFlags & BlockFlags::LetsLightThrough,
             isOpen = newFlags & BlockFlags::LetsLightThrough;
  // A block that starts stopping light darkens and refills around it, and one that starts passing
  // light takes it from its neighbours. Light is left alone when transparency does not change.
  if (wasOpen && !isOpen) {
    occludeSkyLight(x, y, z);
    occludeSourceLight(x, y, z);
  } else if (!wasOpen && isOpen) {
    relightSkyLight(x, y, z);
    relightSourceLight(x, y, z);
  }
}

void World::removeCovering(int64_t x, int64_t y, int64_t z, int face) {
  Orvel::ScopedLock guard(lock);
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c) return;
  c->flags |= ChunkFlags::Modified;
  markDirtyAndQueue(x, y, z);
  const int lx = int(x & chunkMaskX), ly = int(y & chunkMaskY), lz = int(z & chunkMaskZ);
  // Read before the face is cleared, so the level taken away is the removed covering's.
  const int8_t removed = c->getCoveringType(lx, ly, lz, face);
  const uint16_t level = isCoveringId(removed) ? coveringTypes[removed].lightLevel : 0;
  // Tested before ensureCoverings creates the array, so this only happens when the chunk gains its
  // first coverings.
  if (!c->coverings) c->flags &= uint16_t(~ChunkFlags::GeneratedEmpty);
  c->ensureCoverings()[coveringKey(lx, ly, lz)].face[face] = 0;
  // The covering shone into the cell across that face, so the light is removed there.
  if (level != 0)
    removeLight(x + faceDirections[face][0], y + faceDirections[face][1], z + faceDirections[face][2], level);
}

void World::applyCoveringToBlock(int coveringType, int64_t x, int64_t y, int64_t z, int face) {
  Orvel::ScopedLock guard(lock);
  Chunk* c = chunkOfBlock(x, y, z);
  if (!c) return;
  markDirtyAndQueue(x, y, z);
  c->flags |= ChunkFlags::Modified;
  if (!c->coverings) c->flags &= uint16_t(~ChunkFlags::GeneratedEmpty);
  const int lx = int(x & chunkMaskX), ly = int(y & chunkMaskY), lz = int(z & chunkMaskZ);
  c->ensureCoverings()[coveringKey(lx, ly, lz)].face[face] = uint8_t(coveringType);
  // clang-format off
  assert(c->getCoveringType(x - c->x,y - c->y,z - c->z,face) == coveringType);
  // clang-format on
  const uint16_t level = isCoveringId(coveringType) ? coveringTypes[coveringType].lightLevel : 0;
  // Coverings that give no light stop here. A lit covering spreads into the cell it faces, if that
  // cell is loaded and lets light through.
  if (level == 0) return;
  const int64_t nx = x + faceDirections[face][0], ny = y + faceDirections[face][1],
                nz = z + faceDirections[face][2];
  const uint8_t* cell = getBlock(nx, ny, nz);
  if (cell && (blockTypes[*cell].flags & BlockFlags::LetsLightThrough)) spreadSourceLight(nx, ny, nz, level);
}

uint64_t World::addChunk(Chunk* chunk) {
  uint64_t index = noIndex;
  // Stale free slots, past the end of the list or filled since, are dropped until a usable one
  // turns up.
  while (!freeSlots.empty() && index == noIndex) {
    const uint64_t slot = freeSlots.back();
    freeSlots.pop_back();
    if (slot < chunks.size() && chunks[slot] == nullptr) index = slot;
  }
  if (index == noIndex) {
    chunks.push_back(chunk);
    index = chunks.size() - 1;
  } else {
    chunks[index] = chunk;
  }
  // A key already indexed is pointed at the new slot, and the old slot keeps its pointer.
  chunkIndex[chunk->key] = index;
  ++chunkArrivals;
  return index;
}

Chunk* World::releaseChunk(uint64_t index) {
  if (index >= chunks.size() || chunks[index] == nullptr) return nullptr;
  // The renderer hears first, while the slot still holds the old chunk.
  if (WorldLinks::Meshes* meshes = WorldLinks::meshes.use()) meshes->chunkSlotEmptied(index);
  Chunk* c = chunks[index];
  chunks[index] = nullptr;
  auto entry = chunkIndex.find(c->key);
  // The key is forgotten only if it still names this slot, so a newer chunk added under the same
  // key keeps its entry.
  if (entry != chunkIndex.end() && entry->second == index) chunkIndex.erase(entry);
  freeSlots.push_back(index);
  return c;
}

int64_t World::addMechanism(Mechanism* mechanism) {
  // Ids come from the global counter, not from the size of this map.
  const int64_t id = nextMechanismId++;
  worldPart(mechanism)->id = id;
  mechanisms[id] = mechanism;
  return id;
}

Mechanism* World::getMechanism(int64_t id) const {
  auto it = mechanisms.find(id);
  return it == mechanisms.end() ? nullptr : it->second;
}

void World::removeMechanism(int64_t id) { mechanisms.erase(id); }

// The caller chooses the id, and an existing entry under it is replaced.
int64_t World::addConstruction(Construction* construction, int64_t id) {
  constructions[id] = construction;
  return id;
}

Construction* World::getConstruction(int64_t id) const {
  auto it = constructions.find(id);
  return it == constructions.end() ? nullptr : it->second;
}

int64_t World::addCharacter(Character* character) {
  characters.push_back(character);
  if (WorldLinks::Physics* physics = WorldLinks::physics.use()) physics->registerGameEntity(character);
  // The returned index is the character's place in the list; getCharacter's at() throws
  // std::out_of_range for a bad index.
  return int64_t(characters.size()) - 1;
}

Character* World::getCharacter(size_t index) const { return characters.at(index); }

bool World::isEntityOnGround(const GameEntity* entity) const {
  if (entity == nullptr) return false;
  WorldLinks::Physics* physics = WorldLinks::physics.use();
  return physics != nullptr && physics->entityOnGround(entity);
}

bool World::isBoxBlocked(const float centre[3], const float size[3]) const {
  const double origin[3] = {0, 0, 0};
  return boxBlockedAt(centre, size, origin, nullptr);
}

bool World::isBoxBlocked(const GameEntity* entity, const Vertex<3, float>& size) const {
  if (entity == nullptr) return false;
  WorldLinks::Physics* physics = WorldLinks::physics.use();
  Vertex<3, float> position;
  if (physics == nullptr || !physics->entityPosition(entity, position)) return false;
  double origin[3];
  physics->physicsOrigin(origin);
  return boxBlockedAt(position.data(), size.data(), origin, nullptr);
}

bool World::isBoxBlocked(Mechanism* mechanism, const Vertex<3, float>& size) const {
  const WorldMechanism* self = worldPart(mechanism);
  if (self == nullptr) return false;
  WorldLinks::Physics* physics = WorldLinks::physics.use();
  Vertex<3, float> position;
  if (physics == nullptr || !physics->mechanismPosition(mechanism, position)) return false;
  // A mechanism's position is the middle of the bottom of its box.
  position[2] += self->size[2] / 2;
  double origin[3];
  physics->physicsOrigin(origin);
  return boxBlockedAt(position.data(), size.data(), origin, self);
}

bool World::boxBlockedAt(const float centre[3], const float size[3], const double origin[3],
                         const WorldMechanism* self) const {
  const float half[3] = {size[0] / 2, size[1] / 2, size[2] / 2};
  // A negative height means no sample lies in the box.
  if (-half[2] > half[2]) return false;
  const float corners[4][2] = {{centre[0] - half[0], centre[1] - half[1]},
                               {centre[0] + half[0], centre[1] - half[1]},
                               {centre[0] + half[0], centre[1] + half[1]},
                               {centre[0] - half[0], centre[1] + half[1]}};
  // Samples are taken in half-unit steps from the bottom. A height of 2 samples dz = -1, -0.5, 0,
  // 0.5 and 1, but a height of 0.7 samples only -0.35 and 0.15, so the top is not always reached.
  for (float dz = -half[2]; dz <= half[2]; dz += 0.5f) {
    bool hit = false;
    for (const auto& corner : corners) {
      const float p[3] = {corner[0], corner[1], centre[2] + dz};
      // Floor, so that a sample at -0.5 lies in block -1 and not in block 0; summed in double,
      // where world coordinates in the millions keep their fraction.
      const int64_t bx = int64_t(std::floor(origin[0] + double(p[0]))),
                    by = int64_t(std::floor(origin[1] + double(p[1]))),
                    bz = int64_t(std::floor(origin[2] + double(p[2])));
      const uint8_t* b = getBlock(bx, by, bz);
      // An unloaded block stops nothing and also skips the mechanism test for that sample.
      if (!b) continue;
      if (blockTypes[*b].isSolid()) {
        hit = true;
        // A solid block already settles this sample, so mechanisms are not checked.
        continue;
      }
      for (const auto& entry : mechanisms) {
        const WorldMechanism* m = worldPart(entry.second);
        if (!m || m == self || (m->flags & WorldMechanism::Passable)) continue;
        const auto& pos = m->position;
        const auto& s = m->size;
        // A mechanism's box spans its size around its position in x and y, and from its position
        // upward in z. The sample point is compared in the box's own frame, without origin added.
        if (p[0] >= pos[0] - s[0] / 2 && p[0] <= pos[0] + s[0] / 2 && p[1] >= pos[1] - s[1] / 2 &&
            p[1] <= pos[1] + s[1] / 2 && p[2] >= pos[2] && p[2] <= pos[2] + s[2])
          hit = true;
      }
    }
    if (hit) return true;
  }
  return false;
}

// Face light lies in the cell on the far side of the face, as in removeCovering.
void World::removeFaceLight(int64_t x, int64_t y, int64_t z, int face, int level) {
  removeLight(x + faceDirections[face][0], y + faceDirections[face][1], z + faceDirections[face][2], level);
}

}  // namespace Quillmere

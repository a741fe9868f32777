// A small world of every kind of thing a save holds (chunks with blocks and a covering, a wired
// lever and door, a home beacon, a companion cube, the player with items, a construction, and
// worker-held chunks both loose and compressed) and its save file as the game writes it. Shared
// by the save tests, the kill test and the writer of the fuzz seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "core/OrvelStreams.h"
#include "mechanisms/CompanionCube.h"
#include "mechanisms/HomeBeacon.h"
#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismFactory.h"
#include "physics/Character.h"
#include "physics/Construction.h"
#include "physics/MachinaPhysici.h"
#include "shell/WorldSaveFile.h"
#include "world/BlockTypes.h"
#include "world/Chunk.h"
#include "world/CompressedChunk.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

namespace SampleWorld {

// What the game sets up once before any world: block flags and a physics world, which installs
// the record links of characters and constructions.
inline void prepareServices() {
  const uint8_t flags[Quillmere::blockTypeCount] = {7, 0, 0, 0, 0, 0, 0, 4, 0};
  for (int i = 0; i < Quillmere::blockTypeCount; ++i) Quillmere::blockTypes[i].flags = flags[i];
  if (Quillmere::machinaPhysici == nullptr) new Quillmere::MachinaPhysici();
}

// Worlds built and freed beside a game: the game owns the process's physics world, which a
// world freed with WorldSaveFile::freeWorld would take with it. While this lives a physics world
// of its own stands in; it goes, and the game's comes back, when this does.
class PhysicsAside {
 public:
  PhysicsAside() : kept(Quillmere::machinaPhysici) {
    Quillmere::machinaPhysici = nullptr;
    prepareServices();
  }
  ~PhysicsAside() {
    Quillmere::MachinaPhysici* own = Quillmere::machinaPhysici;
    Quillmere::machinaPhysici = kept;
    delete own;
  }
  PhysicsAside(const PhysicsAside&) = delete;
  PhysicsAside& operator=(const PhysicsAside&) = delete;

 private:
  Quillmere::MachinaPhysici* kept;
};

inline Quillmere::Chunk* patternedChunk(int64_t cx, int64_t cy, int64_t cz, uint8_t salt) {
  auto* c = new Quillmere::Chunk(cx, cy, cz);
  uint8_t* blocks = c->ensureBlocks();
  for (int i = 0; i < Quillmere::chunkCells; ++i) blocks[i] = uint8_t((i / 256 + salt) % 4);
  c->pendingWork = 0;
  c->flags = 0;
  return c;
}

// The current World (with its player at index 0) and a worker that holds chunks of its own.
inline Quillmere::OperariusTalpinis* build() {
  using namespace Quillmere;
  auto* world = new World(0, 0, 0);
  world->seed = 1234;
  for (int64_t cx = 10; cx <= 11; ++cx) world->addChunk(patternedChunk(cx, 10, 10, uint8_t(cx)));
  world->applyCoveringToBlock(9, 165, 165, 330, 5);

  auto* player = new Character();
  player->position = Vertex<3, float>(165.5f, 165.5f, 333.0f);
  world->addCharacter(player);
  player->inventory.addItem(7, 0, 3, 0);
  player->inventory.addItem(2, 2, 1, 0);

  Mechanism* lever = createMechanismOfType(0, 164, 165, 330, 5);
  Mechanism* door = createMechanismOfType(1, 166, 165, 330, 5);
  if (door != nullptr && lever != nullptr) door->connectInput(0, lever, 0);
  createMechanismOfType(10, 168, 165, 330, 5);
  createMechanismOfType(9, 170, 165, 330, 5);
  for (auto& entry : world->mechanisms)
    if (machinaPhysici != nullptr) machinaPhysici->addMechanism(entry.second, false);

  auto* construction = new Construction(Vertex<3, float>(170.0f, 170.0f, 340.0f));
  world->addConstruction(construction, construction->id);
  machinaPhysici->addConstruction(construction);
  construction->addBlock(2, 0, 0, 0);
  construction->addBlock(3, 1, 0, 0);

  auto* worker = new OperariusTalpinis(world->seed);
  worker->world = world;
  worker->giveChunk(patternedChunk(12, 10, 10, 5));
  Chunk* stored = patternedChunk(13, 10, 10, 6);
  worker->holdRecord(compressChunk(stored, true));
  delete stored;
  return worker;
}

// The save file of the current World and the worker, exactly as a save writes it.
inline std::vector<unsigned char> saveBytes(Quillmere::OperariusTalpinis* worker, int64_t generation = 0) {
  std::vector<unsigned char> bytes(size_t(8) << 20);
  Orvel::mstream out(bytes.data(), bytes.size(), Orvel::ReadWrite);
  const Vertex<3, int64_t> block(generation, 7, -3);
  const Vertex<3, double> decimal(0.25, 0.5, 0.75);
  Quillmere::WorldSaveFile::write(out, block, decimal, Quillmere::currentWorld, worker);
  bytes.resize(out.bytesWritten());
  return bytes;
}

// A save file with its floating origin's x block replaced: one the game itself would refuse to
// write where the origin, the player or a construction comes to lie beyond the span of keyed
// chunks, as a damaged file may hold.
inline std::vector<unsigned char> movedOrigin(std::vector<unsigned char> bytes, int64_t x) {
  for (int i = 0; i < 8 && size_t(i) < bytes.size(); ++i) bytes[size_t(i)] = uint8_t(uint64_t(x) >> (8 * i));
  return bytes;
}

}  // namespace SampleWorld

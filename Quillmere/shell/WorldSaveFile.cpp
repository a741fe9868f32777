#include "shell/WorldSaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/OrvelStreams.h"
#include "core/Printer_t.h"
#include "mechanisms/Mechanism.h"
#include "physics/Character.h"
#include "physics/Construction.h"
#include "physics/MachinaPhysici.h"
#include "world/CompressedChunk.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

namespace Quillmere {

namespace {

constexpr size_t originBytes = 48;

template <typename T>
bool peek(const unsigned char* data, size_t size, size_t offset, T& value) {
  if (offset > size || size - offset < sizeof(T)) return false;
  uint64_t bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= uint64_t(data[offset + i]) << (8 * i);
  std::memcpy(&value, &bits, sizeof(T));
  return true;
}

double worldPosition(const Vertex<3, int64_t>& block, const Vertex<3, double>& decimal, int axis,
                     double local) {
  return double(block[axis]) + decimal[axis] + local;
}

// The game keeps each decimal in [0, 1) and the origin near the player, so within the span of
// blocks whose chunks have keys of their own; beyond it the chunks the worker streams in would
// share keys with others, and sums with block coordinates could overflow.
std::string originOutOfWorld(const Vertex<3, int64_t>& block, const Vertex<3, double>& decimal) {
  bool inWorld = true;
  for (int i = 0; i < 3; ++i) inWorld = inWorld && decimal[i] >= -1.0 && decimal[i] <= 2.0;
  if (inWorld && withinWorldSpan(worldPosition(block, decimal, 0, 0), worldPosition(block, decimal, 1, 0),
                                 worldPosition(block, decimal, 2, 0)))
    return std::string();
  return "its floating origin is out of any world";
}

// Characters and constructions stand in the physics frame around the origin; each must lie where
// the world's chunks can be keyed, or the worker would stream a world around it that it cannot hold.
std::string someoneOutOfWorld(const World& world, const Vertex<3, int64_t>& block,
                              const Vertex<3, double>& decimal) {
  for (const Character* c : world.characters) {
    if (c == nullptr) continue;
    if (!withinWorldSpan(worldPosition(block, decimal, 0, c->position[0]),
                         worldPosition(block, decimal, 1, c->position[1]),
                         worldPosition(block, decimal, 2, c->position[2])))
      return "character " + std::to_string(c->id) + " stands out of any world";
  }
  for (const auto& entry : world.constructions) {
    if (entry.second == nullptr) continue;
    const btVector3& o = entry.second->transform.getOrigin();
    if (!withinWorldSpan(worldPosition(block, decimal, 0, o.x()), worldPosition(block, decimal, 1, o.y()),
                         worldPosition(block, decimal, 2, o.z())))
      return "construction " + std::to_string(entry.first) + " lies out of any world";
  }
  return std::string();
}

}  // namespace

bool WorldSaveFile::read(const unsigned char* data, size_t size, bool replacePhysics) {
  world = nullptr;
  worker = nullptr;
  lostChunks = 0;
  trailingBytes = 0;
  Orvel::mstream stream(data, size, Orvel::ReadWrite);
  if (size < originBytes) {
    errorPrinter.newLine() << "Damaged world file: it ends inside the floating origin";
    return false;
  }
  stream.read(referenceBlock.data(), sizeof(int64_t) * 3);
  stream.read(referenceDecimal.data(), sizeof(double) * 3);
  const std::string originRefused = originOutOfWorld(referenceBlock, referenceDecimal);
  if (!originRefused.empty()) {
    errorPrinter.newLine() << "Damaged world file: " + originRefused;
    return false;
  }
  if (machinaPhysici != nullptr)
    for (int i = 0; i < 3; ++i) machinaPhysici->origin[i] = float(double(referenceBlock[i]) + referenceDecimal[i]);

  int32_t announcedChunks = 0;
  const bool counted = peek(data, size, originBytes + 8, announcedChunks);
  world = new World();
  world->unserializeData(stream);
  bool refused = stream.failed();
  if (!refused) {
    const std::string outside = someoneOutOfWorld(*world, referenceBlock, referenceDecimal);
    if (!outside.empty()) errorPrinter.newLine() << "Damaged world file: " + outside;
    refused = !outside.empty();
  }
  if (!refused) {
    if (counted && announcedChunks > 0) {
      int64_t kept = 0;
      for (const Chunk* c : world->chunks) kept += c != nullptr ? 1 : 0;
      lostChunks += std::max<int64_t>(0, int64_t(announcedChunks) - kept);
    }
    const size_t workerStart = stream.bytesRead();
    int64_t announcedRecords = 0, announcedHeld = 0;
    peek(data, size, workerStart, announcedRecords);
    peek(data, size, workerStart + 8, announcedHeld);
    worker = new OperariusTalpinis(world->seed);
    worker->world = world;
    refused = !worker->unserializeData(stream) || stream.failed();
    if (!refused) {
      // Records missing from the store were there twice; loose chunks missing did not unpack.
      const int64_t storedRecords = int64_t(worker->storedRecords().size());
      const int64_t heldChunks = int64_t(worker->heldChunks().size());
      if (announcedRecords > 0) lostChunks += std::max<int64_t>(0, announcedRecords - storedRecords);
      if (announcedHeld > 0) lostChunks += std::max<int64_t>(0, announcedHeld - heldChunks);
      lostChunks += worker->dropDamagedRecords();
    }
  }
  bytesRead = stream.bytesRead();
  if (refused) {
    delete worker;
    worker = nullptr;
    world = nullptr;
    if (replacePhysics)
      freeWorld();
    else
      freeWorldKeepingPhysics();
    return false;
  }
  trailingBytes = size - bytesRead;
  if (lostChunks > 0)
    errorPrinter.newLine() << lostChunks << " damaged chunk records of the world file were given up";
  if (trailingBytes > 0)
    errorPrinter.newLine() << "The world file holds " << uint64_t(trailingBytes)
                           << " bytes after its last record; they were ignored";
  return true;
}

std::string WorldSaveFile::refusal(const Vertex<3, int64_t>& referenceBlock,
                                   const Vertex<3, double>& referenceDecimal, const World& world) {
  const std::string origin = originOutOfWorld(referenceBlock, referenceDecimal);
  return origin.empty() ? someoneOutOfWorld(world, referenceBlock, referenceDecimal) : origin;
}

std::string WorldSaveFile::write(Orvel::stream& stream, const Vertex<3, int64_t>& referenceBlock,
                                 const Vertex<3, double>& referenceDecimal, World* world,
                                 OperariusTalpinis* worker) {
  {
    std::lock_guard<Orvel::RecursiveMutex> lock(world->lock);
    const std::string refused = refusal(referenceBlock, referenceDecimal, *world);
    if (!refused.empty()) {
      // Written, the file would be refused at its next load and cost the slot its world.
      errorPrinter.newLine() << "The world cannot be saved as it stands: " + refused;
      stream.markFailed();
      return refused;
    }
  }
  stream.write(referenceBlock.data(), sizeof(int64_t) * 3);
  stream.write(referenceDecimal.data(), sizeof(double) * 3);
  standardPrinter.newLine() << "Beginning world storage";
  // The World's record and the worker's are copied under one hold of both their locks, so no
  // chunk moves between them or changes while either is copied; the file is written after.
  if (worker) {
    worker->saveWorldRecords(*world, stream);
  } else {
    std::lock_guard<Orvel::RecursiveMutex> lock(world->lock);
    world->serializeData(stream);
  }
  standardPrinter.newLine() << "World save complete, closing file";
  return std::string();
}

void WorldSaveFile::freeWorld(bool replacePhysics) {
  freeWorldKeepingPhysics();
  // The physics world and the World each stop being the process's one as they go.
  delete machinaPhysici;
  if (replacePhysics) new MachinaPhysici();
}

void WorldSaveFile::freeWorldKeepingPhysics() {
  if (World* world = currentWorld) {
    world->discarded = true;
    for (Character* c : world->characters) delete c;
    world->characters.clear();

    std::vector<Mechanism*> all;
    for (auto& entry : world->mechanisms)
      if (entry.second != nullptr) all.push_back(entry.second);
    for (Mechanism* m : all) m->disconnectAll();
    // Each destructor takes its mechanism out of the World, its construction and the physics world.
    for (Mechanism* m : all) delete m;
    world->mechanisms.clear();

    for (auto& entry : world->constructions) {
      if (entry.second == nullptr) continue;
      if (machinaPhysici != nullptr) machinaPhysici->removeConstruction(entry.second);
      delete entry.second;
    }
    world->constructions.clear();
    delete world;
  }
}

}  // namespace Quillmere

// The background world worker: on its own thread it keeps the world around the player supplied
// with chunks, generating, restoring, growing trees in and lighting those that are missing and
// compressing those the player has left. It owns the chunks the game has not taken (chunkMap)
// and the compressed store, and writes both as the last part of a world save.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "world/ChunkNeighbourhood.h"
#include "world/CompressedChunk.h"
#include "world/PerlinNoise.h"
#include "world/StandardGenerator.h"

namespace Orvel {
class stream;
}

namespace Quillmere {

class World;

class OperariusTalpinis {
 public:
  // Sizes and randomises the three noise objects with the seed (main thread: the randomising
  // is not meant to run on two threads at once).
  explicit OperariusTalpinis(int64_t seed);
  // Stops and joins the thread if the owner has not, then frees every chunk and record it holds.
  virtual ~OperariusTalpinis();
  OperariusTalpinis(const OperariusTalpinis&) = delete;
  OperariusTalpinis& operator=(const OperariusTalpinis&) = delete;

  virtual size_t getSerializedSize();
  // Writes the compressed store, then every chunk of chunkMap compressed on the spot. Call it
  // without holding the World lock (the save thread releases it first): it waits for the
  // worker's current pass to end and holds the next one off until it is done, so what it writes
  // is one consistent snapshot that no pass changes underneath it.
  virtual void serializeData(Orvel::stream& stream);
  // Reads that record before the thread starts. A damaged record is reported, marks the stream
  // failed and answers false; what was read intact before it is kept.
  virtual bool unserializeData(Orvel::stream& stream);

  // The thread's body: alternates load and unload passes until stopRequested is set.
  void run();
  // Conveniences for the owner: start run() on a thread kept in `thread`; set the stop flag and
  // join it.
  void startThread();
  void stopThread();

  // One load pass; answers whether it found anything to do.
  bool loadPass();
  // One unload pass: compresses the chunks beyond the load radius plus one.
  void unloadPass();
  // Frees retired chunks and records unless a save is running.
  void freeRetired();

  // Exchange with the game thread. findReadyChunk takes no lock (the caller holds the World
  // lock, chunkMapLock and storeLock); the others take what they need.
  Chunk* findReadyChunk(int64_t cx, int64_t cy, int64_t cz);
  void takeReadyChunk(int64_t cx, int64_t cy, int64_t cz);
  void giveChunk(Chunk* chunk);
  bool isChunkLoaded(int64_t cx, int64_t cy, int64_t cz);
  bool isChunkCompressed(int64_t cx, int64_t cy, int64_t cz) { return isChunkLoaded(cx, cy, cz); }

  // Player fields, written by the game thread after every physics step and read here.
  void setPlayer(const float position[3], const float velocity[3]);
  void setPlayerFacing(const float facing[3]);
  // The chunk the load and unload passes centre on: position plus twice the velocity.
  Coord3 predictedChunk() const;

  // A new chunk at chunk coordinates, filled by the terrain generator, stored in chunkMap with
  // its key in loadedChunkSet.
  Chunk* generateChunk(int64_t cx, int64_t cy, int64_t cz);
  // Moves a compressed record back into chunkMap; false when there was none or it was damaged.
  bool restoreChunk(int64_t cx, int64_t cy, int64_t cz);
  // Grows trees in and lights every chunk around c whose 3 x 3 x 3 block has become complete.
  void finishNeighbourhood(int64_t cx, int64_t cy, int64_t cz);

  void setLightingChunks(Chunk* chunk);
  void lightChunk(Chunk* chunk);
  void fillSkyLightColumns(Chunk* chunk, int8_t& highest);
  void floodLight(int64_t x, int64_t y, int64_t z, int level, int direction);
  void growTrees(Chunk* chunk);
  void growBranch(int64_t x, int64_t y, int64_t z, int64_t depth, float p, int direction);
  void placeLeaf(int64_t x, int64_t y, int64_t z, int64_t depth, float q);
  void growTree(int64_t x, int64_t y, int64_t z);

  // The 27 chunks the current tree or lighting pass works on (the game never hands them back).
  Chunk* const* lightingChunks() const { return neighbourhood.lightingChunks; }

  int64_t seed;
  PerlinNoise noise[3];
  std::unique_ptr<IslandGenerator> generator;
  std::unordered_map<int64_t, Chunk*> chunkMap;
  std::unordered_map<int64_t, std::unique_ptr<CompressedChunk>> compressedChunkBuffer;
  std::recursive_mutex chunkMapLock;
  std::set<int64_t> loadedChunkSet;
  std::recursive_mutex storeLock;
  std::recursive_mutex pendingWorkLock;

  std::atomic<float> playerPosition[3];
  std::atomic<float> playerVelocity[3];
  std::atomic<float> playerFacing[3];
  // The game's streamingRadius (the radius in chunks it keeps in the world store); the game
  // writes it whenever its setting changes. The worker loads two chunks further.
  std::atomic<int32_t> streamingRadius{14};
  int64_t pregenerationRadius = 40;
  std::atomic<int64_t> loadRadius{16};

  std::atomic<bool> savingInProgress{false};
  std::atomic<bool> stopRequested{false};
  std::vector<std::unique_ptr<CompressedChunk>> retiredRecords;
  std::vector<std::unique_ptr<Chunk>> retiredChunks;

  ChunkNeighbourhood neighbourhood;
  // The world whose store the neighbourhood also looks in and whose lock the unload pass takes;
  // the current world unless set.
  World* world = nullptr;
  std::thread thread;

  // Counts passes of run(), for tests and progress lines.
  std::atomic<uint64_t> turns{0};

 private:
  World* targetWorld() const;
  // Held by the worker for the whole of each pass and by serializeData for the whole save, so a
  // save never reads a chunk or record that a pass is changing. It comes before every other lock.
  std::mutex passLock;
};

}  // namespace Quillmere

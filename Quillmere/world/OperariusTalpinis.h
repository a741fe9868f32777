// The background world worker: on its own thread it keeps the world around the player supplied
// with chunks, generating, restoring, growing trees in and lighting those that are missing and
// compressing those the player has left. It owns the chunks the game has not taken (chunkMap)
// and the compressed store, and writes both as the last part of a world save.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/OrvelMutex.h"
#include "core/ScopedLock.h"
#include "world/ChunkNeighbourhood.h"
#include "world/CompressedChunk.h"
#include "world/LoadBox.h"
#include "world/PerlinNoise.h"
#include "world/RecordSpill.h"
#include "world/StandardGenerator.h"

namespace Orvel {
class stream;
}

namespace Quillmere {

class World;
class GenerationCrew;
class RecordBuffer;

class OperariusTalpinis {
 public:
  // Sizes and randomises the three noise objects with the seed; the table of the seed last
  // randomised is shared rather than drawn again, and drawn only once something reads it.
  explicit OperariusTalpinis(int64_t seed);
  // Stops and joins the thread if the owner has not, then frees every chunk and record it holds.
  virtual ~OperariusTalpinis();
  OperariusTalpinis(const OperariusTalpinis&) = delete;
  OperariusTalpinis& operator=(const OperariusTalpinis&) = delete;

  virtual size_t getSerializedSize();
  // Writes the compressed store, then every chunk the worker holds uncompressed, compressed on
  // the spot, all under chunkMapLock and storeLock, so no pass changes it underneath. A chunk
  // that cannot be compressed fails the stream: the save must not replace a good file.
  virtual void serializeData(Orvel::stream& stream) EXCLUDES(chunkMapLock, storeLock);
  // The save thread's one entry point: writes the World's record and then this worker's record
  // into the stream. Both are copied into memory while the World lock, chunkMapLock and
  // storeLock are held (in that order) across both, so that no chunk moves between the World and
  // the worker, and none changes, between the two; the stream is written after all three are
  // free again, so a slow disk keeps neither the game nor the worker waiting. Answers whether
  // the stream is still good. The game is paused meanwhile; edits on the game thread wait for
  // the World lock.
  bool saveWorldRecords(World& world, Orvel::stream& stream) EXCLUDES(chunkMapLock, storeLock);
  // Reads that record before the thread starts. A damaged record is reported, marks the stream
  // failed and answers false; what was read intact before it is kept.
  virtual bool unserializeData(Orvel::stream& stream) EXCLUDES(chunkMapLock, storeLock);

  // The thread's body: alternates load and unload passes until stopRequested is set. Terrain is
  // generated ahead on the threads of a generation crew while it runs (see generationThreads).
  void run();
  // Conveniences for the owner: start run() on a thread kept in `thread`; set the stop flag and
  // join it.
  void startThread();
  void stopThread();

  // One load pass; answers whether it found anything to do. The box around the player is looked
  // up again only where the player's chunk or the load radius changed, and the candidates found
  // are worked off over the following passes; a pass with none left does nothing at all.
  bool loadPass();
  // One unload pass: compresses the chunks beyond the load radius plus one. It examines the whole
  // chunk map only when the player's chunk or the load radius changed, and otherwise only the
  // chunks the game has handed back since the last pass.
  void unloadPass();
  // Frees retired chunks and records unless a save is running, and now and then gives the heap's
  // free pages back to the system.
  void freeRetired();
  // Whether a compressed record of the chunk is held, in memory or spilled.
  bool hasRecord(int64_t key) const REQUIRES(storeLock);
  // How many records are held, in memory and spilled.
  size_t recordCount();

  // Exchange with the game thread. findReadyChunk takes no lock (the caller holds the World
  // lock, chunkMapLock and storeLock); the others take what they need.
  Chunk* findReadyChunk(int64_t cx, int64_t cy, int64_t cz) REQUIRES(chunkMapLock);
  void takeReadyChunk(int64_t cx, int64_t cy, int64_t cz);
  void giveChunk(Chunk* chunk);
  bool isChunkLoaded(int64_t cx, int64_t cy, int64_t cz);
  bool isChunkCompressed(int64_t cx, int64_t cy, int64_t cz) { return isChunkLoaded(cx, cy, cz); }

  // The game's streamingRadius, written by the game thread whenever its draw distance changes;
  // the load pass reads it as it begins.
  void setStreamingRadius(int32_t radius);
  // Wakes the thread from an idle wait: something that may give it work has changed.
  void wake();
  // How many threads do the worker's work while it runs, its own included: with more than one,
  // the others generate terrain ahead of it. 0 (the default) means one fewer than the cores the
  // process may run on, and at least two. Read when the thread starts.
  void setGenerationThreads(int threads) { generationThreads = threads; }
  int threadsToUse() const;
  // The cores the calling thread may run on (its CPU affinity, which a process started under
  // taskset or in a container with a CPU set inherits), or the machine's count where the
  // affinity cannot be read.
  static int usableCores();
  // The threads used by default on that many cores: one fewer, at least two, at most 64.
  static int threadsForCores(int cores);
  // The load radius the next pass uses: the streaming radius plus two, bounded by the
  // pre-generation radius (a larger box would take minutes to scan and more memory than any
  // machine has).
  int64_t boundedLoadRadius() const;

  // Player fields, written by the game thread after every physics step and read here. A new
  // predicted chunk wakes the thread.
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

  void setLightingChunks(Chunk* chunk) REQUIRES(chunkMapLock);
  // Each takes the pass locks (the World lock, then chunkMapLock) while it runs.
  void lightChunk(Chunk* chunk);
  void fillSkyLightColumns(Chunk* chunk, int8_t& highest);
  void floodLight(int64_t x, int64_t y, int64_t z, int level, int direction);
  void growTrees(Chunk* chunk);
  void growBranch(int64_t x, int64_t y, int64_t z, int64_t depth, float p, int direction);
  void placeLeaf(int64_t x, int64_t y, int64_t z, int64_t depth, float q);
  void growTree(int64_t x, int64_t y, int64_t z);

  // The 27 chunks the current tree or lighting pass works on (the game never hands them back).
  Chunk* const* lightingChunks() const { return neighbourhood.lightingChunks; }

  // What the worker holds, for tests, tools and the loader. The worker must be stopped, or the
  // caller hold the lock the member names, while the answer is used.
  const std::unordered_map<int64_t, Chunk*>& heldChunks() const NO_THREAD_SAFETY_ANALYSIS { return chunkMap; }
  const std::unordered_map<int64_t, std::unique_ptr<CompressedChunk>>& storedRecords() const
      NO_THREAD_SAFETY_ANALYSIS {
    return compressedChunkBuffer;
  }
  const std::unordered_set<int64_t>& loadedKeys() const NO_THREAD_SAFETY_ANALYSIS { return loadedChunkSet; }
  const RecordSpill& spilled() const NO_THREAD_SAFETY_ANALYSIS { return spilledRecords; }
  const std::vector<std::unique_ptr<Chunk>>& retiredChunkList() const { return retiredChunks; }
  size_t retiredRecordCount() const { return retiredRecords.size(); }

  // Setting the worker up before its thread starts, as a loader or a test does. holdChunk keeps a
  // chunk uncompressed (marked loaded); holdRecord keeps a record, taking it over; markLoaded
  // notes a chunk the World holds; spillRecord moves a record held in memory to the scratch file,
  // written there `copies` times as a record spilled, restored and spilled again would be.
  void holdChunk(Chunk* chunk) EXCLUDES(chunkMapLock, storeLock);
  void holdRecord(CompressedChunk* record) EXCLUDES(storeLock);
  void markLoaded(int64_t key) EXCLUDES(storeLock);
  bool spillRecord(int64_t key, int copies = 1) EXCLUDES(storeLock);
  void setSpillDirectory(const std::string& folder) EXCLUDES(storeLock);
  // Hands every chunk held uncompressed over to the caller (they stay marked loaded).
  std::unordered_map<int64_t, Chunk*> takeHeldChunks() EXCLUDES(chunkMapLock, storeLock);
  // Frees every chunk and record held and forgets which chunks are loaded, so that one worker can
  // read record after record.
  void discardHeld() EXCLUDES(chunkMapLock, storeLock);
  // Unpacks every record held in memory as the restore would and drops those that do not unpack,
  // so that they are generated afresh and the next save writes sound ones; answers how many.
  int64_t dropDamagedRecords() EXCLUDES(chunkMapLock, storeLock);

  int64_t seed;
  PerlinNoise noise[3];
  std::unique_ptr<IslandGenerator> generator;
  // Once the store holds more records in memory than this, the unload pass moves those lying well
  // outside the load box into the scratch file.
  size_t recordsKeptInMemory = 4096;
  // The locks, taken in this order, after the World lock, where more than one is held:
  // chunkMapLock guards the chunks held uncompressed, storeLock the records and the keys of the
  // chunks that exist uncompressed, and a pass holds pendingWorkLock while it clears a chunk's
  // pending-work bit. The game's exchange calls back into the worker with the first two held, so
  // those are re-entrant.
  Orvel::RecursiveMutex chunkMapLock ACQUIRED_BEFORE(storeLock, pendingWorkLock);
  Orvel::RecursiveMutex storeLock ACQUIRED_BEFORE(pendingWorkLock);
  Orvel::Mutex pendingWorkLock;

  std::atomic<float> playerPosition[3];
  std::atomic<float> playerVelocity[3];
  std::atomic<float> playerFacing[3];
  // The game's streamingRadius (the radius in chunks it keeps in the world store). The worker
  // loads two chunks further.
  std::atomic<int32_t> streamingRadius{14};
  int64_t pregenerationRadius = 40;
  std::atomic<int64_t> loadRadius{16};
  std::atomic<int> generationThreads{0};

  std::atomic<bool> savingInProgress{false};
  std::atomic<bool> stopRequested{false};

  ChunkNeighbourhood neighbourhood;
  // Where characters and constructions stand, published by the game thread after every physics
  // step; the tree pass leaves their cells out.
  OccupiedBoxes occupiedBoxes;
  // The world whose store the neighbourhood also looks in and whose lock the unload pass takes;
  // the current world unless set.
  World* world = nullptr;
  std::thread thread;

  // Counts passes of run(), for tests and progress lines.
  std::atomic<uint64_t> turns{0};

 private:
  struct Candidate {
    Coord3 chunk;
    float distance;
  };

  // The locks a tree or lighting pass holds while it runs: the World lock, then chunkMapLock.
  // Released in the reverse order.
  class SCOPED_CAPABILITY PassLocks {
   public:
    explicit PassLocks(OperariusTalpinis& worker) ACQUIRE(worker.chunkMapLock);
    ~PassLocks() RELEASE();
    PassLocks(const PassLocks&) = delete;
    PassLocks& operator=(const PassLocks&) = delete;

   private:
    World* world;
    Orvel::RecursiveMutex* map;
  };
  World* targetWorld() const;
  // The passes on a chunk, with the pass locks already held.
  void lightHeldChunk(Chunk* chunk) REQUIRES(chunkMapLock);
  void growHeldTrees(Chunk* chunk) REQUIRES(chunkMapLock);
  // Waits while a save waits for the locks; called only where the worker holds none of them.
  void yieldToSave() EXCLUDES(chunkMapLock, storeLock);
  // Waits up to `idleWait` for something that may give the thread work, or for a stop.
  void waitForWork();
  // A record of the scratch file that a save copies once the locks are free: where in the copy
  // its bytes go, and where they lie in the file.
  struct SpilledPiece {
    size_t offset;
    int64_t key;
    uint64_t place;
  };
  // The worker's record; the caller holds chunkMapLock and storeLock. With later, the records of
  // the scratch file are listed there instead of being written.
  void writeRecord(Orvel::stream& stream, std::vector<SpilledPiece>* later = nullptr)
      REQUIRES(chunkMapLock, storeLock);
  // Writes a save's stream from the copy made under the locks, the spilled records' bytes read at
  // the places listed there, and ends the file's mapping; answers whether the stream is good.
  // Runs with storeLock free, which the check cannot see is sound: the scratch file only grows, so
  // the bytes at a listed place stay as they are, and only the running save uses the mapping.
  bool writeSavedCopy(const RecordBuffer& copy, const std::vector<SpilledPiece>& spilled,
                      Orvel::stream& stream) NO_THREAD_SAFETY_ANALYSIS;
  // Moves the records beyond the box around p (radius r) out of memory while there are more than
  // recordsKeptInMemory; the caller holds storeLock.
  void spillFarRecords(const Coord3& p, int64_t r) REQUIRES(storeLock);
  // Looks up the positions of the box not known yet and lists the candidates of the load pass.
  void findCandidates();
  // Stores a chunk the load pass generated, unless its position was filled meanwhile (then the
  // chunk is freed); answers whether it was stored.
  bool storeGenerated(Chunk* chunk) EXCLUDES(chunkMapLock, storeLock);
  // Stores a generated chunk in chunkMap, replacing any chunk under its key.
  void storeChunk(Chunk* chunk) EXCLUDES(chunkMapLock, storeLock);

  std::unordered_map<int64_t, Chunk*> chunkMap GUARDED_BY(chunkMapLock);
  std::unordered_map<int64_t, std::unique_ptr<CompressedChunk>> compressedChunkBuffer GUARDED_BY(storeLock);
  // Records moved out of memory. A key is either here or in compressedChunkBuffer, never both.
  RecordSpill spilledRecords GUARDED_BY(storeLock);
  // The keys of the chunks that exist uncompressed, in chunkMap or in the World. Written with
  // chunkMapLock held too.
  std::unordered_set<int64_t> loadedChunkSet GUARDED_BY(storeLock);
  // What the worker's thread has let go of and frees between passes, unless a save is running.
  std::vector<std::unique_ptr<CompressedChunk>> retiredRecords;
  std::vector<std::unique_ptr<Chunk>> retiredChunks;

  // The worker thread's own view of the box around the player (see LoadBox), and the candidates
  // of the load pass in the order they are to be created, with the index of the next one.
  LoadBox box;
  std::vector<Candidate> toGenerate, toRestore;
  size_t nextToGenerate = 0, nextToRestore = 0;
  // Set when the worker's own changes may have made new candidates inside the box.
  bool candidatesStale = true;
  // The generator the constructor made; a crew only helps when it is still the one in use.
  IslandGenerator* ownGenerator = nullptr;
  GenerationCrew* crew = nullptr;

  // The player's chunk and load radius the last full examination of chunkMap was made for.
  bool unloadExamined = false;
  Coord3 unloadCentre;
  int64_t unloadRadius = 0;
  // Keys of the chunks handed back since the last unload pass; when too many come at once, the
  // next pass examines the whole map instead.
  std::vector<int64_t> givenKeys GUARDED_BY(chunkMapLock);
  bool tooManyGiven GUARDED_BY(chunkMapLock) = false;
  // Counts every chunk added to givenKeys (changed under chunkMapLock), so that a pass can see
  // without any lock that none came; the count the last pass dealt with.
  std::atomic<uint64_t> chunksGiven{0};
  uint64_t chunksGivenSeen = 0;

  // Chunks the unload pass has taken out of chunkMap and is compressing (null once their record
  // is stored). A save writes them with chunkMap's chunks.
  std::vector<Chunk*> leavingChunks GUARDED_BY(storeLock);
  // Saves waiting for the locks; while there are any, the worker starts nothing new. The thread
  // waits on `woken` for them to go, and when idle for work or a stop; `wakeLock` orders those
  // waits with the changes that end them. It comes after every other lock, and nothing is taken
  // while it is held.
  std::atomic<int> savesWaiting{0};
  Orvel::Mutex wakeLock;
  std::condition_variable_any woken;
  // Set by wake(), cleared by the idle wait it ends.
  bool workArrived GUARDED_BY(wakeLock) = false;
  // The predicted chunk the game last woke the thread for.
  Coord3 wokenFor GUARDED_BY(wakeLock) = {0, 0, 0};
  // Chunks and records freed since the heap was last trimmed, and when that was (seconds of the
  // steady clock).
  uint64_t freedSinceTrim = 0;
  double lastTrim = 0;
};

}  // namespace Quillmere

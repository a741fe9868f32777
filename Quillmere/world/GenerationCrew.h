// Threads that generate terrain ahead of the world worker. The worker gives the crew the list of
// chunk positions it is going to create, in the order it will create them, and takes the chunks
// back one by one in that order; the crew's threads generate a bounded distance ahead of it.
// Terrain is a pure function of the seed and the position, and each thread has its own generator
// over copies of the worker's noise objects (the tables are shared and only read), so a chunk
// comes out the same whichever thread made it. The worker stores the chunks and runs the tree
// and lighting passes itself, in its own order, so the world does not depend on the crew.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "world/Chunk.h"
#include "world/IslandGenerator.h"
#include "world/PerlinNoise.h"

namespace Quillmere {

class GenerationCrew {
 public:
  using MakeGenerator = std::function<std::unique_ptr<IslandGenerator>()>;
  // Starts `helpers` threads, each with a generator over copies of the three noise objects. Once
  // `stop` is set (the worker's stop flag), the helpers start no new chunk: leaving a world does
  // not wait for terrain nobody will use.
  GenerationCrew(const PerlinNoise& density, const PerlinNoise& warp, const PerlinNoise& cave, int helpers,
                 const std::atomic<bool>* stop = nullptr);
  // The same with each helper's generator made by `make`.
  GenerationCrew(const MakeGenerator& make, int helpers, const std::atomic<bool>* stop = nullptr);
  // Stops the threads (each finishes at most the chunk in hand) and frees what was not taken.
  ~GenerationCrew();
  GenerationCrew(const GenerationCrew&) = delete;
  GenerationCrew& operator=(const GenerationCrew&) = delete;

  // Replaces the positions to generate. Chunks already made for positions still wanted are kept.
  void setOrder(const std::vector<Coord3>& order);
  // The chunk of the next position of the order, waiting for it if a helper is making it, or
  // made here with `own` if nobody has started it. The caller owns the chunk. Null when the
  // order is used up.
  Chunk* takeNext(IslandGenerator& own);
  // How many chunks a helper may make ahead of the one the worker is to take next.
  static constexpr size_t lookahead = 256;
  // How far the window must have moved before sleeping helpers are woken.
  static constexpr size_t wakeBatch = 32;
  // How many helpers wait for work.
  int idleHelpers();

 private:
  enum class SlotState : uint8_t { Open, Working, Done };
  struct Slot {
    Coord3 at;
    SlotState state = SlotState::Open;
    Chunk* chunk = nullptr;
  };
  struct Helper;

  void helperLoop(Helper& helper);
  // The next open slot within reach of the taker, marked Working; -1 when there is none. A chunk
  // left over from an earlier order fills its slot on the way. Called with `mutex` held.
  int64_t claim();
  // Makes the chunk of a claimed slot without the lock and stores it.
  void make(std::unique_lock<std::mutex>& lock, int64_t slot, IslandGenerator& generator);

  std::mutex mutex;
  std::condition_variable workArrived, chunkDone;
  std::vector<Slot> slots;
  // Slots before `taken` were handed out; slots before `nextOpen` are not open.
  size_t taken = 0, nextOpen = 0;
  // Bumped by every new order, so a chunk finished for an older one goes to `spare`.
  uint64_t orderNumber = 0;
  std::unordered_map<int64_t, std::unique_ptr<Chunk>> spare;
  // Helpers waiting for work.
  int sleeping = 0;
  bool stopping = false;
  const std::atomic<bool>* stopFlag = nullptr;
  std::vector<std::unique_ptr<Helper>> helpers;
};

}  // namespace Quillmere

/*
 * Runs helper threads that generate chunks for a list of positions while one taker pulls the
 * chunks out in list order. The slots, the taken and nextOpen cursors, the spare map and the order
 * number all sit under one mutex, which is dropped only while a chunk is generated. Helpers claim
 * open slots up to lookahead past the taker and sleep on workArrived. The taker makes a slot
 * itself when nobody has started it, and otherwise waits on chunkDone.
 */
#include "world/GenerationCrew.h"

#include "world/StandardGenerator.h"

namespace Quillmere {

namespace {

// A generator over its own copies of the noise objects (the tables are shared and only read).
struct NoiseCopyGenerator : IslandGenerator {
  // The copies are declared before generator, so they are built first and generator is made over
  // this object's copies.
  NoiseCopyGenerator(const PerlinNoise& d, const PerlinNoise& w, const PerlinNoise& c)
      : density(d), warp(w), cave(c), generator(density, warp, cave) {}
  void generate(Chunk* chunk) override { generator.generate(chunk); }
  PerlinNoise density, warp, cave;
  StandardGenerator generator;
};

}  // namespace

struct GenerationCrew::Helper {
  std::unique_ptr<IslandGenerator> generator;
  std::thread thread;
};

GenerationCrew::GenerationCrew(const PerlinNoise& density, const PerlinNoise& warp, const PerlinNoise& cave,
                               int count, const std::atomic<bool>* stop)
    : GenerationCrew(
          [&] { return std::unique_ptr<IslandGenerator>(new NoiseCopyGenerator(density, warp, cave)); },
          count, stop) {}

GenerationCrew::GenerationCrew(const MakeGenerator& make, int count, const std::atomic<bool>* stop)
    : stopFlag(stop) {
  for (int i = 0; i < count; ++i) {
    helpers.emplace_back(new Helper());
    helpers.back()->generator = make();
  }
  for (auto& h : helpers) h->thread = std::thread(&GenerationCrew::helperLoop, this, std::ref(*h));
}

int GenerationCrew::idleHelpers() {
  std::lock_guard<std::mutex> guard(mutex);
  return sleeping;
}

// stopping is set under the lock, so a helper between its check and its wait cannot miss the
// notify. Chunks left in slots are deleted here, and spare frees its own.
GenerationCrew::~GenerationCrew() {
  {
    std::lock_guard<std::mutex> guard(mutex);
    stopping = true;
  }
  workArrived.notify_all();
  for (auto& h : helpers) h->thread.join();
  for (Slot& s : slots) delete s.chunk;
}

void GenerationCrew::setOrder(const std::vector<Coord3>& order) {
  {
    std::lock_guard<std::mutex> guard(mutex);
    // Chunks that were made but not yet handed out go to spare by key, so the new order can reuse
    // them.
    for (size_t i = taken; i < slots.size(); ++i)
      if (slots[i].chunk) spare[slots[i].chunk->key].reset(slots[i].chunk);
    for (size_t i = 0; i < taken && i < slots.size(); ++i) delete slots[i].chunk;
    slots.assign(order.size(), Slot());
    std::unordered_map<int64_t, std::unique_ptr<Chunk>> kept;
    for (size_t i = 0; i < order.size(); ++i) {
      slots[i].at = order[i];
      auto it = spare.find(chunkKey(order[i].x, order[i].y, order[i].z));
      if (it == spare.end()) continue;
      slots[i].chunk = it->second.release();
      slots[i].state = SlotState::Done;
      spare.erase(it);
    }
    // What the new order does not want is given up; it would be made again if wanted later.
    spare.clear();
    taken = 0;
    nextOpen = 0;
    // Chunks still being generated carry the old number, so make puts them in spare after this
    // clear, where claim and takeNext can still find them.
    ++orderNumber;
  }
  workArrived.notify_all();
}

int64_t GenerationCrew::claim() {
  if (stopFlag && stopFlag->load()) return -1;
  // This is the window: with taken 10 and lookahead 256, slots up to 265 may be claimed.
  while (nextOpen < slots.size() && nextOpen < taken + lookahead) {
    Slot& s = slots[nextOpen];
    if (s.state != SlotState::Open) {
      ++nextOpen;
      continue;
    }
    auto it = spare.find(chunkKey(s.at.x, s.at.y, s.at.z));
    if (it != spare.end()) {
      s.chunk = it->second.release();
      s.state = SlotState::Done;
      spare.erase(it);
      ++nextOpen;
      continue;
    }
    s.state = SlotState::Working;
    return int64_t(nextOpen++);
  }
  return -1;
}

void GenerationCrew::make(std::unique_lock<std::mutex>& lock, int64_t slot, IslandGenerator& generator) {
  // The position and the order number are read before unlocking, because setOrder may replace
  // slots meanwhile. The index is used again only when the order is unchanged.
  const Coord3 at = slots[size_t(slot)].at;
  const uint64_t order = orderNumber;
  lock.unlock();
  std::unique_ptr<Chunk> chunk(new Chunk(at.x, at.y, at.z));
  generator.generate(chunk.get());
  lock.lock();
  if (order == orderNumber) {
    Slot& s = slots[size_t(slot)];
    s.chunk = chunk.release();
    s.state = SlotState::Done;
  } else {
    spare[chunk->key] = std::move(chunk);
  }
  chunkDone.notify_all();
}

void GenerationCrew::helperLoop(Helper& helper) {
  std::unique_lock<std::mutex> lock(mutex);
  // A helper sleeps whenever claim finds nothing, including once the stop flag is set. Any wakeup
  // simply tries claim again.
  while (!stopping) {
    const int64_t slot = claim();
    if (slot < 0) {
      ++sleeping;
      workArrived.wait(lock);
      --sleeping;
      continue;
    }
    make(lock, slot, *helper.generator);
  }
}

Chunk* GenerationCrew::takeNext(IslandGenerator& own) {
  std::unique_lock<std::mutex> lock(mutex);
  if (taken >= slots.size()) return nullptr;
  const size_t wanted = taken;
  for (;;) {
    Slot& s = slots[wanted];
    if (s.state == SlotState::Done) break;
    // Made here when nobody has started it; else a helper is at it. The caller has its own work
    // waiting (trees and light), so it does not take on a later chunk meanwhile.
    if (s.state == SlotState::Open) {
      auto it = spare.find(chunkKey(s.at.x, s.at.y, s.at.z));
      if (it != spare.end()) {
        s.chunk = it->second.release();
        s.state = SlotState::Done;
        spare.erase(it);
        break;
      }
      s.state = SlotState::Working;
      make(lock, int64_t(wanted), own);
    } else {
      // chunkDone fires for any finished chunk, so the loop checks this slot again.
      chunkDone.wait(lock);
    }
  }
  Chunk* chunk = slots[wanted].chunk;
  slots[wanted].chunk = nullptr;
  taken = wanted + 1;
  // Sleeping helpers are woken once the window has moved on by a batch, not for every chunk.
  const bool wake = sleeping > 0 && nextOpen < slots.size() && nextOpen + wakeBatch <= taken + lookahead;
  lock.unlock();
  if (wake) workArrived.notify_all();
  return chunk;
}

}  // namespace Quillmere

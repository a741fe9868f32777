#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "world/GenerationCrew.h"

using namespace Quillmere;

namespace {

// Holds every chunk asked for until opened, and counts the chunks asked for in all and those
// asked for once the stop flag was set.
struct CrewGate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  std::atomic<int> started{0}, startedAfterStop{0};
  const std::atomic<bool>* stop = nullptr;

  void pass() {
    if (stop->load()) ++startedAfterStop;
    ++started;
    std::unique_lock<std::mutex> lock(mutex);
    opened.wait(lock, [&] { return open; });
  }
  void openUp() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      open = true;
    }
    opened.notify_all();
  }
};

struct GatedGenerator : IslandGenerator {
  explicit GatedGenerator(CrewGate& g) : gate(g) {}
  void generate(Chunk*) override { gate.pass(); }
  CrewGate& gate;
};

// Waits, at most a minute, until the condition holds.
template <typename Condition>
bool eventually(Condition condition) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<Coord3> longOrder() {
  std::vector<Coord3> order;
  for (int64_t x = 0; x < 1000; ++x) order.push_back({1000 + x, 1000, 1000});
  return order;
}

}  // namespace

// The worker asked to stop may be held up (by a save holding its locks) before it gets to destroy
// the crew: meanwhile the helpers finish the chunk in hand and start no other, rather than fill
// their whole window ahead with terrain nobody will take.
TEST(GenerationCrewStop, HelpersStartNothingOnceTheStopFlagIsSet) {
  const int helpers = 3;
  CrewGate gate;
  std::atomic<bool> stop{false};
  gate.stop = &stop;
  GenerationCrew crew([&] { return std::unique_ptr<IslandGenerator>(new GatedGenerator(gate)); }, helpers,
                      &stop);
  crew.setOrder(longOrder());
  ASSERT_TRUE(eventually([&] { return gate.started.load() == helpers; }));
  stop = true;
  gate.openUp();
  ASSERT_TRUE(eventually([&] { return crew.idleHelpers() == helpers; }));
  EXPECT_EQ(gate.started.load(), helpers) << "each helper finishes the chunk in hand only";
  EXPECT_EQ(gate.startedAfterStop.load(), 0);
}

// Without a stop flag, or before it is set, the helpers work a window ahead of the taker.
TEST(GenerationCrewStop, HelpersWorkTheirWindowAheadUntilAsked) {
  const int helpers = 3;
  CrewGate gate;
  std::atomic<bool> stop{false};
  gate.stop = &stop;
  gate.openUp();
  GenerationCrew crew([&] { return std::unique_ptr<IslandGenerator>(new GatedGenerator(gate)); }, helpers,
                      &stop);
  crew.setOrder(longOrder());
  ASSERT_TRUE(eventually([&] {
    return size_t(gate.started.load()) == GenerationCrew::lookahead && crew.idleHelpers() == helpers;
  }));
  GatedGenerator own(gate);
  std::unique_ptr<Chunk> first(crew.takeNext(own));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->x >> 4, 1000);
}

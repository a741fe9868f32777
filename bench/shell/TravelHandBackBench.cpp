// The World's size while the player travels fast at draw distance 15 (load radius 23): the game's
// own exchange in the game widget's rhythm, fed by an ideal worker (TravelExchange: every
// position of the pulled area ready at once, so only the exchange's rule limits what the World
// holds), while the player glides at 20 blocks a second or falls at the physics' top speed of
// 40, at 60, 20 and 10 frames a second.
//
// Reports the World's chunks and the heap when the pulled area is whole around the standing
// player, the most and the last while moving, and their ratios to the standing figure, which
// should stay under 1.15 (within_limit is 1 when they do); and the longest hand-back. The supplied
// chunks are open sky, the lightest kind, so the heap figures are the least a World of that many
// chunks takes. A line per ten seconds of travel goes to stderr.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>

#include "../../tests/support/TravelExchange.h"
#include "world/WorldLinks.h"

using namespace Quillmere;

namespace {

constexpr int64_t drawDistance = 15;
constexpr int64_t loadRadius = drawDistance + 8;
constexpr Coord3 start = {320008, 320008, 160008};

class NoMeshes : public WorldLinks::Meshes {
 public:
  void queueChunkRebuild(uint64_t) override {}
  void chunkSlotEmptied(uint64_t) override {}
};

double heapMegabytes() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd) / 1048576.0;
}

struct Motion {
  const char* name;
  double velocity[3];
};
const Motion motions[] = {{"glide", {20.0, 0.0, 0.0}}, {"fall", {0.0, 0.0, -40.0}}};

// Arguments: the motion (0 glide, 1 fall), frames a second, seconds of travel.
void BM_TravelHandBack(benchmark::State& state) {
  const Motion& motion = motions[state.range(0)];
  const double framesPerSecond = double(state.range(1)), seconds = double(state.range(2));
  NoMeshes noMeshes;
  LinkInstallation<WorldLinks::Meshes> meshes(WorldLinks::meshes, &noMeshes);
  for (auto _ : state) {
    travelexchange::TravelExchange run(loadRadius, start);
    // Standing: every layer of the pulled area comes round a few times.
    run.stand(600);
    const size_t standing = run.worldChunks();
    const double standingMB = heapMegabytes();
    std::fprintf(stderr, "%s at %g frames a second: standing %zu chunks, heap %.1f MB\n", motion.name,
                 framesPerSecond, standing, standingMB);
    size_t most = standing;
    double mostMB = standingMB;
    const int64_t frames = int64_t(seconds * framesPerSecond);
    for (int64_t f = 1; f <= frames; ++f) {
      run.frame(motion.velocity, framesPerSecond);
      const size_t held = run.worldChunks();
      most = std::max(most, held);
      if (f % int64_t(framesPerSecond) != 0) continue;
      const double heldMB = heapMegabytes();
      mostMB = std::max(mostMB, heldMB);
      if (f % int64_t(10 * framesPerSecond) == 0)
        std::fprintf(stderr, "  after %3.0f s: %7zu chunks (%.2f of standing), heap %6.1f MB\n",
                     double(f) / framesPerSecond, held, double(held) / double(standing), heldMB);
    }
    const size_t last = run.worldChunks();
    state.counters["standing_chunks"] = double(standing);
    state.counters["most_chunks"] = double(most);
    state.counters["end_chunks"] = double(last);
    state.counters["most_ratio"] = double(most) / double(standing);
    state.counters["end_ratio"] = double(last) / double(standing);
    state.counters["within_limit"] = double(most) <= 1.15 * double(standing) ? 1 : 0;
    state.counters["standing_heap_MB"] = standingMB;
    state.counters["most_heap_MB"] = mostMB;
    state.counters["end_heap_MB"] = heapMegabytes();
    state.counters["longest_push_ms"] = run.longestPush * 1000.0;
  }
}
BENCHMARK(BM_TravelHandBack)
    ->ArgNames({"fall", "fps", "s"})
    ->Args({0, 60, 60})
    ->Args({1, 60, 60})
    ->Args({0, 20, 60})
    ->Args({1, 20, 60})
    ->Args({0, 10, 60})
    ->Args({1, 10, 60})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

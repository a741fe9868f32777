// One physics frame with N loose boxes resting and tumbling on a floor of stone blocks, with the
// player standing among them: the block-body scans, the step, the contact sensing and the cache.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "mechanisms/Mechanism.h"
#include "physics/GameEntity.h"
#include "physics/MachinaPhysici.h"
#include "world/BlockTypes.h"
#include "world/Chunk.h"
#include "world/World.h"

namespace {

using namespace Quillmere;

struct Scene {
  explicit Scene(int boxes) {
    for (int i = 0; i < blockTypeCount; ++i) blockTypes[i].flags = i == 0 ? 7 : 0;
    world = std::make_unique<World>(4, 4, 1);
    for (int64_t cx = 0; cx < 4; ++cx)
      for (int64_t cy = 0; cy < 4; ++cy) world->addChunk(new Chunk(cx, cy, 0));
    for (int64_t x = 0; x < 64; ++x)
      for (int64_t y = 0; y < 64; ++y) world->setBlock(x, y, 4, BlockId::Stone);
    physics = std::make_unique<MachinaPhysici>();
    player = std::make_unique<GameEntity>(0);
    player->size = Vertex<3, float>(0.5f, 0.5f, 1.8f);
    player->mass = 100;
    player->position = Vertex<3, float>(32.5f, 32.5f, 6.0f);
    physics->registerGameEntity(player.get());
    // Boxes in a loose grid over the middle of the floor, dropped from a little height.
    for (int i = 0; i < boxes; ++i) {
      auto box = std::make_unique<Mechanism>();
      box->flags = Mechanism::Movable;
      box->size = Vertex<3, float>(0.8f, 0.8f, 0.8f);
      box->position = Vertex<3, float>(8.5f + float(i % 24) * 2, 8.5f + float((i / 24) % 24) * 2,
                                       7.0f + float(i / 576) * 1.5f);
      physics->addMechanism(box.get(), true);
      this->boxes.push_back(std::move(box));
    }
  }
  ~Scene() {
    physics.reset();
    boxes.clear();
    world.reset();
    currentWorld = nullptr;
  }
  std::unique_ptr<World> world;
  std::unique_ptr<MachinaPhysici> physics;
  std::unique_ptr<GameEntity> player;
  std::vector<std::unique_ptr<Mechanism>> boxes;
};

// Frames while the boxes fall and land (the busiest part: new block bodies, many contacts).
void BM_PhysicsFrameFalling(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Scene scene(int(state.range(0)));
    state.ResumeTiming();
    for (int f = 0; f < 60; ++f) scene.physics->update(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * 60);
  state.counters["per_frame"] = benchmark::Counter(double(state.iterations()) * 60,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsFrameFalling)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// Frames once everything rests: the steady cost of scans, sleeping bodies and the cache.
void BM_PhysicsFrameResting(benchmark::State& state) {
  Scene scene(int(state.range(0)));
  for (int f = 0; f < 240; ++f) scene.physics->update(1.0f / 60);
  for (auto _ : state) scene.physics->update(1.0f / 60);
  state.counters["block_bodies"] = double(scene.physics->blockBodies.size());
}
BENCHMARK(BM_PhysicsFrameResting)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

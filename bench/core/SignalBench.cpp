// Emission costs on the input and animation path: many senders with many signal names, a few
// listeners per signal.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SignalRegistry_t.h"
#include "gui/InputEvent.h"

namespace {
// Serves as every sender and as the one receiver; count adds up what the handlers do, so the calls
// have an effect.
class Listener : public Principis {
 public:
  long count = 0;
  void tick() { ++count; }
  // In BM_EmitInputEvent each handler call adds 97 + 7 = 104.
  void event(InputEvent& e, unsigned int id) { count += e.keyCode + static_cast<long>(id); }
};

const char* const kNames[] = {"tick",        "mouse pressed",       "mouse released",
                              "mouse moved", "dimensions changed",  "position changed",
                              "key pressed", "family color changed"};

// Each sender gets four connections per name to the one listener, eight names giving 32: 100
// senders hold 3200 connections, 5000 hold 160000.
struct Scene {
  explicit Scene(int senders) {
    for (int s = 0; s < senders; ++s) {
      objects.push_back(std::make_unique<Listener>());
      for (const char* name : kNames)
        for (int l = 0; l < 4; ++l) {
          // Only "tick" goes to the handler without arguments.
          if (std::string(name) == "tick")
            registry.connect(objects.back().get(), name, &listener, &Listener::tick);
          else
            registry.connect(objects.back().get(), name, &listener, &Listener::event);
        }
    }
  }
  SignalRegistry_t registry;
  Listener listener;
  std::vector<std::unique_ptr<Listener>> objects;
};
}  // namespace

static void BM_EmitWithoutArguments(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    // Senders are taken in turn, so every one is hit alike.
    scene.registry.callSignal(scene.objects[i++ % scene.objects.size()].get(), "tick");
  }
  benchmark::DoNotOptimize(scene.listener.count);
}
BENCHMARK(BM_EmitWithoutArguments)->Arg(100)->Arg(5000);

static void BM_EmitInputEvent(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  InputEvent event;
  event.keyCode = 97;
  size_t i = 0;
  for (auto _ : state) {
    scene.registry.callSignal(scene.objects[i++ % scene.objects.size()].get(), "key pressed", event, 7u);
  }
  benchmark::DoNotOptimize(scene.listener.count);
}
BENCHMARK(BM_EmitInputEvent)->Arg(100)->Arg(5000);

// Each round connects all eight names from one sender to a fresh receiver, then destroys the
// receiver within the timing.
static void BM_ConnectAndRemoveObject(benchmark::State& state) {
  SignalRegistry_t registry;
  Listener sender;
  for (auto _ : state) {
    auto receiver = std::make_unique<Listener>();
    for (const char* name : kNames) registry.connect(&sender, name, receiver.get(), &Listener::tick);
    receiver.reset();
  }
}
BENCHMARK(BM_ConnectAndRemoveObject);

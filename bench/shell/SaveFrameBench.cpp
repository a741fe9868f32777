// The game's frames on the main thread while Escape saves the world in play: the whole game (its
// update and drawing, finished on the GPU) in a hidden 1024 x 768 window, with rolling land
// loaded out to the draw radius (6 or 12 chunks) and the worker streaming around it. Counts the
// frame of the key (the thumbnail is made), the longest frame while the save runs, the frame that
// takes the finished save in, the frames that showed no world, and the longest frame of play
// before it for comparison.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../tests/support/SkyLitLand.h"
#include "../support/HiddenGLContext.h"
#include "core/OrvelStreams.h"
#include "graphics/Library_t.h"
#include "gui/InputEvent.h"
#include "physics/Character.h"
#include "render/GraphicsBridge.h"
#include "shell/ArsTalpinis.h"
#include "shell/SpecificConflux.h"
#include "shell/WorldFiles.h"
#include "shell/WorldSaveFile.h"
#include "world/BlockTypes.h"
#include "world/Chunk.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

using namespace Quillmere;
namespace fs = std::filesystem;

namespace {

constexpr int frameWidth = 1024, frameHeight = 768;
constexpr uint64_t benchSlot = 8;

int landHeight(int64_t x, int64_t y) {
  return int(30 + 9 * std::sin(double(x) * 0.05) + 8 * std::cos(double(y) * 0.043) +
             5 * std::sin(double(x + y) * 0.11));
}

// Hills of grass, dirt and stone, lit by the sky, out to reach chunks around chunk (0, 0), four
// chunk layers deep, made into the current World with a player above the middle.
void makeLand(int64_t reach) {
  skylitland::LandShape shape;
  shape.reach = reach;
  shape.bottomLayer = -1;
  shape.topLayer = 2;
  shape.groundHeight = landHeight;
  shape.dirtDepth = 3;
  shape.seed = 2;
  skylitland::makeSkyLitLand(shape);
}

struct Frames {
  double longest = 0;
  double escape = 0;
  double finish = 0;
  int count = 0;
  int withoutWorld = 0;
};

// A grid of 8 x 6 points over the frame; with the game paused, the frames of a save that show the
// world match the one after it but at the pulsing "Saving..." text.
using Probe = std::array<std::array<unsigned char, 4>, 48>;

Probe readProbe() {
  Probe p;
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 8; ++i)
      glReadPixels((2 * i + 1) * frameWidth / 16, (2 * j + 1) * frameHeight / 12, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                   p[size_t(j * 8 + i)].data());
  return p;
}

bool showsSameWorld(const Probe& a, const Probe& b) {
  int differing = 0;
  for (size_t k = 0; k < a.size(); ++k)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(a[k][size_t(c)]) - int(b[k][size_t(c)])) > 12) {
        ++differing;
        break;
      }
  return differing * 4 < int(a.size());
}

double frame(Conflux_t* app) {
  const auto start = std::chrono::steady_clock::now();
  app->tick(1.0f);
  app->draw();
  glFinish();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_FramesDuringSave(benchmark::State& state) {
  if (!haveHiddenGLContext(frameWidth, frameHeight)) {
    state.SkipWithError("no OpenGL context (run under Xvfb)");
    return;
  }
  const int32_t radius = int32_t(state.range(0));
  const fs::path root = fs::temp_directory_path() / ("quillmere-save-bench-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::copy(fs::path(ORVEL_BENCH_STAGED_RESOURCES).parent_path().parent_path(), root, fs::copy_options::recursive);
  fs::remove_all(root / "Quillmere" / "Saves");
  fs::create_directories(root / "Quillmere" / "Saves");

  std::unique_ptr<Library_t> library(new Library_t());
  auto* app = new SpecificConflux<ArsTalpinis>();
  app->arguments = {"quillmere", "-r", (root / "Resources").string() + "/"};
  app->initGL();
  app->reshape(frameWidth, frameHeight);
  app->initialize();
  ArsTalpinis* game = theGame;

  // The slot's file, written as the game writes it.
  makeLand(radius + 1);
  {
    OperariusTalpinis worker(currentWorld->seed);
    worker.world = currentWorld;
    Orvel::fstream out(saveFolder() + worldFileName(benchSlot), std::ios::out | std::ios::binary | std::ios::trunc);
    out.setMode(Orvel::ReadWrite);
    WorldSaveFile::write(out, Vertex<3, int64_t>(), Vertex<3, double>(), currentWorld, &worker);
    out.close();
  }
  WorldSaveFile::freeWorld();

  Frames play, saving;
  for (auto _ : state) {
    game->chunkDrawRadius = radius;
    game->loadRadius = radius + 8;
    game->loadWorld(benchSlot);
    // Until every chunk in reach has its mesh, then some more play.
    size_t meshes = 0;
    for (int i = 0, still = 0; i < 3000 && still < 60; ++i) {
      frame(app);
      const size_t now = game->renderer()->chunkMeshes.size();
      still = now == meshes ? still + 1 : 0;
      meshes = now;
    }
    for (int i = 0; i < 60; ++i) {
      play.longest = std::max(play.longest, frame(app));
      ++play.count;
    }

    // Escape, as the desktop shell delivers it: the key and then the frame in one pass.
    auto start = std::chrono::steady_clock::now();
    InputEvent escape;
    escape.kind = KeyPress;
    escape.keyCode = 65307;
    game->keyPressed(escape);
    frame(app);
    const double escapeFrame =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    saving.escape = std::max(saving.escape, escapeFrame);
    std::vector<Probe> seen;
    while (game->saves().running()) {
      const double ms = frame(app);
      // The frame that takes the finished save in (its thumbnail) is the last one.
      if (!game->saves().running())
        saving.finish = std::max(saving.finish, ms);
      else
        saving.longest = std::max(saving.longest, ms);
      ++saving.count;
      seen.push_back(readProbe());
    }
    // The world as the paused game shows it once the save is over.
    for (int i = 0; i < 10; ++i) frame(app);
    const Probe after = readProbe();
    for (const Probe& p : seen)
      if (!showsSameWorld(p, after)) ++saving.withoutWorld;
    game->returnToLoadScreen();
  }
  state.counters["play_longest_ms"] = play.longest;
  state.counters["escape_frame_ms"] = saving.escape;
  state.counters["save_longest_ms"] = saving.longest;
  state.counters["finish_frame_ms"] = saving.finish;
  state.counters["save_frames"] = double(saving.count) / double(state.iterations());
  state.counters["frames_without_world"] = double(saving.withoutWorld) / double(state.iterations());
  delete app;
  library.reset();
  fs::remove_all(root);
}

BENCHMARK(BM_FramesDuringSave)->Arg(6)->Arg(12)->ArgNames({"radius"})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

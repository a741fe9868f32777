// The game widget's side of the chunk exchange with the world worker: finished chunks near the
// player come into the World, far ones go back, and a new world waits behind the buffering
// window until the chunks around the player are all in.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include "core/Printer_t.h"
#include "gui/Platform.h"
#include "gui/WindowingSystem_t.h"
#include "shell/ArsTalpinis.h"
#include "shell/GameSettings.h"
#include "shell/InstructionsScreen.h"
#include "shell/OptionsScreen.h"
#include "widgets/OrvelWindow.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// The layer the next pull examines and where the next push starts; kept for the whole run.
int64_t pullLayer = 0;
bool pullLayerSet = false;
int64_t pushCursor = 0;

// The columns of the disc of radius R, nearest to its centre first (then by x, then by y).
const std::vector<std::pair<int64_t, int64_t>>& discColumns(int64_t R) {
  static int64_t radius = -1;
  static std::vector<std::pair<int64_t, int64_t>> columns;
  if (radius == R) return columns;
  radius = R;
  columns.clear();
  for (int64_t a = -R; a <= R; ++a)
    for (int64_t b = -R; b <= R; ++b)
      if (a * a + b * b <= R * R) columns.push_back({a, b});
  std::stable_sort(columns.begin(), columns.end(), [](const auto& l, const auto& r) {
    return l.first * l.first + l.second * l.second < r.first * r.first + r.second * r.second;
  });
  return columns;
}

}  // namespace

Vertex<3, int64_t> ArsTalpinis::playerChunk() const {
  const Vertex<3, double> p = getPlayerPosition();
  return Vertex<3, int64_t>(int64_t(p[0]) >> 4, int64_t(p[1]) >> 4, int64_t(p[2]) >> 5);
}

void ArsTalpinis::pullChunksFromWorker() {
  if (saving || worker == nullptr || currentWorld == nullptr) return;
  const Vertex<3, int64_t> c = playerChunk();
  const int64_t R = loadRadius;
  std::lock_guard<std::recursive_mutex> worldLock(currentWorld->lock);
  std::lock_guard<std::recursive_mutex> firstLock(worker->chunkMapLock);
  std::lock_guard<std::recursive_mutex> secondLock(worker->storeLock);
  // The budget counts from here: a wait for the worker's locks (it holds them while it lights a
  // chunk, long on a loaded machine) would otherwise leave no time for even the player's column.
  const double t0 = getSeconds();
  if (!pullLayerSet) {
    pullLayer = -(R / 2);
    pullLayerSet = true;
  }
  ++pullLayer;
  if (pullLayer >= R / 2) pullLayer = -(R / 2);
  const int64_t z = c[2] + pullLayer;
  int64_t taken = 0;
  // Nearest first: what the budget leaves out is what the player needs last.
  for (const auto& [a, b] : discColumns(R)) {
    const int64_t x = c[0] + a, y = c[1] + b;
    if (!currentWorld->hasChunk(x, y, z)) {
      Chunk* chunk = worker->findReadyChunk(x, y, z);
      if (chunk != nullptr && chunk->pendingWork == 0) {
        chunk->flags |= 1;
        currentWorld->addChunk(chunk);
        worker->takeReadyChunk(x, y, z);
        ++taken;
      }
      if (getSeconds() - t0 > 0.001) return;
    }
    if (taken >= 1000) return;
  }
}

void ArsTalpinis::pushChunksToWorker() {
  if (saving || worker == nullptr || currentWorld == nullptr) return;
  const Vertex<3, int64_t> c = playerChunk();
  std::unique_lock<std::recursive_mutex> worldLock(currentWorld->lock, std::try_to_lock);
  if (!worldLock.owns_lock()) return;
  std::unique_lock<std::recursive_mutex> firstLock(worker->chunkMapLock, std::try_to_lock);
  if (!firstLock.owns_lock()) return;
  std::lock_guard<std::recursive_mutex> secondLock(worker->storeLock);
  const int64_t R = loadRadius;
  Chunk* const* working = worker->lightingChunks();
  auto isWorking = [&](const Chunk* chunk) {
    for (int i = 0; i < 27; ++i)
      if (working[i] == chunk) return true;
    return false;
  };
  std::vector<Chunk*>& list = currentWorld->chunks;
  int64_t handedBack = 0;
  for (int64_t i = pushCursor; i < pushCursor + 1000 && i < int64_t(list.size()); ++i) {
    Chunk* chunk = list[size_t(i)];
    if (chunk == nullptr) continue;
    const int32_t dx = int32_t((chunk->x >> 4) - c[0]);
    const int32_t dy = int32_t((chunk->y >> 4) - c[1]);
    const int32_t dz = int32_t((chunk->z >> 5) - c[2]);
    const bool far = int64_t(dx) * dx + int64_t(dy) * dy > R * R || std::abs(dz) > R / 2;
    if (!far || isWorking(chunk)) continue;
    currentWorld->releaseChunk(uint64_t(i));
    worker->giveChunk(chunk);
    if (++handedBack >= 100) break;
  }
  pushCursor += 1000;
  if (!list.empty()) pushCursor %= int64_t(list.size());
}

void ArsTalpinis::checkNewWorldReady() {
  if (bufferingWindow == nullptr || !bufferingWindow->showing) return;
  ++readinessTicks;
  if (worker == nullptr || currentWorld == nullptr) return;
  bool ready = true;
  {
    std::unique_lock<std::recursive_mutex> worldLock(currentWorld->lock, std::try_to_lock);
    if (!worldLock.owns_lock()) return;
    std::unique_lock<std::recursive_mutex> firstLock(worker->chunkMapLock, std::try_to_lock);
    if (!firstLock.owns_lock()) return;
    std::lock_guard<std::recursive_mutex> secondLock(worker->storeLock);
    const Vertex<3, double> p = getPlayerPosition();
    const int32_t cx = int32_t(float(p[0])) >> 4, cy = int32_t(float(p[1])) >> 4,
                  cz = int32_t(float(p[2])) >> 5;
    for (int i = 0; i < bufferingGridSize; ++i)
      for (int j = 0; j < bufferingGridSize; ++j) {
        OrvelWindow* cell = bufferingCells[i][j];
        if (cell == nullptr) continue;
        const int64_t X = cx + i - 10, Y = cy + j - 10;
        if (currentWorld->hasChunk(X, Y, cz - 1) && currentWorld->hasChunk(X, Y, cz) &&
            currentWorld->hasChunk(X, Y, cz + 1)) {
          cell->setPersonalColor(1.0f, 1.0f, 1.0f, 1.0f);
          continue;
        }
        ready = false;
        if (worker->isChunkCompressed(X, Y, cz)) {
          Chunk* found = worker->findReadyChunk(X, Y, cz);
          const float grey = found != nullptr && found->pendingWork == 0 ? 0.8f : 0.6f;
          cell->setPersonalColor(grey, grey, grey, 1.0f);
        }
      }
  }
  if (!ready) return;
  for (auto& row : bufferingCells)
    for (OrvelWindow* cell : row)
      if (cell != nullptr) cell->setPersonalColor(0.0f, 0.0f, 0.0f, 1.0f);
  bufferingWindow->hide(false);
  if (first) {
    if (instructionsScreen != nullptr) {
      instructionsScreen->show(false);
      if (windowingSystem != nullptr) windowingSystem->giveFocusTo(instructionsScreen);
    }
    first = false;
    if (optionsScreen != nullptr) optionsScreen->saveSettings();
  }
  standardPrinter.newLine() << "Ticks taken to create new world: " << readinessTicks;
}

}  // namespace Quillmere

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
#include "shell/ChunkExchange.h"
#include "shell/GameSettings.h"
#include "shell/InstructionsScreen.h"
#include "shell/OptionsScreen.h"
#include "widgets/OrvelWindow.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// The pull's place in its cycle of layers and where the next push starts; kept for the whole run.
ChunkExchange chunkExchange;

}  // namespace

// Converts the player's double position into a chunk coordinate through ChunkExchange, so pull and
// push both centre on the same chunk.
Vertex<3, int64_t> ArsTalpinis::playerChunk() const {
  const Vertex<3, double> p = getPlayerPosition();
  const double position[3] = {p[0], p[1], p[2]};
  const Coord3 c = ChunkExchange::playerChunk(position);
  return Vertex<3, int64_t>(c.x, c.y, c.z);
}

void ArsTalpinis::pullChunksFromWorker() {
  // Nothing moves while a save runs, before the first world load (no worker yet) or with no world
  // in play. The pull's place in its cycle lives in chunkExchange, so each call carries on from
  // where the last one stopped.
  if (saveControl.saving() || worker == nullptr || currentWorld == nullptr) return;
  const Vertex<3, int64_t> c = playerChunk();
  chunkExchange.pull(*currentWorld, *worker, Coord3{c[0], c[1], c[2]}, loadRadius, getSeconds);
}

void ArsTalpinis::pushChunksToWorker() {
  if (saveControl.saving() || worker == nullptr || currentWorld == nullptr) return;
  const Vertex<3, int64_t> c = playerChunk();
  chunkExchange.push(*currentWorld, *worker, Coord3{c[0], c[1], c[2]}, loadRadius);
}

void ArsTalpinis::checkNewWorldReady() {
  OrvelWindow* bufferingWindow = screenSet.bufferingWindow();
  // Runs only while the buffering window shows. readinessTicks counts every such frame, including
  // those that return early below for lack of a worker, a world or a lock.
  if (bufferingWindow == nullptr || !bufferingWindow->showing) return;
  ++readinessTicks;
  if (worker == nullptr || currentWorld == nullptr) return;
  bool ready = true;
  {
    Orvel::ScopedLock worldLock(currentWorld->lock, std::defer_lock);
    // Both try_locks give up for this frame rather than stall the main thread on a busy world or
    // chunk map. The storeLock is then taken blocking, always in the order world, chunk map,
    // store.
    if (!worldLock.try_lock()) return;
    Orvel::ScopedLock firstLock(worker->chunkMapLock, std::defer_lock);
    if (!firstLock.try_lock()) return;
    Orvel::ScopedLock secondLock(worker->storeLock);
    const Vertex<3, double> p = getPlayerPosition();
    const int32_t cx = int32_t(float(p[0])) >> chunkShiftX, cy = int32_t(float(p[1])) >> chunkShiftY,
                  cz = int32_t(float(p[2])) >> chunkShiftZ;
    for (int i = 0; i < bufferingGridSize; ++i)
      for (int j = 0; j < bufferingGridSize; ++j) {
        OrvelWindow* cell = screenSet.bufferingCell(i, j);
        if (cell == nullptr) continue;
        // Cell (i, j) stands for chunk column (cx + i - 10, cy + j - 10). For example, cell (0, 0)
        // is ten chunks below cx and cy on both axes.
        const int64_t X = cx + i - 10, Y = cy + j - 10;
        // A column counts as in only when the player's layer and the layers just above and below
        // are all in the World. Such a cell turns white.
        if (currentWorld->hasChunk(X, Y, cz - 1) && currentWorld->hasChunk(X, Y, cz) &&
            currentWorld->hasChunk(X, Y, cz + 1)) {
          cell->setPersonalColor(1.0f, 1.0f, 1.0f, 1.0f);
          continue;
        }
        ready = false;
        // Any missing column keeps the window up. When the worker holds the column's chunk at the
        // player's layer in compressed form, the cell goes grey: 0.8 if it is found ready with no
        // pending work, otherwise 0.6. A column it does not hold keeps its colour.
        if (worker->isChunkCompressed(X, Y, cz)) {
          Chunk* found = worker->findReadyChunk(X, Y, cz);
          const float grey = found != nullptr && found->pendingWork == 0 ? 0.8f : 0.6f;
          cell->setPersonalColor(grey, grey, grey, 1.0f);
        }
      }
  }
  if (!ready) return;
  screenSet.darkenBufferingCells();
  bufferingWindow->hide(false);
  // Only the first world after a fresh start shows the instructions and gives them focus. The
  // settings are saved after first is cleared.
  if (first) {
    if (InstructionsScreen* instructionsScreen = screenSet.instructionsScreen()) {
      instructionsScreen->show(false);
      if (windowingSystem != nullptr) windowingSystem->giveFocusTo(instructionsScreen);
    }
    first = false;
    if (OptionsScreen* optionsScreen = screenSet.optionsScreen()) optionsScreen->saveSettings();
  }
  standardPrinter.newLine() << "Ticks taken to create new world: " << readinessTicks;
}

}  // namespace Quillmere

// The game widget's frames drawn for real: while a save holds the World lock, a frame shows the
// world as the frames before it did (the meshes already on the GPU), not the bare widget.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "GameFrameGL.h"
#include "physics/Character.h"
#include "physics/MachinaPhysici.h"
#include "world/BlockTypes.h"
#include "world/Chunk.h"

using namespace Quillmere;

namespace {

constexpr int side = 64;

using Picture = std::array<std::array<unsigned char, 3>, 64>;

// Eight by eight points over the frame.
Picture readPicture() {
  Picture p;
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) {
      unsigned char rgba[4] = {0, 0, 0, 0};
      glReadPixels(i * side / 8 + 4, j * side / 8 + 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      p[size_t(j * 8 + i)] = {rgba[0], rgba[1], rgba[2]};
    }
  return p;
}

int differingPoints(const Picture& a, const Picture& b) {
  int differing = 0;
  for (size_t k = 0; k < a.size(); ++k)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(a[k][size_t(c)]) - int(b[k][size_t(c)])) > 8) {
        ++differing;
        break;
      }
  return differing;
}

// Holds the World lock on a thread of its own, as a save does while it copies the World, until
// told to let go; it stands in the game's save thread handle meanwhile.
struct WorldLockHolder {
  std::mutex m;
  std::condition_variable cv;
  bool holding = false, release = false;

  std::unique_ptr<std::thread> start(Orvel::RecursiveMutex& lock) {
    auto thread = std::make_unique<std::thread>([this, &lock] {
      std::lock_guard<Orvel::RecursiveMutex> held(lock);
      std::unique_lock<std::mutex> g(m);
      holding = true;
      cv.notify_all();
      cv.wait(g, [&] { return release; });
    });
    std::unique_lock<std::mutex> g(m);
    cv.wait(g, [&] { return holding; });
    return thread;
  }
  void letGo() {
    std::lock_guard<std::mutex> g(m);
    release = true;
    cv.notify_all();
  }
};

using GameDrawing = GameFrameGL;

}  // namespace

TEST_F(GameDrawing, AFrameWhileASaveHoldsTheWorldShowsTheWorldAsBefore) {
  writeFlatLand();
  theGame->chunkDrawRadius = 2;
  theGame->loadRadius = 10;
  theGame->loadWorld(drawSlot);
  ASSERT_NE(currentWorld, nullptr);
  // Paused, as a save runs: nothing moves between the frames compared.
  theGame->paused = true;
  size_t meshes = 0;
  for (int i = 0, still = 0; i < 2000 && still < 30; ++i) {
    frame();
    const size_t now = theGame->renderer()->chunkMeshes.size();
    still = now == meshes && now > 0 ? still + 1 : 0;
    meshes = now;
  }
  ASSERT_GT(meshes, 0u);
  frame();
  const Picture before = readPicture();

  // As a save starts: the chunk exchange stands aside, and the save takes the World lock.
  theGame->saves().setSaving(true);
  WorldLockHolder holder;
  theGame->saves().adopt(holder.start(currentWorld->lock));
  frame();
  const Picture during = readPicture();
  holder.letGo();
  theGame->saves().join();
  theGame->saves().setSaving(false);

  // The bare widget behind the view would differ nearly everywhere; the "Saving..." text is not
  // shown here, so the pictures match.
  EXPECT_LE(differingPoints(before, during), 2);
  frame();
  EXPECT_LE(differingPoints(before, readPicture()), 2);
}

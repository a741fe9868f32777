// A whole idle frame of the game allocates nothing: the application's tick (the GUI's updates,
// the game widget's physics step, what it tells the worker of the player, the chunk exchange and
// the renderer update) and its draw (the world pass and the compositor) with the player standing
// still on flat ground at a draw radius of 6. The game has a worker, as in play, whose thread is
// not started: what it would bring in is what the frame then meshes, which is not idle. Counted
// on the frame's own thread by replacing every form of the global operator new of this program
// and Bullet's allocator.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "ShellTestSupport.h"
#include "physics/Character.h"
#include "render/GraphicsBridge.h"
#include "support/GLTestContext.h"
#include "support/GameGlobals.h"
#include "world/BlockTypes.h"
#include "world/Chunk.h"
#include "world/OperariusTalpinis.h"
#include "gui/Compositor_t.h"

namespace {

thread_local bool countingHere = false;
std::atomic<long> frameAllocations{0};

void* countedMalloc(std::size_t size) {
  if (countingHere) frameAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}

void* countedNew(std::size_t size) {
  if (void* p = countedMalloc(size)) return p;
  throw std::bad_alloc();
}

void* countedBulletAlloc(size_t size) { return countedMalloc(size); }
void countedBulletFree(void* p) { std::free(p); }

void* countedAlignedNew(std::size_t size, std::align_val_t alignment) {
  if (countingHere) frameAllocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = std::max(std::size_t(alignment), sizeof(void*));
  void* p = nullptr;
  if (posix_memalign(&p, a, size ? size : 1) != 0) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return countedNew(size); }
void* operator new[](std::size_t size) { return countedNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc(size); }
void* operator new(std::size_t size, std::align_val_t a) { return countedAlignedNew(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAlignedNew(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using Quillmere::ArsTalpinis;
using Quillmere::Character;
using Quillmere::Chunk;
using Quillmere::World;
using Quillmere::currentWorld;
using Quillmere::theGame;

namespace {

constexpr int idleRadius = 6;
constexpr int64_t idleGroundTop = 9;

class IdleGameFrame : public GLTest {
 protected:
  GameGlobals globals;
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    // Bullet's default allocator is malloc and free as well, so blocks made before this is set
    // are freed alike.
    btAlignedAllocSetCustom(countedBulletAlloc, countedBulletFree);
    app = new SpecificConflux<ArsTalpinis>();
    // Made after the application, as the program does, so its components find the registry.
    library.reset(new Library_t());
    app->arguments = {"quillmere", "-r", resources.resourceFolder()};
    app->initGL();
    app->reshape(64, 64);
    app->initialize();
    ASSERT_NE(theGame, nullptr);
    ASSERT_NE(theGame->renderer(), nullptr);
    theGame->chunkDrawRadius = idleRadius;

    // Flat stone in every chunk the renderer and the physics can reach, lit by the sky.
    new World(0, 0, 0);
    const int64_t reach = idleRadius + 3;
    for (int64_t cx = -reach; cx <= reach; ++cx)
      for (int64_t cy = -reach; cy <= reach; ++cy)
        for (int64_t cz = -1; cz <= 1; ++cz) {
          Chunk* c = new Chunk(cx, cy, cz);
          uint8_t* blocks = c->ensureBlocks();
          for (int i = 0; i < Quillmere::chunkCells; ++i) {
            const int64_t z = cz * 32 + (i & 31);
            blocks[i] = z <= idleGroundTop ? Quillmere::BlockId::Stone : Quillmere::BlockId::Air;
            c->skyLight.set(i, int8_t(z <= idleGroundTop ? -1 : 15));
          }
          c->pendingWork = 0;
          c->flags = Quillmere::ChunkFlags::Rebuild;
          currentWorld->addChunk(c);
        }
    theGame->worker = new Quillmere::OperariusTalpinis(currentWorld->seed);
    theGame->worker->world = currentWorld;
    for (const Chunk* c : currentWorld->chunks) theGame->worker->markLoaded(c->key);
    auto* player = new Character();
    player->position = Vertex<3, float>(8.5f, 8.5f, float(idleGroundTop) + 2.0f);
    theGame->playerIndex = currentWorld->addCharacter(player);
    theGame->screens().mainMenu()->hide(false);
  }

  void TearDown() override {
    if (app != nullptr) {
      if (theGame != nullptr && theGame->worker != nullptr) theGame->worker->world = nullptr;
      delete currentWorld;
      delete app;
      library.reset();
    }
    btAlignedAllocSetCustom(nullptr, nullptr);
    GLTest::TearDown();
  }

  void frame() {
    app->tick(1.0f);
    app->draw();
  }

  shelltest::ScratchResources resources;
  std::unique_ptr<Library_t> library;
  SpecificConflux<ArsTalpinis>* app = nullptr;
};

}  // namespace

TEST_F(IdleGameFrame, StandingStillAllocatesNothing) {
  // Settle: the player lands, the meshes are built and uploaded, the GUI is composited once,
  // the queues and caches reach their size.
  for (int i = 0; i < 400; ++i) frame();
  Character* player = currentWorld->getCharacter(size_t(theGame->playerIndex));
  ASSERT_NEAR(player->position[2], float(idleGroundTop) + 1.9f, 0.1f) << "the player stands";
  ASSERT_FALSE(theGame->renderer()->drawQueue.empty());
  ASSERT_GT(theGame->physicsStepCount(), 300);
  ASSERT_NE(compositor->guiShader, nullptr) << "the GUI is drawn with its shader";
  ASSERT_GE(theGame->worker->occupiedBoxes.size(), 1u) << "the worker is told where the player stands";

  countingHere = true;
  for (int i = 0; i < 300; ++i) frame();
  countingHere = false;
  EXPECT_EQ(frameAllocations.load(), 0);
  EXPECT_NEAR(player->position[2], float(idleGroundTop) + 1.9f, 0.1f) << "the player still stands";
}

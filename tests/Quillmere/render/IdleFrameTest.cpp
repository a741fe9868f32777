// An idle frame allocates nothing: with the player standing still on the ground at a draw
// radius of 6, every chunk meshed and the inventory slots showing their stacks, the world
// renderer's update, the physics step and the slots' updates make no heap allocation, frame
// after frame (counted by replacing the global operator new of this test program).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "Quillmere/physics/PhysicsFixtures.h"
#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"
#include "gui/ObserverCamera.h"
#include "gui/Widget.h"
#include "gui/WindowingSystem_t.h"
#include "physics/Inventory.h"
#include "render/GraphicsBridge.h"
#include "shell/ItemStackWidget.h"
#include "world/BlockTypes.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace Quillmere;

namespace {

constexpr int radius = 6;
constexpr int64_t groundTop = 9;

class IdleFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    PhysicsFixtures::defineBlockTable();
    // Flat ground in every chunk the renderer and the physics can reach, lit by the sky.
    world = std::make_unique<World>(1, 1, 1);
    const int64_t reach = radius + 3;
    for (int64_t cx = -reach; cx <= reach; ++cx)
      for (int64_t cy = -reach; cy <= reach; ++cy)
        for (int64_t cz = -1; cz <= 1; ++cz) {
          Chunk* c = new Chunk(cx, cy, cz);
          uint8_t* blocks = c->ensureBlocks();
          for (int i = 0; i < chunkCells; ++i) {
            const int64_t z = cz * 32 + (i & 31);
            blocks[i] = z <= groundTop ? BlockId::Stone : BlockId::Air;
            c->skyLight.set(i, int8_t(z <= groundTop ? -1 : 15));
          }
          c->pendingWork = 0;
          c->flags = ChunkFlags::Rebuild;
          world->addChunk(c);
        }

    physics = std::make_unique<MachinaPhysici>();
    physics->referenceKeeper = &keeper;
    player = std::make_unique<GameEntity>(0);
    player->size = Vertex<3, float>(0.5f, 0.5f, 1.8f);
    player->mass = 100;
    player->position = Vertex<3, float>(8.5f, 8.5f, float(groundTop) + 2.0f);
    physics->registerGameEntity(player.get());

    bridge = std::make_unique<GraphicsBridge>(GraphicsBridge::NoGraphics());
    RenderView& v = bridge->view;
    v.hasPlayer = true;
    v.chunkDrawRadius = radius;
    v.streamingRadius = radius + 8;
    v.viewAngle = 45;
    v.facing = {0.8f, 0.6f, 0};

    // The inventory window's twenty slots, each holding a stack.
    app = new Conflux_t();
    ws = new WindowingSystem_t();
    parent = new Widget(nullptr);
    for (int64_t list : {InventoryIdentifier::FirstRow, InventoryIdentifier::SecondRow})
      for (int64_t i = 0; i < 10; ++i) {
        InventoryIdentifier id;
        id.list = list;
        id.index = i;
        ItemStack& stack = inventory.getItemStack(id);
        stack.category = int32_t(i % 3);
        stack.itemId = i % 3 == 2 ? 99 : i % 4;
        stack.count = 1 + i;
        slots.push_back(new ItemStackWidget(parent, &inventory, id));
      }
  }

  void TearDown() override {
    ws->destroyAllWidgets();
    for (Entity* e : std::set<Entity*>(app->pendingDeletions)) {
      ws->forgetEntity(e);
      delete e;
    }
    delete compositor;
    delete ws->camera;
    delete ws;
    delete app;
    bridge.reset();
    physics.reset();
    player.reset();
    world.reset();
  }

  void frame() {
    physics->update(1.0f / 60);
    bridge->view.position = {player->position[0], player->position[1], player->position[2]};
    bridge->view.eye = bridge->view.position;
    bridge->update(1);
    for (ItemStackWidget* slot : slots) slot->update(1);
  }

  PhysicsFixtures::TestReferenceKeeper keeper;
  std::unique_ptr<World> world;
  std::unique_ptr<MachinaPhysici> physics;
  std::unique_ptr<GameEntity> player;
  std::unique_ptr<GraphicsBridge> bridge;
  Conflux_t* app = nullptr;
  WindowingSystem_t* ws = nullptr;
  Widget* parent = nullptr;
  Inventory inventory;
  std::vector<ItemStackWidget*> slots;
};

}  // namespace

TEST_F(IdleFrame, StandingStillAllocatesNothing) {
  // Settle: the player lands, the meshes are built, the queues and caches reach their size.
  for (int i = 0; i < 400; ++i) frame();
  size_t dirty = 0;
  for (Chunk* c : world->chunks)
    if (c && (c->flags & (ChunkFlags::Rebuild | ChunkFlags::Recolour))) {
      const int64_t dx = c->x / 16, dy = c->y / 16;
      if (dx * dx + dy * dy <= radius * radius && c->z == 0) ++dirty;
    }
  ASSERT_EQ(dirty, 0u) << "the chunks around the player are all meshed";
  ASSERT_FALSE(bridge->drawQueue.empty());
  ASSERT_FALSE(physics->blockBodies.empty());
  for (ItemStackWidget* slot : slots) ASSERT_NE(slot->tooltip, nullptr);

  // Longer than a block body lives (about 80 frames) and than a tooltip's text could hide.
  counting = true;
  for (int i = 0; i < 300; ++i) frame();
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_NEAR(player->position[2], float(groundTop) + 1.9f, 0.1f) << "the player still stands";
}

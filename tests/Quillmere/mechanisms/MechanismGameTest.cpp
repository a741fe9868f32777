// Mechanisms as the game widget handles them, without a window: the thrown torch's light.
#include <LinearMath/btTransform.h>
#include <gtest/gtest.h>

#include "mechanisms/Mechanism.h"
#include "mechanisms/ThrowableTorch.h"
#include "physics/Character.h"
#include "physics/Inventory.h"
#include "physics/MachinaPhysici.h"
#include "shell/ArsTalpinis.h"
#include "shell/SpecificConflux.h"
#include "world/BlockTypes.h"
#include "world/Chunk.h"
#include "world/World.h"

using namespace Quillmere;

namespace {

// The application initialised without a window, and a world whose player stands in chunk
// (0, 0, 0), the only one loaded, with the menu out of the way.
struct GameWorld : ::testing::Test {
  SpecificConflux<ArsTalpinis>* app = nullptr;
  Character* player = nullptr;
  void SetUp() override {
    app = new SpecificConflux<ArsTalpinis>();
    app->arguments = {"quillmere"};
    app->initialize();
    ASSERT_NE(theGame, nullptr);
    // The block table's flags as the game's resources give them (air and glass let light through).
    const uint8_t flags[blockTypeCount] = {7, 0, 0, 0, 0, 0, 0, 4, 0};
    for (int i = 0; i < blockTypeCount; ++i) blockTypes[i].flags = flags[i];
    new World(0, 0, 0);
    player = new Character();
    player->position = Vertex<3, float>(8.0f, 8.0f, 16.0f);
    theGame->playerIndex = currentWorld->addCharacter(player);
    Chunk* chunk = new Chunk(0, 0, 0);
    chunk->ensureBlocks();
    chunk->ensureSourceLight();
    currentWorld->addChunk(chunk);
    theGame->mainMenu->hide(false);
  }
  void TearDown() override {
    std::vector<Mechanism*> left;
    for (auto& entry : currentWorld->mechanisms) left.push_back(entry.second);
    for (Mechanism* m : left) m->disconnectAll();
    for (Mechanism* m : left) delete m;
    delete currentWorld;
    currentWorld = nullptr;
    delete app;
  }

  void select(int32_t category, int64_t id, int64_t count) {
    ItemStack& stack = player->inventory.getItemStack(InventoryIdentifier(-3, theGame->firstGridSelection));
    stack = ItemStack::item(category, id);
    stack.count = count;
  }

  Mechanism* onlyMechanismOfType(int64_t type) {
    Mechanism* found = nullptr;
    for (auto& entry : currentWorld->mechanisms)
      if (entry.second->type == type) {
        EXPECT_EQ(found, nullptr) << "more than one of type " << type;
        found = entry.second;
      }
    return found;
  }

  // The cells of the loaded chunk that hold the given source light level.
  std::vector<Coord3> cellsLitAt(int level) {
    std::vector<Coord3> cells;
    for (int64_t x = 0; x < 16; ++x)
      for (int64_t y = 0; y < 16; ++y)
        for (int64_t z = 0; z < 32; ++z)
          if (currentWorld->getSourceLightValue(x, y, z) == level) cells.push_back(Coord3{x, y, z});
    return cells;
  }
};

}  // namespace

TEST_F(GameWorld, ThrownTorchLightsOnlyTheCellItIsThrownFrom) {
  select(0, 9, 3);
  theGame->throwSelectedItem();
  auto* torch = static_cast<ThrowableTorch*>(onlyMechanismOfType(ThrowableTorchType));
  ASSERT_NE(torch, nullptr);
  EXPECT_EQ(player->inventory.getItemStack(InventoryIdentifier(-3, 0)).count, 2);
  const Coord3 thrownFrom = torch->getBlockPosition();
  EXPECT_NEAR(torch->getWorldPosition()[2], 16.75f, 1.01f) << "at the player's chest";
  std::vector<Coord3> lit = cellsLitAt(15);
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0], thrownFrom);
  EXPECT_EQ(currentWorld->getSourceLightValue(0, 0, 1), 0) << "nothing lit where the torch was made";

  // The body moves it two cells on: the light goes with it and nothing is left behind.
  btTransform t;
  t.setIdentity();
  t.setOrigin(btVector3(torch->position[0] + 2, torch->position[1], torch->position[2] - 1));
  torch->setTransform(t);
  lit = cellsLitAt(15);
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0], (Coord3{thrownFrom.x + 2, thrownFrom.y, thrownFrom.z - 1}));
  EXPECT_EQ(currentWorld->getSourceLightValue(thrownFrom.x, thrownFrom.y, thrownFrom.z), 12)
      << "three steps from the torch";

  // Dug up, it takes its light with it.
  torch->disconnectAll();
  delete torch;
  for (int level = 1; level <= 15; ++level) EXPECT_TRUE(cellsLitAt(level).empty()) << level;
}

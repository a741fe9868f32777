#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "gui/WindowingSystem_t.h"
#include "mechanisms/MechanismFactory.h"
#include "mechanisms/MechanismTypes.h"
#include "physics/Character.h"
#include "physics/CharacterControlMode.h"
#include "physics/Inventory.h"
#include "widgets/Button.h"
#include "widgets/TextDisplay.h"
#include "shell/ArsTalpinis.h"
#include "shell/ItemStackWidget.h"
#include "shell/SpecificConflux.h"
#include "support/GameGlobals.h"
#include "world/BlockTypes.h"
#include "world/Chunk.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

using Quillmere::ArsTalpinis;
using Quillmere::theGame;

namespace {

// The chunk the worker would hand over, looked up as the game's pull does, under chunkMapLock.
Quillmere::Chunk* gameTestReadyChunk(Quillmere::OperariusTalpinis& worker, int64_t x, int64_t y, int64_t z) {
  Orvel::ScopedLock held(worker.chunkMapLock);
  return worker.findReadyChunk(x, y, z);
}

// Without a window the block table is not built from its images; air is what matters to a fall.
struct AirIsAir {
  uint8_t& flags = Quillmere::blockTypes[Quillmere::BlockId::Air].flags;
  const uint8_t kept = flags;
  AirIsAir() { flags = 7; }
  ~AirIsAir() { flags = kept; }
};

// The application initialised without a window: the GUI exists and the game widget made itself.
struct GameFixture : ::testing::Test {
  GameGlobals globals;
  SpecificConflux<ArsTalpinis>* app = nullptr;
  void SetUp() override {
    app = new SpecificConflux<ArsTalpinis>();
    app->arguments = {"quillmere"};
    app->initialize();
    ASSERT_NE(theGame, nullptr);
  }
  void TearDown() override {
    if (theGame != nullptr && theGame->worker != nullptr) {
      delete theGame->worker;
      theGame->worker = nullptr;
    }
    delete Quillmere::currentWorld;
    delete app;
  }

  // A world whose player stands in a loaded chunk, with the menu out of the way.
  Quillmere::Character* enterWorld() {
    new Quillmere::World(0, 0, 0);
    auto* player = new Quillmere::Character();
    player->position = Vertex<3, float>(8.0f, 8.0f, 16.0f);
    theGame->playerIndex = Quillmere::currentWorld->addCharacter(player);
    Quillmere::currentWorld->addChunk(new Quillmere::Chunk(0, 0, 0));
    theGame->screens().mainMenu()->hide(false);
    return player;
  }
};

// Without shaders the player sees the apology and nothing of the game: no menu, no slots.
TEST(GameWidgetWithoutShaders, OnlyTheApologyIsLeft) {
  auto* app = new SpecificConflux<ArsTalpinis>();
  app->arguments = {"quillmere", "-noShaders"};
  app->initialize();
  EXPECT_EQ(theGame, nullptr);
  app->tick(1.0f);
  app->tick(1.0f);
  int apologies = 0, buttons = 0;
  for (Widget* widget : windowingSystem->widgets) {
    if (dynamic_cast<Button*>(widget) != nullptr) ++buttons;
    if (auto* text = dynamic_cast<TextDisplay*>(widget))
      if (text->getText().rfind("Sorry about this, but it looks like you don't have support for shaders", 0) == 0) {
        ++apologies;
        EXPECT_TRUE(text->isVisible());
      }
    EXPECT_EQ(dynamic_cast<ArsTalpinis*>(widget), nullptr) << "the game widget is gone";
  }
  EXPECT_EQ(apologies, 1);
  EXPECT_EQ(buttons, 0) << "no menu to click";
  delete app;
}

TEST_F(GameFixture, TheMenuCountsAsAnOpenWindowUntilAWorldIsEntered) {
  EXPECT_TRUE(theGame->isAnyWindowOpen());
  theGame->screens().mainMenu()->hide(false);
  EXPECT_FALSE(theGame->isAnyWindowOpen());
  theGame->paused = true;
  EXPECT_TRUE(theGame->isAnyWindowOpen());
}

// A ready chunk of the worker enters the World only on frames 0 modulo 3, and a chunk far from
// the player goes back to the worker only on frames 1 modulo 3; neither moves while a save runs.
TEST_F(GameFixture, ChunksArePulledOnFramesZeroModThreeAndPushedOnOne) {
  using Quillmere::Chunk;
  enterWorld();
  auto* worker = new Quillmere::OperariusTalpinis(Quillmere::currentWorld->seed);
  theGame->worker = worker;
  auto* ready = new Chunk(-14, 0, 0);
  ready->pendingWork = 0;
  ready->flags = 0;
  worker->giveChunk(ready);
  Quillmere::currentWorld->addChunk(new Chunk(40, 0, 0));
  int32_t arrived = -1, left = -1;
  // A pull looks at one layer within a wall-clock budget: on a loaded machine the budget can run
  // out before it reaches the chunk, so the pulls go round the layers as often as they need.
  for (int i = 0; i < 900 && (arrived < 0 || left < 0); ++i) {
    theGame->update(1.0f);
    if (arrived < 0 && Quillmere::currentWorld->hasChunk(-14, 0, 0)) arrived = theGame->frameCounter();
    if (left < 0 && !Quillmere::currentWorld->hasChunk(40, 0, 0)) left = theGame->frameCounter();
  }
  ASSERT_GE(arrived, 0);
  ASSERT_GE(left, 0);
  EXPECT_EQ(arrived % 3, 0) << arrived;
  EXPECT_EQ(left % 3, 1) << left;
  EXPECT_NE(gameTestReadyChunk(*worker, 40, 0, 0), nullptr);

  // A running save keeps both away from the World, whatever the frame.
  theGame->saves().setSaving(true);
  auto* another = new Chunk(-12, 0, 0);
  another->pendingWork = 0;
  another->flags = 0;
  worker->giveChunk(another);
  Quillmere::currentWorld->addChunk(new Chunk(41, 0, 0));
  for (int i = 0; i < 45; ++i) theGame->update(1.0f);
  EXPECT_TRUE(Quillmere::currentWorld->hasChunk(41, 0, 0));
  EXPECT_FALSE(Quillmere::currentWorld->hasChunk(-12, 0, 0));
  EXPECT_EQ(gameTestReadyChunk(*worker, -12, 0, 0), another);
  theGame->saves().setSaving(false);
  for (int i = 0; i < 900 && (Quillmere::currentWorld->hasChunk(41, 0, 0) ||
                              !Quillmere::currentWorld->hasChunk(-12, 0, 0)); ++i)
    theGame->update(1.0f);
  EXPECT_FALSE(Quillmere::currentWorld->hasChunk(41, 0, 0));
  EXPECT_TRUE(Quillmere::currentWorld->hasChunk(-12, 0, 0));
}

TEST_F(GameFixture, ReadyChunksComeInAndFarChunksGoBack) {
  using Quillmere::Chunk;
  enterWorld();
  auto* worker = new Quillmere::OperariusTalpinis(Quillmere::currentWorld->seed);
  theGame->worker = worker;
  // The last cells a pull looks at: the far end of the disc of radius 14 along -x.
  auto* ready = new Chunk(-14, 0, 0);
  ready->pendingWork = 0;
  ready->flags = 0;
  auto* unfinished = new Chunk(-13, 0, 0);
  worker->giveChunk(ready);
  worker->giveChunk(unfinished);
  // One layer per pull: fourteen pulls pass every layer once. A pull also stops when its time
  // budget is spent, which a slow (sanitized, loaded) run may do before the far end: a few more
  // rounds of layers then reach it.
  for (int i = 0; i < 14 * 10 && !Quillmere::currentWorld->hasChunk(-14, 0, 0); ++i)
    theGame->pullChunksFromWorker();
  ASSERT_TRUE(Quillmere::currentWorld->hasChunk(-14, 0, 0));
  EXPECT_TRUE(ready->flags & 1) << "a chunk taken in is meshed";
  EXPECT_EQ(gameTestReadyChunk(*worker, -14, 0, 0), nullptr);
  EXPECT_FALSE(Quillmere::currentWorld->hasChunk(-13, 0, 0)) << "pending work keeps a chunk with the worker";
  EXPECT_EQ(gameTestReadyChunk(*worker, -13, 0, 0), unfinished);

  auto* far = new Chunk(40, 0, 0);
  const uint64_t index = Quillmere::currentWorld->addChunk(far);
  const size_t length = Quillmere::currentWorld->chunks.size();
  theGame->pushChunksToWorker();
  EXPECT_EQ(Quillmere::currentWorld->chunks.size(), length);
  EXPECT_EQ(Quillmere::currentWorld->chunks[index], nullptr) << "handing back leaves an empty entry";
  EXPECT_FALSE(Quillmere::currentWorld->hasChunk(40, 0, 0));
  EXPECT_EQ(gameTestReadyChunk(*worker, 40, 0, 0), far);
  EXPECT_TRUE(Quillmere::currentWorld->hasChunk(0, 0, 0)) << "the player's own chunk stays";
}

// While the worker holds its locks (it lights chunks under them, slowly on a loaded machine) the
// pull waits; the chunks under the player must still come in, before the far end of the disc.
TEST_F(GameFixture, PullsTheChunkUnderThePlayerAfterWaitingForTheWorkersLocks) {
  using Quillmere::Chunk;
  enterWorld();
  auto* worker = new Quillmere::OperariusTalpinis(Quillmere::currentWorld->seed);
  theGame->worker = worker;
  auto* below = new Chunk(0, 0, -1);
  below->pendingWork = 0;
  worker->giveChunk(below);
  for (int pull = 0; pull < 14; ++pull) {
    std::atomic<bool> held{false};
    std::thread lighting([&] {
      Orvel::ScopedLock lock(worker->chunkMapLock);
      held = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!held) std::this_thread::yield();
    theGame->pullChunksFromWorker();
    lighting.join();
  }
  EXPECT_TRUE(Quillmere::currentWorld->hasChunk(0, 0, -1));
  EXPECT_EQ(gameTestReadyChunk(*worker, 0, 0, -1), nullptr);
}

TEST_F(GameFixture, PhysicsWaitsForItsDelayCountingOnlyEligibleFrames) {
  enterWorld();
  theGame->physicsDelay = 60;
  for (int i = 0; i < 60; ++i) theGame->update(1.0f);
  EXPECT_EQ(theGame->physicsStepCount(), 0);
  // Paused frames do not count down.
  theGame->paused = true;
  for (int i = 0; i < 5; ++i) theGame->update(1.0f);
  EXPECT_EQ(theGame->physicsStepCount(), 0);
  theGame->paused = false;
  theGame->update(1.0f);
  EXPECT_EQ(theGame->physicsStepCount(), 1);
  theGame->update(1.0f);
  EXPECT_EQ(theGame->physicsStepCount(), 2);
}

TEST_F(GameFixture, PhysicsWaitsWhileThePlayersChunkIsMissing) {
  Quillmere::Character* player = enterWorld();
  player->position = Vertex<3, float>(100.0f, 100.0f, 16.0f);
  for (int i = 0; i < 5; ++i) theGame->update(1.0f);
  EXPECT_EQ(theGame->physicsStepCount(), 0);
  EXPECT_EQ(theGame->physicsDelay, 0);
}

// The player falls towards ground whose chunk is still with the worker. He waits above it rather
// than fall into the place it will fill and then stand inside it, unable to walk; once the chunk
// is pulled in he lands on it and walks.
TEST_F(GameFixture, PlayerWaitsAboveGroundStillWithTheWorkerThenLandsAndWalks) {
  using Quillmere::Chunk;
  AirIsAir air;
  new Quillmere::World(0, 0, 0);
  auto* worker = new Quillmere::OperariusTalpinis(Quillmere::currentWorld->seed);
  theGame->worker = worker;
  Quillmere::currentWorld->addChunk(new Chunk(0, 0, 1));
  auto* player = new Quillmere::Character();
  // Half a block above the chunk's floor, which is the top of the ground to come.
  player->position = Vertex<3, float>(8.5f, 8.5f, 32.0f + 0.9f + 0.5f);
  theGame->playerIndex = Quillmere::currentWorld->addCharacter(player);
  theGame->screens().mainMenu()->hide(false);

  for (int i = 0; i < 60; ++i) theGame->update(1.0f);
  EXPECT_GT(player->position[2], 32.0f + 0.9f) << "nothing to stand on may be fallen into";

  auto* ground = new Chunk(0, 0, 0);
  ground->uniformType = Quillmere::BlockId::Stone;
  ground->pendingWork = 0;
  worker->giveChunk(ground);
  for (int i = 0; i < 120; ++i) theGame->update(1.0f);
  ASSERT_TRUE(Quillmere::currentWorld->hasChunk(0, 0, 0));
  EXPECT_NEAR(player->position[2], 32.0f + 0.9f, 0.05f) << "standing on the ground, not in it";

  const float startX = player->position[0];
  InputEvent w;
  w.keyCode = 'w';
  player->keyDown(w);
  for (int i = 0; i < 60; ++i) theGame->update(1.0f);
  player->keyUp(w);
  EXPECT_GT(player->position[0] - startX, 4.0f) << "a second of walking";
}

// The home key puts the player high above the spawn point, which lies on a corner where four block
// columns meet. He comes down at full speed onto that corner, lands on top of the ground rather
// than in it, and walks away.
TEST_F(GameFixture, HomeKeyDropsThePlayerOntoGroundHeCanWalkOn) {
  using Quillmere::Chunk;
  AirIsAir air;
  new Quillmere::World(0, 0, 0);
  const Vertex<3, float>& spawn = theGame->spawnPoint;
  const int64_t cx = int64_t(spawn[0]) >> 4, cy = int64_t(spawn[1]) >> 4;
  const int64_t groundZ = int64_t(spawn[2]) >> 5, topZ = (int64_t(spawn[2]) + 256) >> 5;
  // A column of chunks from solid ground up past the height the key drops him from.
  for (int64_t z = groundZ; z <= topZ + 1; ++z) {
    auto* chunk = new Chunk(cx, cy, z);
    if (z == groundZ) chunk->uniformType = Quillmere::BlockId::Stone;
    Quillmere::currentWorld->addChunk(chunk);
  }
  const double groundTop = double((groundZ + 1) << 5);
  theGame->referenceBlock = Vertex<3, int64_t>(cx << 4, cy << 4, groundZ << 5);
  Quillmere::machinaPhysici->origin = Vertex<3, float>(float(cx << 4), float(cy << 4), float(groundZ << 5));
  auto* player = new Quillmere::Character();
  // Standing on the ground chunk, away from the spawn point.
  player->position = Vertex<3, float>(12.5f, 12.5f, 32.0f + 0.9f);
  theGame->playerIndex = Quillmere::currentWorld->addCharacter(player);
  theGame->screens().mainMenu()->hide(false);

  InputEvent m;
  m.keyCode = 'm';
  theGame->keyPressed(m);
  const Vertex<3, double> dropped = theGame->getPlayerPosition();
  ASSERT_EQ(dropped[0], double(spawn[0]));
  ASSERT_EQ(dropped[1], double(spawn[1]));
  // Frames the machine runs late skip their step, so the fall is watched to its end.
  int still = 0;
  for (int i = 0; i < 3000 && still < 30; ++i) {
    theGame->update(1.0f);
    still = player->onGround && std::abs(player->velocity[2]) < 0.01f ? still + 1 : 0;
  }
  const Vertex<3, double> landed = theGame->getPlayerPosition();
  EXPECT_NEAR(landed[2], groundTop + 0.9, 0.05) << "standing on the ground, not in it";

  InputEvent w;
  w.keyCode = 'w';
  theGame->keyPressed(w);
  for (int i = 0; i < 600 && theGame->getPlayerPosition()[0] - landed[0] < 4.0; ++i) theGame->update(1.0f);
  theGame->keyReleased(w);
  EXPECT_GE(theGame->getPlayerPosition()[0] - landed[0], 4.0) << "walks off the corner";
  EXPECT_NEAR(theGame->getPlayerPosition()[2], groundTop + 0.9, 0.05) << "on the ground all the way";
}

// Choosing a tool tells the player, whose control mode follows the tool in hand; choosing the
// tool already in hand tells it nothing, so a mode left meanwhile is not taken up again.
TEST_F(GameFixture, ReselectingTheToolInHandDoesNotTellThePlayer) {
  Quillmere::Character* player = enterWorld();
  using Quillmere::InventoryIdentifier;
  player->inventory.getItemStack({InventoryIdentifier::SecondRow, 3}) = Quillmere::ItemStack::item(1, 3);
  player->inventory.getItemStack({InventoryIdentifier::SecondRow, 3}).count = 1;
  player->inventory.getItemStack({InventoryIdentifier::SecondRow, 4}) = Quillmere::ItemStack::item(1, 2);
  player->inventory.getItemStack({InventoryIdentifier::SecondRow, 4}).count = 1;
  auto mode = [&] {
    return player->getControlMode() != nullptr ? int(player->getControlMode()->getKind())
                                               : int(Quillmere::NoControlMode);
  };
  theGame->selectSecondGridSlot(3);
  EXPECT_EQ(mode(), int(Quillmere::GravityGunMode));
  player->setControlMode(Quillmere::NoControlMode);
  ASSERT_EQ(mode(), int(Quillmere::NoControlMode));
  theGame->selectSecondGridSlot(3);
  EXPECT_EQ(mode(), int(Quillmere::NoControlMode)) << "the same tool again is not news";
  EXPECT_EQ(theGame->secondGridSelection(), 3);
  theGame->selectSecondGridSlot(4);
  EXPECT_EQ(mode(), int(Quillmere::GrappleMode));
}

TEST_F(GameFixture, ReferencePointKeepsEachDecimalInTheUnitInterval) {
  theGame->adjustReferencePoint(Vertex<3, double>(2.5, -0.25, 0.0));
  EXPECT_EQ(theGame->referenceBlock, (Vertex<3, int64_t>(2, -1, 0)));
  EXPECT_DOUBLE_EQ(theGame->referenceDecimal[0], 0.5);
  EXPECT_DOUBLE_EQ(theGame->referenceDecimal[1], 0.75);
  EXPECT_DOUBLE_EQ(theGame->referenceDecimal[2], 0.0);

  // Shifts pile up through the decimals without losing the whole blocks.
  theGame->adjustReferencePoint(Vertex<3, double>(0.75, 0.25, -3.5));
  EXPECT_EQ(theGame->referenceBlock, (Vertex<3, int64_t>(3, 0, -4)));
  EXPECT_DOUBLE_EQ(theGame->referenceDecimal[0], 0.25);
  EXPECT_DOUBLE_EQ(theGame->referenceDecimal[1], 0.0);
  EXPECT_DOUBLE_EQ(theGame->referenceDecimal[2], 0.5);
}

TEST_F(GameFixture, ReferencePointNearTheSpawnKeepsWholeBlocksExact) {
  theGame->referenceBlock = Vertex<3, int64_t>(5120136, 5120136, 5120272);
  theGame->adjustReferencePoint(Vertex<3, double>(500.1, -500.1, 0.0));
  EXPECT_EQ(theGame->referenceBlock[0], 5120636);
  EXPECT_EQ(theGame->referenceBlock[1], 5119635);
  EXPECT_NEAR(theGame->referenceDecimal[0], 0.1, 1e-9);
  EXPECT_NEAR(theGame->referenceDecimal[1], 0.9, 1e-9);
  Vertex<3, float> r = theGame->getReferencePoint();
  EXPECT_FLOAT_EQ(r[0], 5120636.0f);
}

// Far from the world's zero (the spawn lies near 5.1 million) a float cannot hold the quarters
// of a block: every case below was misjudged by sums in float or by truncation toward zero.
TEST_F(GameFixture, BlocksTakenByThePlayerAreFoundFarFromTheOrigin) {
  Quillmere::Character* player = enterWorld();
  struct Case {
    int64_t block;
    double decimal;
    float position;
    int64_t taken[2];
    int64_t free[2];
  };
  const Case cases[] = {
      {5120136, 0.0, 0.78f, {5120136, 5120137}, {5120135, 5120138}},
      {5120136, 0.9, -0.1f, {5120136, 5120137}, {5120135, 5120138}},
      {5120136, 0.5, 0.4f, {5120136, 5120137}, {5120135, 5120138}},
      {5120136, 0.25, 0.0f, {5120136, 5120136}, {5120135, 5120137}},
      {-5120137, 0.5, 0.0f, {-5120137, -5120137}, {-5120138, -5120136}},
  };
  for (const Case& c : cases) {
    theGame->referenceBlock = Vertex<3, int64_t>(c.block, 0, 0);
    theGame->referenceDecimal = Vertex<3, double>(c.decimal, 0.0, 0.0);
    // The body spans 0.238 to each side of its centre; y and z lie well inside cells 8 and 16.
    player->position = Vertex<3, float>(c.position, 8.5f, 16.5f);
    for (int64_t x : c.taken) EXPECT_FALSE(theGame->isBlockFree(x, 8, 16)) << c.block << " " << c.decimal << " x " << x;
    for (int64_t x : c.free) EXPECT_TRUE(theGame->isBlockFree(x, 8, 16)) << c.block << " " << c.decimal << " x " << x;
  }
}

TEST_F(GameFixture, TheBlockRayMeetsTheRightFaceFarFromTheOrigin) {
  enterWorld();
  // Air is not solid, as the block definitions of the resources say.
  const auto airFlags = Quillmere::blockTypes[Quillmere::BlockId::Air].flags;
  Quillmere::blockTypes[Quillmere::BlockId::Air].flags = decltype(airFlags)(airFlags | Quillmere::BlockFlags::NotSolid);
  struct Case {
    int64_t block;
    double decimal;
    float from, to;
    int64_t solid;
    float fraction;
  };
  const Case cases[] = {
      {5120136, 0.9, -3.0f, 3.0f, 5120138, 4.1f / 6.0f},
      {5120136, 0.2, 0.55f, 3.55f, 5120138, 1.25f / 3.0f},
      {-5120140, 0.6, 0.3f, 4.3f, -5120137, 2.1f / 4.0f},
  };
  for (const Case& c : cases) {
    auto* chunk = new Quillmere::Chunk(c.solid >> 4, 0, 0);
    chunk->ensureBlocks()[Quillmere::blockIndex(c.solid, 8, 16)] = Quillmere::BlockId::Stone;
    Quillmere::currentWorld->addChunk(chunk);
    theGame->referenceBlock = Vertex<3, int64_t>(c.block, 0, 0);
    theGame->referenceDecimal = Vertex<3, double>(c.decimal, 0.0, 0.0);
    Quillmere::PickResult hit;
    theGame->rayTestBlocks(Vertex<3, float>(c.from, 8.5f, 16.5f), Vertex<3, float>(c.to, 8.5f, 16.5f), &hit);
    EXPECT_EQ(hit.block, (Vertex<3, int64_t>(c.solid, 8, 16))) << c.block;
    EXPECT_GE(hit.face, 0) << c.block;
    EXPECT_NEAR(hit.fraction, c.fraction, 1e-3f) << c.block;
  }

  // A ray of no length, even inside a solid block, meets no face.
  Quillmere::PickResult none;
  theGame->rayTestBlocks(Vertex<3, float>(2.9f, 8.5f, 16.5f), Vertex<3, float>(2.9f, 8.5f, 16.5f), &none);
  EXPECT_EQ(none.face, -1);
  EXPECT_FLOAT_EQ(none.fraction, 1000.0f);
  Quillmere::blockTypes[Quillmere::BlockId::Air].flags = airFlags;
}

// The supply key hands out ten of every block and covering but Air, of every tool, and of every
// mechanism type the type table gives out, each once, whatever the number of types.
TEST_F(GameFixture, TheSupplyKeyHandsOutTenOfEveryItemThePlayerIsGiven) {
  Quillmere::Character* player = enterWorld();
  theGame->giveAllItems();
  std::map<std::pair<int32_t, int64_t>, int64_t> held, expected;
  auto count = [&](const Quillmere::ItemStack& s) {
    if (!s.isEmpty() && s.count != 0) held[{s.category, s.itemId}] += s.count;
  };
  for (const auto& list : player->inventory.categories)
    for (const Quillmere::ItemStack& s : list) count(s);
  for (const Quillmere::ItemStack& s : player->inventory.firstRow) count(s);
  for (const Quillmere::ItemStack& s : player->inventory.secondRow) count(s);
  for (int64_t id = 1; id < std::max(Quillmere::blockTypeCount, Quillmere::coveringTypeCount); ++id)
    if (Quillmere::isBlockId(id) || Quillmere::isCoveringId(id)) expected[{0, id}] = 10;
  for (int64_t tool = 0; tool < 4; ++tool) expected[{1, tool}] = 10;
  for (const Quillmere::MechanismDescriptor& type : Quillmere::mechanismTypes())
    if (type.isGiven()) expected[{2, type.code}] = 10;
  EXPECT_EQ(held, expected);
}

// Every mechanism type's item shows its prototype's tooltip; a code no type has shows the
// fallback text rather than another type's.
TEST(ItemTooltips, EachMechanismItemShowsItsOwnPrototypesTooltip) {
  Quillmere::createMechanismPrototypes();
  const std::string fallback = Quillmere::itemTooltipText(2, -1);
  for (const Quillmere::MechanismDescriptor& type : Quillmere::mechanismTypes())
    EXPECT_EQ(Quillmere::itemTooltipText(2, type.code), Quillmere::mechanismPrototype(type.code)->getTooltip())
        << type.className;
  EXPECT_EQ(Quillmere::itemTooltipText(2, int64_t(Quillmere::mechanismTypes().size())), fallback);
  EXPECT_EQ(Quillmere::itemTooltipText(2, Quillmere::LeverType), "Lever\nOutput: On/Off");
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>

#include "mechanisms/Door.h"
#include "mechanisms/Lever.h"
#include "mechanisms/Mechanism.h"
#include "physics/Character.h"
#include "physics/Construction.h"
#include "physics/Inventory.h"
#include "physics/MachinaPhysici.h"
#include "shell/InstructionsScreen.h"
#include "shell/PickResult.h"
#include "shell/PauseWindow.h"
#include "Quillmere/shell/ShellTestSupport.h"
#include "widgets/OrvelWindow.h"
#include "world/BlockTypes.h"
#include "world/Chunk.h"
#include "world/OperariusTalpinis.h"

using Quillmere::InventoryIdentifier;
using Quillmere::ItemStack;
using Quillmere::theGame;
using namespace shelltest;

namespace {

using Block = Vertex<3, int64_t>;

Block step(const Block& from, const Block& by, int64_t times = 1) {
  return Block(from[0] + times * by[0], from[1] + times * by[1], from[2] + times * by[2]);
}

// The player stands on a stone floor in the middle of one chunk and looks level; a stone block
// waits two and a half units in front of the eyes and another as far behind. Mouse presses and
// keys go through the game widget's dispatch, and the frames through its update.
struct Hand : GameOverScratch {
  Quillmere::Character* player = nullptr;
  Block front, behind;
  Block towardsPlayer;  // from the front block towards the player, one unit on one axis
  uint8_t airFlags = 0;

  void SetUp() override {
    startGame();
    // Without a window the block table is not built from its images; air is what matters here.
    airFlags = Quillmere::blockTypes[0].flags;
    Quillmere::blockTypes[0].flags = 7;
    Quillmere::keyHistory.clear();
    Quillmere::digThreshold = 40.0f;
    new Quillmere::World(0, 0, 0);
    Quillmere::currentWorld->addChunk(new Quillmere::Chunk(0, 0, 0));
    for (int64_t x = 0; x < 16; ++x)
      for (int64_t y = 0; y < 16; ++y) Quillmere::currentWorld->setBlock(x, y, 14, 1);
    player = new Quillmere::Character();
    // The eyes level with the middle of the blocks in front and behind, so that the ray meets
    // what stands on the middle of their faces.
    player->position = Vertex<3, float>(8.5f, 8.5f, 16.0f);
    player->position[2] = 16.5f - (player->getEyePosition()[2] - player->position[2]);
    front = cellAt(2.5f);
    behind = cellAt(-2.5f);
    const Vertex<3, float> facing = player->getFacing();
    for (int i = 0; i < 3; ++i) towardsPlayer[i] = -int64_t(std::lround(facing[i]));
    Quillmere::currentWorld->setBlock(front[0], front[1], front[2], 1);
    Quillmere::currentWorld->setBlock(behind[0], behind[1], behind[2], 1);
    // Entering the physics world gives the blocks around the player their bodies.
    theGame->playerIndex = Quillmere::currentWorld->addCharacter(player);
    theGame->physicsDelay = 1 << 30;  // the player stays where the test put it
    theGame->screens().mainMenu()->hide(false);
    theGame->show(false);
    ASSERT_FALSE(theGame->isAnyWindowOpen());
  }
  void TearDown() override {
    Quillmere::blockTypes[0].flags = airFlags;
    GameOverScratch::TearDown();
  }

  Block cellAt(float distance) const {
    const Vertex<3, float> eye = player->getEyePosition(), facing = player->getFacing();
    Block b;
    for (int i = 0; i < 3; ++i) b[i] = int64_t(std::floor(eye[i] + distance * facing[i]));
    return b;
  }
  void turnAround() { player->yaw += 180.0f; }
  // Mechanisms stand off the middle of the face they are put on: the player steps sideways
  // until its eyes look straight at the mechanism's middle.
  void aimAt(Quillmere::Mechanism* m) {
    const Vertex<3, float> facing = player->getFacing(), eye = player->getEyePosition();
    for (int i = 0; i < 3; ++i)
      if (std::fabs(facing[i]) < 0.5f) player->position[i] += m->position[i] - eye[i];
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) theGame->update(1.0f);
  }
  void hold(int32_t kind, int64_t id, int64_t count, int slot = 0) {
    ItemStack& stack = player->inventory.getItemStack({InventoryIdentifier::FirstRow, slot});
    stack = ItemStack::item(kind, id);
    stack.count = count;
  }
  void toolInHand(int64_t id) {
    ItemStack& stack = player->inventory.getItemStack({InventoryIdentifier::SecondRow, 0});
    stack = ItemStack::item(1, id);
    stack.count = 1;
  }
  const ItemStack& selected() {
    return player->inventory.getItemStack({InventoryIdentifier::FirstRow, theGame->firstGridSelection()});
  }
  // How many of the item the player owns, wherever addItem put them.
  int64_t owned(int32_t kind, int64_t id) {
    int64_t n = 0;
    auto add = [&](const ItemStack& s) {
      if (s.category == kind && s.itemId == id) n += s.count;
    };
    for (int64_t list = 0; list < 4; ++list)
      for (const ItemStack& s : player->inventory.getItemStacks(list)) add(s);
    for (int i = 0; i < 10; ++i) {
      add(player->inventory.getItemStack({InventoryIdentifier::FirstRow, i}));
      add(player->inventory.getItemStack({InventoryIdentifier::SecondRow, i}));
    }
    return n;
  }
  template <typename M>
  M* only() {
    M* found = nullptr;
    int n = 0;
    for (auto& entry : Quillmere::currentWorld->mechanisms)
      if (auto* m = dynamic_cast<M*>(entry.second)) {
        found = m;
        ++n;
      }
    return n == 1 ? found : nullptr;
  }
};

TEST_F(Hand, HoldingTheButtonDigsTheBlockInFortyFramesAndGivesIt) {
  EXPECT_EQ(owned(0, 1), 0);
  mouse(theGame, MousePress);
  EXPECT_TRUE(theGame->interaction().digging());
  frames(30);
  EXPECT_EQ(blockAt(front), 1) << "not yet";
  frames(15);
  EXPECT_EQ(blockAt(front), 0);
  EXPECT_EQ(owned(0, 1), 1);
  mouse(theGame, MouseRelease);
  EXPECT_FALSE(theGame->interaction().digging());
}

TEST_F(Hand, ReleasingTheButtonStopsTheDig) {
  mouse(theGame, MousePress);
  frames(30);
  mouse(theGame, MouseRelease);
  frames(30);
  EXPECT_EQ(blockAt(front), 1);
  EXPECT_EQ(owned(0, 1), 0);
}

TEST_F(Hand, TheKeyNMakesDiggingQuicker) {
  typeKey(theGame, 'n');
  mouse(theGame, MousePress);
  frames(13);
  EXPECT_EQ(blockAt(front), 0);
  typeKey(theGame, 'n');
}

TEST_F(Hand, RightClickAndControlClickPlaceTheSelectedBlockOnThePickedFace) {
  hold(0, 5, 3);
  mouse(theGame, MousePress, RightButton);
  const Block placed = step(front, towardsPlayer);
  EXPECT_EQ(blockAt(placed), 5);
  EXPECT_EQ(selected().count, 2);

  turnAround();
  mouse(theGame, MousePress, LeftButton, ControlModifier);
  EXPECT_EQ(blockAt(step(behind, towardsPlayer, -1)), 5);
  EXPECT_EQ(selected().count, 1);
}

TEST_F(Hand, NothingIsPlacedOutOfReachOrWithAnEmptyStack) {
  hold(0, 5, 0);
  mouse(theGame, MousePress, RightButton);
  EXPECT_EQ(blockAt(step(front, towardsPlayer)), 0) << "an empty stack places nothing";

  hold(0, 5, 3);
  player->pitch = 0.0f;  // straight up, into the empty sky
  InputEvent press;
  press.kind = MousePress;
  press.button = RightButton;
  EXPECT_TRUE(theGame->mousePressed(press)) << "the press is still the game's";
  int64_t placed = 0;
  for (int64_t z = 15; z < 32; ++z)
    for (int64_t x = 0; x < 16; ++x)
      for (int64_t y = 0; y < 16; ++y) placed += blockAt(Block(x, y, z)) == 5;
  EXPECT_EQ(placed, 0);
  EXPECT_EQ(selected().count, 3);
}

// A loaded inventory holds whatever ids its save held, and an item id is an int64 while a cell holds
// one byte: only a block id may reach a cell, never air, a number past the blocks, nor one whose
// low byte happens to name a block or the torch.
TEST_F(Hand, ABlocksItemThatIsNoBlockIsNotPlaced) {
  const Block target = step(front, towardsPlayer);
  for (int64_t id : {int64_t(0), int64_t(Quillmere::idSpaceSize), int64_t(255), int64_t(256 + 9),
                     int64_t(-256 + 9), int64_t(-256 + 1), int64_t(-1)}) {
    SCOPED_TRACE(id);
    hold(0, id, 3);
    mouse(theGame, MousePress, RightButton);
    EXPECT_EQ(blockAt(target), 0);
    EXPECT_EQ(selected().count, 3) << "nothing is used up";
  }
}

// Placing onto a construction takes blocks only: coverings and ids that are no block add no item
// and use nothing up, whatever their low byte; a block goes on and is used up.
TEST_F(Hand, OnlyBlocksArePlacedOntoAConstruction) {
  typeKey(theGame, ',');
  ASSERT_EQ(Quillmere::currentWorld->constructions.size(), 1u);
  Quillmere::Construction* c = Quillmere::currentWorld->constructions.begin()->second;
  ASSERT_EQ(c->items.size(), 1u);
  Quillmere::PickResult hit;
  hit.fraction = 0.5f;
  hit.constructionId = c->id;
  hit.itemIndex = 0;
  hit.face = 5;
  for (int64_t id :
       {int64_t(Quillmere::BlockId::Torch), int64_t(Quillmere::BlockId::Rail), int64_t(0),
        int64_t(Quillmere::idSpaceSize), int64_t(256 + 9), int64_t(-256 + 9), int64_t(-256 + 1)}) {
    SCOPED_TRACE(id);
    hold(0, id, 3);
    theGame->placeOnConstruction(hit);
    EXPECT_EQ(c->items.size(), 1u);
    EXPECT_EQ(selected().count, 3);
  }
  hold(0, Quillmere::BlockId::Wood, 3);
  theGame->placeOnConstruction(hit);
  ASSERT_EQ(c->items.size(), 2u);
  EXPECT_EQ(c->items[1].blockType, Quillmere::BlockId::Wood);
  EXPECT_EQ(selected().count, 2);
}

TEST_F(Hand, ATorchGoesOnTheFaceAndIsDugBeforeItsBlock) {
  hold(0, 9, 2);
  mouse(theGame, MousePress, RightButton);
  int face = -1;
  for (int f = 0; f < 6; ++f)
    if (Quillmere::currentWorld->getCoveringType(front[0], front[1], front[2], f) == 9) face = f;
  ASSERT_GE(face, 0) << "the torch is on a face of the block";
  EXPECT_EQ(selected().count, 1);

  mouse(theGame, MousePress);
  frames(45);
  EXPECT_EQ(Quillmere::currentWorld->getCoveringType(front[0], front[1], front[2], face), 0);
  EXPECT_EQ(blockAt(front), 1) << "the torch goes first";
  EXPECT_EQ(owned(0, 9), 2);
  frames(45);
  EXPECT_EQ(blockAt(front), 0);
  EXPECT_EQ(owned(0, 1), 1);
}

TEST_F(Hand, PlacingABlockOnATorchedFaceTakesTheTorchAway) {
  hold(0, 9, 1);
  mouse(theGame, MousePress, RightButton);
  hold(0, 4, 1);
  mouse(theGame, MousePress, RightButton);
  EXPECT_EQ(blockAt(step(front, towardsPlayer)), 4);
  for (int f = 0; f < 6; ++f)
    EXPECT_NE(Quillmere::currentWorld->getCoveringType(front[0], front[1], front[2], f), 9) << f;
}

TEST_F(Hand, MechanismsArePlacedDugAndGivenBack) {
  hold(2, Quillmere::LeverType, 1);
  mouse(theGame, MousePress, RightButton);
  Quillmere::Lever* lever = only<Quillmere::Lever>();
  ASSERT_NE(lever, nullptr);
  aimAt(lever);
  EXPECT_EQ(selected().count, 0);
  mouse(theGame, MousePress);
  frames(42);
  mouse(theGame, MouseRelease);
  EXPECT_TRUE(Quillmere::currentWorld->mechanisms.empty());
  EXPECT_EQ(owned(2, Quillmere::LeverType), 1);
  EXPECT_EQ(blockAt(front), 1) << "the block the lever stood on stays";
}

// Wire tool: a lever has no input and cannot be chosen; a door is chosen, then the lever's output
// drives it; choosing the door and clicking it again takes the wire away.
TEST_F(Hand, TheWireToolConnectsAnOutputToAnInputAndTakesItAway) {
  hold(2, Quillmere::DoorType, 1, 0);
  hold(2, Quillmere::LeverType, 1, 1);
  mouse(theGame, MousePress, RightButton);
  turnAround();
  typeKey(theGame, '2');
  mouse(theGame, MousePress, RightButton);
  auto* door = only<Quillmere::Door>();
  auto* lever = only<Quillmere::Lever>();
  ASSERT_NE(door, nullptr);
  ASSERT_NE(lever, nullptr);
  toolInHand(0);

  aimAt(lever);
  click(theGame);  // the lever, behind
  EXPECT_EQ(theGame->wireTool().target(), 0);
  turnAround();
  aimAt(door);
  click(theGame);  // the door
  EXPECT_EQ(theGame->wireTool().target(), door->id);
  turnAround();
  aimAt(lever);
  click(theGame);  // the lever again
  EXPECT_EQ(door->getInputSource(0), lever);
  EXPECT_EQ(theGame->wireTool().target(), 0);
  EXPECT_TRUE(Quillmere::currentWorld->getMechanism(door->id) != nullptr);

  turnAround();
  aimAt(door);
  click(theGame);
  click(theGame);
  EXPECT_EQ(door->getInputSource(0), nullptr);
  EXPECT_EQ(theGame->wireTool().target(), 0);

  // Escape drops a chosen door without pausing.
  click(theGame);
  EXPECT_EQ(theGame->wireTool().target(), door->id);
  typeKey(theGame, EscapeKey);
  EXPECT_EQ(theGame->wireTool().target(), 0);
  EXPECT_FALSE(theGame->paused);
}

// What the hand changed and where the player stood come back when the slot is loaded again
// after Escape saved it and the player went back to the load screen.
TEST_F(Hand, EditsAndThePlayersPlaceSurviveSavingAndLoadingTheSlot) {
  theGame->worker = new Quillmere::OperariusTalpinis(Quillmere::currentWorld->seed);
  theGame->worker->world = Quillmere::currentWorld;
  hold(0, 5, 3);
  mouse(theGame, MousePress, RightButton);
  const Block placed = step(front, towardsPlayer);
  ASSERT_EQ(blockAt(placed), 5);
  turnAround();
  mouse(theGame, MousePress);
  frames(45);
  mouse(theGame, MouseRelease);
  ASSERT_EQ(blockAt(behind), 0);
  const Vertex<3, double> where = theGame->getPlayerPosition();

  typeKey(theGame, EscapeKey);
  ASSERT_TRUE(theGame->paused);
  click(theGame->screens().pauseWindow()->returnToLoadScreenButton);
  ASSERT_EQ(Quillmere::currentWorld, nullptr);

  click(theGame->screens().slotWidget(0));
  ASSERT_NE(Quillmere::currentWorld, nullptr) << "the slot loads";
  player = theGame->getPlayer();
  ASSERT_NE(player, nullptr);
  const Vertex<3, double> back = theGame->getPlayerPosition();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], where[i], 1e-4) << i;
  EXPECT_EQ(blockAt(placed), 5);
  EXPECT_EQ(blockAt(behind), 0);
  EXPECT_EQ(blockAt(front), 1);
  EXPECT_EQ(blockAt(Block(3, 3, 14)), 1) << "the floor";
}

// A new world is ready when the three chunk layers around the player are in for every cell of
// the buffering disc; the first time, the controls come up and the settings remember it.
TEST_F(Hand, ANewWorldIsReadyWhenTheDiscAroundThePlayerIsIn) {
  theGame->first = true;
  theGame->screens().bufferingWindow()->show(false);
  theGame->worker = new Quillmere::OperariusTalpinis(Quillmere::currentWorld->seed);
  for (int64_t X = -10; X <= 10; ++X)
    for (int64_t Y = -10; Y <= 10; ++Y) {
      if (X * X + Y * Y > 100) continue;
      for (int64_t Z = -1; Z <= 1; ++Z)
        if (!(X == 3 && Y == 0 && Z == 1) && !Quillmere::currentWorld->hasChunk(X, Y, Z))
          Quillmere::currentWorld->addChunk(new Quillmere::Chunk(X, Y, Z));
    }
  frames(3);
  EXPECT_TRUE(theGame->screens().bufferingWindow()->showing) << "one chunk is missing";
  EXPECT_FALSE(theGame->screens().instructionsScreen()->showing);

  Quillmere::currentWorld->addChunk(new Quillmere::Chunk(3, 0, 1));
  Capture log(standardPrinter);
  frames(1);
  EXPECT_FALSE(theGame->screens().bufferingWindow()->showing);
  EXPECT_TRUE(theGame->screens().instructionsScreen()->showing);
  EXPECT_FALSE(theGame->first);
  EXPECT_NE(settingsFile().find("First false\n"), std::string::npos) << settingsFile();
  EXPECT_TRUE(log.contains("Ticks taken to create new world: ")) << log.text();
}

}  // namespace

namespace {

// New worlds begin millions of blocks from zero, where the physics frame's float origin, moved
// along as the player walks, is off from the exact reference point by up to half a block.
struct FarHand : GameOverScratch {
  static constexpr int64_t corner = 5120000;  // a chunk corner near the spawn point
  Quillmere::Character* player = nullptr;
  uint8_t airFlags = 0;

  void SetUp() override {
    startGame();
    airFlags = Quillmere::blockTypes[0].flags;
    Quillmere::blockTypes[0].flags = 7;
    new Quillmere::World(0, 0, 0);
    for (int64_t cx = 0; cx < 2; ++cx)
      for (int64_t cy = 0; cy < 2; ++cy)
        Quillmere::currentWorld->addChunk(new Quillmere::Chunk(corner / 16 + cx, corner / 16 + cy, corner / 32));
    for (int64_t x = 0; x < 32; ++x)
      for (int64_t y = 0; y < 32; ++y) Quillmere::currentWorld->setBlock(corner + x, corner + y, corner + 14, 1);
    player = new Quillmere::Character();
    player->position = Vertex<3, float>(float(corner + 16), float(corner + 16), float(corner + 16));
    theGame->playerIndex = Quillmere::currentWorld->addCharacter(player);
    const Vertex<3, float> start = player->position;
    Quillmere::machinaPhysici->shiftReferencePoint(start);
    // A step of the walk that moves the frame along with the player.
    Quillmere::machinaPhysici->shiftReferencePoint(Vertex<3, float>(0.3f, 0.3f, 0.0f));
    theGame->update(1.0f);
    theGame->physicsDelay = 1 << 30;
    theGame->screens().mainMenu()->hide(false);
    theGame->show(false);
  }
  void TearDown() override {
    Quillmere::blockTypes[0].flags = airFlags;
    GameOverScratch::TearDown();
  }
};

}  // namespace

// The face of a picked block is one the ray can have entered through: its neighbour across that
// face is open, so a block can be placed there.
TEST_F(FarHand, ThePickedFaceOfTheFloorIsOpenFarFromZero) {
  const int64_t offsets[6][3] = {{-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  int hits = 0;
  // A pitch of 90 looks level, 180 straight down.
  for (float pitch = 110.0f; pitch <= 178.0f; pitch += 1.3f)
    for (float yaw = 0.0f; yaw < 360.0f; yaw += 7.7f) {
      player->pitch = pitch;
      player->yaw = yaw;
      Quillmere::PickResult hit;
      if (!theGame->pick(&hit) || hit.face < 0 || hit.face > 5) continue;
      ++hits;
      const int64_t* o = offsets[hit.face];
      const uint8_t* beyond =
          Quillmere::currentWorld->getBlock(hit.block[0] + o[0], hit.block[1] + o[1], hit.block[2] + o[2]);
      ASSERT_NE(beyond, nullptr);
      ASSERT_EQ(*beyond, 0) << "pitch " << pitch << " yaw " << yaw << ": face " << hit.face << " of "
                            << hit.block << " is against another block";
    }
  EXPECT_GT(hits, 100) << "the floor is within reach";
}

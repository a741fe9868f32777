// Mechanisms as the game widget handles them, without a window: the thrown torch's light, the
// constant gate's settings window driven by key and mouse events, and the mounted grapple gun's
// rope through the game's ray test and the physics world.
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <LinearMath/btTransform.h>
#include <gtest/gtest.h>

#include <memory>

#include "gui/InputEvent.h"
#include "gui/WindowingSystem_t.h"
#include "mechanisms/ConstantGate.h"
#include "mechanisms/Lever.h"
#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismFactory.h"
#include "mechanisms/MechanismLinks.h"
#include "mechanisms/MountedGrappleGun.h"
#include "mechanisms/ThrowableTorch.h"
#include "physics/Character.h"
#include "physics/Construction.h"
#include "physics/Inventory.h"
#include "physics/MachinaPhysici.h"
#include "physics/btSoftGrappleConstraint.h"
#include "render/GraphicsBridge.h"
#include "shell/ArsTalpinis.h"
#include "shell/InventoryWidget.h"
#include "shell/SpecificConflux.h"
#include "support/GameGlobals.h"
#include "widgets/ImageButton.h"
#include "widgets/OrvelWindow.h"
#include "widgets/TextDisplay.h"
#include "widgets/TextInput.h"
#include "widgets/WindowBar.h"
#include "world/BlockTypes.h"
#include "world/Chunk.h"
#include "world/World.h"

using namespace Quillmere;

namespace {

// The application initialised without a window, and a world whose player stands in chunk
// (0, 0, 0), the only one loaded, with the menu out of the way.
struct GameWorld : ::testing::Test {
  GameGlobals globals;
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
    theGame->screens().mainMenu()->hide(false);
  }
  void TearDown() override {
    std::vector<Mechanism*> left;
    for (auto& entry : currentWorld->mechanisms) left.push_back(entry.second);
    for (Mechanism* m : left) m->disconnectAll();
    for (Mechanism* m : left) delete m;
    delete currentWorld;
    delete app;
  }

  void select(int32_t category, int64_t id, int64_t count) {
    ItemStack& stack = player->inventory.getItemStack(InventoryIdentifier(-3, theGame->firstGridSelection()));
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

  // A key press as the desktop delivers it: through the application to the focused widget.
  void key(int32_t code, uint64_t modifiers = 0) {
    InputEvent event;
    event.kind = KeyPress;
    event.keyCode = code;
    event.modifiers = modifiers;
    app->handleEvent(event);
  }
  // Typing as the desktop delivers it: the key press, then the character typed.
  void type(const std::string& text) {
    for (char c : text) {
      key(c);
      InputEvent typed;
      typed.kind = TextEntry;
      typed.keyCode = c;
      app->handleEvent(typed);
    }
  }
  // Frames of the application: animations, deferred deletions and the game's update.
  void frames(int n) {
    for (int i = 0; i < n; ++i) app->tick(1.0f);
  }

  template <typename T>
  static T* childOfType(Widget* parent) {
    for (Entity* child : parent->children)
      if (T* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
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

TEST_F(GameWorld, ConstantGateSettingsTakeATypedValueOnReturn) {
  auto* gate = static_cast<ConstantGate*>(createMechanismOfType(ConstantGateType, 9, 9, 15, 5));
  auto* reader = static_cast<ConstantGate*>(createMechanismOfType(ConstantGateType, 10, 9, 15, 5));
  ASSERT_TRUE(reader->connectInput(0, gate, 0));
  theGame->interaction().setHoveredMechanism(gate->id);
  key('i');
  auto* window = dynamic_cast<OrvelWindow*>(theGame->screens().configurationWidget());
  ASSERT_NE(window, nullptr) << "'i' on a hovered gate opens its settings";
  EXPECT_EQ(window->getParent(), theGame);
  WindowBar* bar = childOfType<WindowBar>(window);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->buttons, CloseButton);
  TextDisplay* label = nullptr;
  TextInput* input = childOfType<TextInput>(window);
  for (Entity* child : window->children)
    if (auto* t = dynamic_cast<TextDisplay*>(child))
      if (!dynamic_cast<TextInput*>(child)) label = t;
  ASSERT_NE(label, nullptr);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(label->getText(), "Input Constant Value:");
  // The field sits just right of the label's text, and the window wraps both with 0.5 to spare.
  EXPECT_NEAR(input->getX(), 0.5f + label->getX() + label->getTextBounds().width, 1e-4);
  EXPECT_NEAR(window->getWidth(), input->getX() + 6.0f + 0.5f, 1e-3);
  EXPECT_EQ(windowingSystem->focusedEntity, input) << "typing goes into the field";
  EXPECT_TRUE(theGame->isAnyWindowOpen());

  type("-4.5");
  EXPECT_EQ(input->getText(), "-4.5");
  EXPECT_EQ(gate->value, 1.0f) << "nothing changes before Return";
  key(ReturnKey);
  EXPECT_EQ(gate->getOutput(0).number, -4.5f);
  frames(1);
  EXPECT_EQ(reader->getOutput(0).number, -4.5f) << "the wire carries it on the next frame";
  frames(30);
  EXPECT_EQ(theGame->screens().configurationWidget(), nullptr) << "Return closes the window";
  EXPECT_EQ(windowingSystem->focusedEntity, theGame);
  EXPECT_FALSE(theGame->isAnyWindowOpen() && !theGame->screens().inventoryWidget()->showing);
}

TEST_F(GameWorld, ConstantGateSettingsCloseByEscapeByTheBarAndWithTheGate) {
  auto* gate = static_cast<ConstantGate*>(createMechanismOfType(ConstantGateType, 9, 9, 15, 5));
  theGame->screens().inventoryWidget()->hide(false);

  // Text that is no number is refused and the window stays for another try; Escape closes it.
  theGame->openMechanismSettings(gate->id);
  ASSERT_NE(theGame->screens().configurationWidget(), nullptr);
  type("abc");
  key(ReturnKey);
  EXPECT_EQ(gate->value, 1.0f);
  frames(30);
  ASSERT_NE(theGame->screens().configurationWidget(), nullptr);
  key(EscapeKey);
  frames(30);
  EXPECT_EQ(theGame->screens().configurationWidget(), nullptr);
  EXPECT_FALSE(theGame->paused) << "the Escape that closes the window does not pause the game";
  EXPECT_EQ(gate->value, 1.0f);

  // The bar's close button.
  theGame->openMechanismSettings(gate->id);
  auto* window = dynamic_cast<OrvelWindow*>(theGame->screens().configurationWidget());
  ASSERT_NE(window, nullptr);
  WindowBar* bar = childOfType<WindowBar>(window);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->closeButton, nullptr);
  InputEvent press;
  press.kind = MousePress;
  bar->closeButton->dispatchEvent(press, true);
  frames(30);
  EXPECT_EQ(theGame->screens().configurationWidget(), nullptr);

  // The gate dug away while its window is open.
  theGame->openMechanismSettings(gate->id);
  ASSERT_NE(theGame->screens().configurationWidget(), nullptr);
  gate->disconnectAll();
  delete gate;
  frames(30);
  EXPECT_EQ(theGame->screens().configurationWidget(), nullptr);
  EXPECT_FALSE(theGame->isAnyWindowOpen());
}

namespace {

// A construction of one block floating in the loaded chunk, with a grapple gun on its top face
// as the game places one, and a stone ceiling above it.
struct GrappleGunWorld : GameWorld {
  void SetUp() override {
    GameWorld::SetUp();
    // A renderer without OpenGL keeps the set of drawn ropes.
    if (!theGame->renderer()) {
      theGame->replaceRenderer(std::make_unique<GraphicsBridge>(GraphicsBridge::NoGraphics()));
      ownBridge = true;
    }
    for (int64_t x = 0; x < 16; ++x)
      for (int64_t y = 0; y < 16; ++y) currentWorld->setBlock(x, y, 28, BlockId::Stone);
    raft.reset(new Construction(Vertex<3, float>(4.5f, 4.5f, 15.5f)));
    currentWorld->addConstruction(raft.get(), raft->id);
    machinaPhysici->addConstruction(raft.get());
    raft->addBlock(BlockId::TestBlock, 0, 0, 0);
    gun = static_cast<MountedGrappleGun*>(createMechanismOfType(MountedGrappleGunType, 4, 4, 15, 5));
    gun->constructionId = raft->id;
    // Into the raft's frame, as the game places a mechanism onto a construction.
    const Vertex<3, float> raftOrigin(4.5f, 4.5f, 15.5f);
    Vertex<3, float> local = gun->position;
    for (int a = 0; a < 3; ++a) local[a] -= raftOrigin[a];
    gun->setPosition(local);
    raft->addMechanism(gun);
  }
  void TearDown() override {
    // The mechanisms go first (the gun leaves the raft), then the raft, then the game.
    std::vector<Mechanism*> left;
    for (auto& entry : currentWorld->mechanisms) left.push_back(entry.second);
    for (Mechanism* m : left) m->disconnectAll();
    for (Mechanism* m : left) delete m;
    machinaPhysici->removeConstruction(raft.get());
    currentWorld->constructions.clear();
    raft.reset();
    if (ownBridge) {
      theGame->replaceRenderer(nullptr);
    }
    GameWorld::TearDown();
  }
  size_t softBodies() const { return size_t(machinaPhysici->world->getSoftBodyArray().size()); }
  bool drawn(btSoftGrappleConstraint* rope) const {
    return theGame->renderer()->constraints.count(rope) == 1;
  }
  void evaluate(int n) {
    for (int i = 0; i < n; ++i) Mechanism::evaluateWorld(*currentWorld, 1.0f / 60);
  }

  std::unique_ptr<Construction> raft;
  MountedGrappleGun* gun = nullptr;
  bool ownBridge = false;
};

}  // namespace

TEST_F(GrappleGunWorld, FiresAtTheCeilingReelsWithinItsClampAndLetsGo) {
  gun->activate();
  ASSERT_TRUE(gun->isFired());
  btSoftGrappleConstraint* rope = gun->rope;
  // From the gun's centre, 0.46 above the block's top at 16, to the ceiling's underside at 28.
  EXPECT_NEAR(gun->ropeLength, 28.0f - 16.46f, 0.05f);
  EXPECT_EQ(gun->targetConstructionId, 0);
  EXPECT_NEAR(gun->anchor[2], 28.0f, 0.05f);
  EXPECT_EQ(softBodies(), 1u);
  EXPECT_TRUE(drawn(rope)) << "the rope is registered for drawing";
  EXPECT_EQ(rope->rope->m_nodes.size(), 12);

  ConstantGate* reel = static_cast<ConstantGate*>(createMechanismOfType(ConstantGateType, 12, 12, 15, 5));
  ASSERT_TRUE(gun->connectInput(1, reel, 0));
  reel->value = -5;
  const float start = MechanismLinks::ropeLength(rope);
  const float restLength = rope->rope->m_links[0].m_rl;
  evaluate(10);
  EXPECT_NEAR(MechanismLinks::ropeLength(rope), start - 1.0f, 1e-3) << "0.1 a frame at most";
  EXPECT_NEAR(rope->rope->m_links[0].m_rl, restLength * (start - 1.0f) / start, 1e-4)
      << "every segment shortens with the rope";
  evaluate(200);
  EXPECT_NEAR(MechanismLinks::ropeLength(rope), 0.1f, 1e-5) << "never shorter than 0.1";
  reel->value = 5;
  evaluate(500);
  EXPECT_NEAR(MechanismLinks::ropeLength(rope), 40.0f, 1e-4) << "never longer than 40";
  reel->value = 0;

  gun->activate();
  EXPECT_FALSE(gun->isFired());
  EXPECT_EQ(gun->ropeLength, 0.0f);
  EXPECT_EQ(softBodies(), 0u);
  EXPECT_TRUE(theGame->renderer()->constraints.empty());
}

TEST_F(GrappleGunWorld, WiredInputFiresAndTheRopeLeavesWithItsBodies) {
  Lever* trigger = static_cast<Lever*>(createMechanismOfType(LeverType, 12, 12, 15, 5));
  ASSERT_TRUE(gun->connectInput(0, trigger, 0));
  evaluate(1);
  EXPECT_FALSE(gun->isFired()) << "the lever starts off";
  trigger->activate();
  evaluate(1);
  ASSERT_TRUE(gun->isFired());
  gun->activate();
  EXPECT_TRUE(gun->isFired()) << "a wired gun ignores activation";
  for (int i = 0; i < 20; ++i) machinaPhysici->update(1.0f / 60);
  EXPECT_TRUE(gun->isFired());

  // The raft leaves the world: the rope goes at the next evaluation, before the next step.
  machinaPhysici->removeConstruction(raft.get());
  evaluate(1);
  EXPECT_FALSE(gun->isFired());
  EXPECT_EQ(softBodies(), 0u);
  for (int i = 0; i < 5; ++i) machinaPhysici->update(1.0f / 60);

  EXPECT_TRUE(theGame->renderer()->constraints.empty());
}

TEST_F(GrappleGunWorld, GunDugAwayTakesItsRopeWithIt) {
  gun->activate();
  ASSERT_TRUE(gun->isFired());
  for (int i = 0; i < 10; ++i) machinaPhysici->update(1.0f / 60);
  gun->disconnectAll();
  delete gun;
  gun = nullptr;
  EXPECT_EQ(softBodies(), 0u);
  EXPECT_TRUE(theGame->renderer()->constraints.empty());
  for (int i = 0; i < 5; ++i) machinaPhysici->update(1.0f / 60);
}

// The wire tool's label while wiring: the input chosen on the target candidate, then the output
// chosen on the source, both counted from 1.
TEST_F(GameWorld, WireLabelNamesTheChosenInputAndOutput) {
  ItemStack& tool = player->inventory.getItemStack(InventoryIdentifier(InventoryIdentifier::SecondRow, 0));
  tool = ItemStack::item(1, 0);
  tool.count = 1;
  theGame->selectSecondGridSlot(0);
  auto* gun = createMechanismOfType(MountedGrappleGunType, 9, 9, 15, 5);  // two inputs
  auto* seat = createMechanismOfType(SteeringSeatType, 10, 9, 15, 5);     // three outputs
  TextDisplay* label = theGame->screens().statusLabel();
  ASSERT_NE(label, nullptr);

  theGame->updateWireLabel();
  EXPECT_TRUE(label->showing) << "with the wire in hand and nothing hovered the label shows";
  EXPECT_EQ(label->getText(), "Input 1");
  // The compositor clips a widget's text to the widget: the label takes its text's size.
  EXPECT_GT(label->getWidth(), 0.0f);
  EXPECT_NEAR(label->getWidth(), label->getTextBounds().width, 1e-4);
  theGame->interaction().setHoveredMechanism(gun->id);
  theGame->cycleWireIndex(gun->id);
  theGame->updateWireLabel();
  EXPECT_EQ(label->getText(), "Input 2");
  theGame->wireMechanism(gun->id);
  EXPECT_EQ(theGame->wireTool().target(), gun->id);
  theGame->interaction().setHoveredMechanism(seat->id);
  theGame->cycleWireIndex(seat->id);
  theGame->updateWireLabel();
  EXPECT_TRUE(label->showing);
  EXPECT_EQ(label->getText(), "Input 2 -> Output 2");
  theGame->wireMechanism(seat->id);
  EXPECT_EQ(gun->getInputSource(1), seat);
  // Back to choosing an input: the seat under the cross-hair has none, so the label hides.
  theGame->updateWireLabel();
  EXPECT_FALSE(label->showing);
  theGame->interaction().setHoveredMechanism(0);
  theGame->updateWireLabel();
  EXPECT_TRUE(label->showing);
  EXPECT_EQ(label->getText(), "Input 1");
}

/*
 * Drives the game widget's key, mouse and text handlers and checks what each key does to the
 * hotbar selections, dig threshold, wire tool, pause, key history, placing mode, windows, pointer
 * and tooltips. Most tests call keyPressed directly. One test sends SDL events through
 * EventTranslator and the conflux, as the desktop would. InputFixture builds the application and a
 * World whose one character stands at (8, 8, 16) in chunk (0, 0, 0), and hides the main menu so
 * keys reach the game. GateUnderCrossHair adds a constant gate under the cross-hair. Later tests
 * tick the application so pointer and tooltip state can follow the key presses.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"
#include "gui/EventTranslator.h"
#include "gui/InputEvent.h"
#include "gui/WindowingSystem_t.h"
#include "mechanisms/ConstantGate.h"
#include "physics/Character.h"
#include "shell/ArsTalpinis.h"
#include "shell/InventoryWidget.h"
#include "shell/ItemStackWidget.h"
#include "shell/SpecificConflux.h"
#include "support/GameGlobals.h"
#include "widgets/TextInput.h"
#include "widgets/Tooltip.h"
#include "world/Chunk.h"
#include "world/World.h"

using Quillmere::ArsTalpinis;
using Quillmere::theGame;

namespace {

struct InputFixture : ::testing::Test {
  GameGlobals globals;
  SpecificConflux<ArsTalpinis>* app = nullptr;
  void SetUp() override {
    app = new SpecificConflux<ArsTalpinis>();
    app->arguments = {"quillmere"};
    app->initialize();
    // A fatal failure here makes gtest skip the test body, which needs theGame.
    ASSERT_NE(theGame, nullptr);
    // The new World is not kept here: the tests reach it only through Quillmere::currentWorld,
    // which TearDown deletes.
    new Quillmere::World(0, 0, 0);
    auto* player = new Quillmere::Character();
    player->position = Vertex<3, float>(8.0f, 8.0f, 16.0f);
    theGame->playerIndex = Quillmere::currentWorld->addCharacter(player);
    Quillmere::currentWorld->addChunk(new Quillmere::Chunk(0, 0, 0));
    // While the menu shows, keys go to it rather than the game, so it is hidden for every test.
    theGame->screens().mainMenu()->hide(false);
    // keyHistory and digThreshold live outside the fixture and would carry over from earlier
    // tests; 40 is the value the 'n' toggle returns to.
    Quillmere::keyHistory.clear();
    Quillmere::digThreshold = 40.0f;
  }
  void TearDown() override {
    // The world goes before the application that created theGame.
    delete Quillmere::currentWorld;
    delete app;
  }
  // Only keyCode is set. The result is whether the game took the key.
  bool press(int32_t key) {
    InputEvent event;
    event.keyCode = key;
    return theGame->keyPressed(event);
  }
};

// With no world, keyPressed and mouseMoved return false so the event passes on to the menu, but
// mouseReleased still returns true.
TEST(GameInputWithoutWorld, KeysAreRefusedSoTheMenuGetsThem) {
  auto* app = new SpecificConflux<ArsTalpinis>();
  app->arguments = {"quillmere"};
  app->initialize();
  InputEvent event;
  event.keyCode = 'i';
  EXPECT_FALSE(theGame->keyPressed(event));
  EXPECT_FALSE(theGame->mouseMoved(event));
  EXPECT_TRUE(theGame->mouseReleased(event)) << "a release always ends digging";
  delete app;
}

// Key 1000 steps the first row back from 0 and wraps to 9, and 1001 steps it on from 9 to 0; 1003
// and 1002 do the same for the second row. '0' picks slot 9, '1' picks slot 0, and '#' sets the
// second row to 2.
TEST_F(InputFixture, HotbarKeysWrapAroundBothRows) {
  EXPECT_TRUE(press(1000));
  EXPECT_EQ(theGame->firstGridSelection(), 9);
  press(1001);
  EXPECT_EQ(theGame->firstGridSelection(), 0);
  press(1003);
  EXPECT_EQ(theGame->secondGridSelection(), 9);
  press(1002);
  EXPECT_EQ(theGame->secondGridSelection(), 0);
  press('0');
  EXPECT_EQ(theGame->firstGridSelection(), 9);
  press('1');
  EXPECT_EQ(theGame->firstGridSelection(), 0);
  press('#');
  EXPECT_EQ(theGame->secondGridSelection(), 2);
}

TEST_F(InputFixture, DigThresholdTogglesAndReturns) {
  press('n');
  EXPECT_FLOAT_EQ(Quillmere::digThreshold, 10.0f);
  press('n');
  EXPECT_FLOAT_EQ(Quillmere::digThreshold, 40.0f);
}

TEST_F(InputFixture, EscapeFirstCancelsTheWireTarget) {
  theGame->wireTool().start(42);
  // 65307 is the key the test name calls Escape. With a wire target set, it clears the target to 0
  // and does not pause.
  press(65307);
  EXPECT_EQ(theGame->wireTool().target(), 0);
  EXPECT_FALSE(theGame->paused);
}

// When paused, '5' leaves the selection at 0 and neither key reaches keyHistory; 'f' is still
// handled.
TEST_F(InputFixture, WhilePausedHotbarKeysDoNothingButFullScreenStillWorks) {
  theGame->paused = true;
  press('5');
  press('b');
  EXPECT_EQ(theGame->firstGridSelection(), 0);
  EXPECT_TRUE(Quillmere::keyHistory.empty());
  press('f');
  EXPECT_TRUE(theGame->hotbarRefreshPending());
  // Reset so the flag does not leak into TearDown.
  theGame->paused = false;
}

TEST_F(InputFixture, KeyHistoryShrinksToItsLastTenPastFiveHundred) {
  // Exactly 500 entries stay; the 501st press trims the history to its last ten, the newest being
  // 'x'.
  for (int i = 0; i < 500; ++i) press('z');
  EXPECT_EQ(Quillmere::keyHistory.size(), 500u);
  press('x');
  ASSERT_EQ(Quillmere::keyHistory.size(), 10u);
  EXPECT_EQ(Quillmere::keyHistory.back(), 'x');
}

TEST_F(InputFixture, TabSwitchesPlacingForwards) {
  // Each Tab press flips placeOnFace, so it starts out true.
  press(9);
  EXPECT_FALSE(theGame->interaction().placeOnFace());
  press(9);
  EXPECT_TRUE(theGame->interaction().placeOnFace());
}

}  // namespace

namespace {

// The settings window of a constant gate only takes a typed value; it must not open behind the
// inventory that the same key press brings up.
struct GateUnderCrossHair : InputFixture {
  Quillmere::ConstantGate* gate = nullptr;
  void SetUp() override {
    InputFixture::SetUp();
    gate = new Quillmere::ConstantGate(8, 9, 16, 5);
    Quillmere::currentWorld->addMechanism(gate);
    // The hovered mechanism id is what 'i' opens the settings of.
    theGame->interaction().setHoveredMechanism(gate->id);
  }
  // Walks from the focused entity up through its parents. It returns true if the window or
  // anything inside it has focus, and false when nothing has focus.
  static bool focusedInside(Widget* window) {
    for (auto* e = windowingSystem->focusedEntity; e != nullptr; e = e->parent)
      if (e == window) return true;
    return false;
  }
};

}  // namespace

TEST_F(GateUnderCrossHair, IOpensTheSettingsAboveTheInventoryWithTheFieldFocused) {
  press('i');
  Widget* settings = theGame->screens().configurationWidget();
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(theGame->screens().inventoryWidget()->showing) << "the same press toggles the inventory";
  // zOrderLess(inventory, settings) means the settings window is drawn later, on top.
  EXPECT_TRUE(Compositor_t::zOrderLess(theGame->screens().inventoryWidget(), settings))
      << "the settings window is drawn over the inventory";
  EXPECT_TRUE(focusedInside(settings)) << "typing goes straight into the value field";

  press(65307);
  EXPECT_TRUE(theGame->screens().inventoryWidget()->showing) << "Escape closes the settings window first";
}

// Keystrokes as the desktop delivers them, through the translation and the windowing system: the
// key press, the text it typed, the release. The 'i' that opens the settings types nothing into
// their field; the 7 typed next is all the field holds.
TEST_F(GateUnderCrossHair, TheKeyThatOpensTheSettingsTypesNothingIntoTheirField) {
  // Keys delivered through the conflux reach the game only once it has focus.
  windowingSystem->giveFocusTo(theGame);
  EventTranslator translator;
  auto deliver = [&](const SDL_Event& event) {
    // One SDL event can yield up to two records; translate returns how many it wrote.
    InputEvent records[2];
    const int count = translator.translate(event, records);
    for (int k = 0; k < count; ++k) conflux->handleEvent(records[k]);
  };
  auto keystroke = [&](SDL_Keycode key, const char* text) {
    // Zero-initialised so unset fields hold nothing stray.
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    deliver(event);
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // snprintf truncates and terminates the text to fit the fixed buffer.
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", text);
    deliver(typed);
    // The key-down event is reused as the release, with the same keysym.
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    deliver(event);
  };

  keystroke(SDLK_i, "i");
  ASSERT_NE(theGame->screens().configurationWidget(), nullptr);
  ASSERT_NE(gate->valueInput, nullptr);
  ASSERT_EQ(windowingSystem->focusedEntity, gate->valueInput);
  // The text-input event that followed the 'i' key-down must not land in the field that key just
  // focused.
  EXPECT_EQ(gate->valueInput->getText(), "");
  keystroke(SDLK_7, "7");
  EXPECT_EQ(gate->valueInput->getText(), "7");
}

// Mouse look starts again with the key that closes the inventory, not a frame later: switching to
// relative mouse motion then would throw away the motion queued behind the key.
TEST_F(InputFixture, ClosingTheInventoryTakesThePointerBackAtOnce) {
  conflux->windowWidth = 800;
  conflux->windowHeight = 600;
  // The first tick hands the pointer to the game.
  app->tick(0.016f);
  ASSERT_FALSE(theGame->cursorShown()) << "the game has the pointer";
  press('i');
  app->tick(0.016f);
  ASSERT_TRUE(theGame->cursorShown()) << "the inventory shows the pointer";
  press('i');
  // No tick between the close and this check: the pointer must be taken back inside the key
  // handler itself.
  EXPECT_FALSE(theGame->cursorShown());
  press('i');
  app->tick(0.016f);
  press(65307);
  EXPECT_FALSE(theGame->cursorShown()) << "Escape closes the inventory the same way";
}

// The key that closes the inventory takes a slot's tooltip with it, though the pointer has not
// moved off the slot; Escape closes it the same way.
TEST_F(InputFixture, ClosingTheInventoryTakesTheTooltipOfTheSlotUnderThePointer) {
  // The threshold is saved and lowered to 1 so the tooltip can show within the two ticks below. It
  // is restored at the end.
  const float threshold = Tooltip::defaultMouseOverThreshold;
  Tooltip::defaultMouseOverThreshold = 1.0f;
  Quillmere::Character* player = theGame->getPlayer();
  ASSERT_NE(player, nullptr);
  player->inventory.categories[Quillmere::ItemCategory::Tools][0] =
      Quillmere::ItemStack::item(Quillmere::ItemCategory::Tools, Quillmere::ToolId::Pick);
  player->inventory.categories[Quillmere::ItemCategory::Tools][0].count = 1;
  Quillmere::InventoryWidget* inventory = theGame->screens().inventoryWidget();
  // Binding and laying out the inventory creates its stack widgets, and the pick's slot gets a
  // tooltip.
  inventory->setInventory(&player->inventory);
  inventory->layout();
  theGame->show(false);
  // Each round reopens the inventory with 'i', then closes it with 'i' or Escape.
  for (int32_t closeKey : {int32_t('i'), int32_t(65307)}) {
    SCOPED_TRACE(closeKey);
    press('i');
    app->tick(0.016f);
    ASSERT_TRUE(inventory->showing);
    Quillmere::ItemStackWidget* slot = nullptr;
    // Takes the last slot that has a tooltip.
    for (Quillmere::ItemStackWidget* w : inventory->stackWidgets)
      if (w->tooltip != nullptr) slot = w;
    ASSERT_NE(slot, nullptr);
    InputEvent enter;
    enter.kind = MouseEnter;
    // A synthetic enter event puts the pointer on the slot without moving it, so nothing but the
    // close can hide the tooltip.
    slot->dispatchEvent(enter, true);
    app->tick(0.016f);
    app->tick(0.016f);
    ASSERT_TRUE(slot->tooltip->showing) << "the pointer rests on the pick";
    press(closeKey);
    ASSERT_FALSE(inventory->showing);
    // One tick lets the tooltip's state catch up with the closed inventory.
    app->tick(0.016f);
    EXPECT_FALSE(slot->tooltip->showing);
  }
  Tooltip::defaultMouseOverThreshold = threshold;
}

// The game widget's keys and mouse: the player character sees every event first while the game
// is played; then the game's own keys, the Escape chain, the hotbar keys and the mouse actions.
#include <btBulletDynamicsCommon.h>

#include "core/Printer_t.h"
#include "gui/InputEvent.h"
#include "gui/Platform.h"
#include "gui/WindowingSystem_t.h"
#include "mechanisms/HomeBeacon.h"
#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismFactory.h"
#include "mechanisms/MechanismTypes.h"
#include "physics/Character.h"
#include "physics/Construction.h"
#include "physics/Inventory.h"
#include "physics/MachinaPhysici.h"
#include "physics/MotionStates.h"
#include "shell/ArsTalpinis.h"
#include "shell/InstructionsScreen.h"
#include "shell/InventoryWidget.h"
#include "shell/OptionsScreen.h"
#include "shell/PauseWindow.h"
#include "widgets/TextDisplay.h"
#include "world/BlockTypes.h"
#include "world/World.h"

namespace Quillmere {

// Every key pressed while unpaused is appended here. Once it holds more than 500 keys, only the
// last ten are kept.
std::vector<int64_t> keyHistory;

namespace {

constexpr int64_t escapeKey = 65307, tabKey = 9;
constexpr int64_t leftKey = 1000, rightKey = 1001, upKey = 1002, downKey = 1003;
// Bits tested against InputEvent::modifiers. Control is checked before shift and alternate, so a
// press with both control and shift places.
constexpr uint64_t controlBit = 1, shiftBit = 2, alternateBit = 4;

// Eight arrow keys and two letters; typing it drops a cube in front of the player.
const int64_t cubeSequence[10] = {upKey,    upKey,   downKey,  downKey, leftKey,
                                  rightKey, leftKey, rightKey, 'b',     'a'};

// Gives the slot of a shifted digit by its place in the string: '!' gives 0, '(' gives 8 and ')'
// gives 9. Any other key gives -1.
int64_t shiftedDigitSlot(int64_t key) {
  const char* shifted = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i)
    if (key == shifted[i]) return i;
  return -1;
}

}  // namespace

bool ArsTalpinis::keyPressed(InputEvent& event) {
  // With no world in play the widget takes no key.
  if (currentWorld == nullptr) return false;
  const int64_t key = event.keyCode;
  Character* player = getPlayer();
  bool playerTookIt = true;
  // The player sees the key first only when no window is open. With a window open, playerTookIt
  // stays true, so the single-key commands below are skipped as well.
  if (!isAnyWindowOpen() && player != nullptr) playerTookIt = player->keyDown(event);
  if (!playerTookIt) {
    switch (key) {
      case 'r':
        standardPrinter.newLine() << "Fixing graphics (hopefully)";
        for (Chunk* chunk : currentWorld->chunks)
          if (chunk != nullptr) chunk->flags |= ChunkFlags::Rebuild;
        break;
      case 't':
        throwSelectedItem();
        break;
      case 'i':
        openMechanismSettings(hand.hoveredMechanism());
        break;
      case 'm':
        goHome();
        break;
      case 'p':
        takeScreenshot();
        break;
      case ',':
        newConstruction();
        break;
      case 'n':
        // Swaps between the two values: 40 becomes 10, and 10 becomes 40.
        digThreshold = digThreshold > 15.0f ? 10.0f : 40.0f;
        break;
      // Tab flips place-on-face; the forwards label shows only while placing on the face is off.
      case tabKey: {
        const bool placeOnFace = hand.togglePlaceOnFace();
        if (TextDisplay* placingForwardsLabel = screenSet.placingForwardsLabel()) {
          if (placeOnFace)
            placingForwardsLabel->hide(true);
          else
            placingForwardsLabel->show(true);
        }
        break;
      }
      default:
        break;
    }
  }

  // Escape closes one thing per press, innermost first: a configuration window, the options, the
  // pause, the inventory, a wire in progress. With none of these it pauses and saves. It is
  // handled whether or not the player took the key.
  if (key == escapeKey) {
    OptionsScreen* optionsScreen = screenSet.optionsScreen();
    InventoryWidget* inventoryWidget = screenSet.inventoryWidget();
    if (Widget* configurationWidget = screenSet.configurationWidget()) {
      configurationWidget->windowClose();
    } else if (optionsScreen != nullptr && optionsScreen->showing) {
      closeOptions();
    } else if (paused) {
      resumeGame();
    } else if (inventoryWidget != nullptr && inventoryWidget->showing) {
      inventoryWidget->hide(false);
    } else if (wires.target() != 0) {
      wires.cancel();
    } else {
      pauseAndSave();
    }
  }

  // The hotbar keys, the inventory key and the key history work only while play is not paused.
  if (!paused) {
    InventoryWidget* inventoryWidget = screenSet.inventoryWidget();
    if (key == 'i') {
      if (inventoryWidget->showing) {
        inventoryWidget->hide(false);
      } else {
        inventoryWidget->show(false);
        // Movement inputs are zeroed because, once a window is open, key releases no longer reach
        // the player, so a held key would otherwise keep it walking.
        if (player != nullptr) player->strafeInput = player->forwardInput = player->jumpInput = 0.0f;
      }
    } else if (key == 'b') {
      giveAllItems();
    } else if (key == leftKey) {
      // Slots wrap within 0 to 9: left from 0 goes to (0 + 9) % 10 = 9, and right from 9 goes to
      // 0. Up and down step the second grid.
      selectFirstGridSlot((hotbar.firstSelection() + 9) % 10);
    } else if (key == rightKey) {
      selectFirstGridSlot((hotbar.firstSelection() + 1) % 10);
    } else if (key == upKey) {
      selectSecondGridSlot((hotbar.secondSelection() + 1) % 10);
    } else if (key == downKey) {
      selectSecondGridSlot((hotbar.secondSelection() + 9) % 10);
    } else if (key >= '1' && key <= '9') {
      selectFirstGridSlot(key - '1');
    } else if (key == '0') {
      selectFirstGridSlot(9);
    } else if (shiftedDigitSlot(key) >= 0) {
      selectSecondGridSlot(shiftedDigitSlot(key));
    }
    keyHistory.push_back(key);
    bool matched = keyHistory.size() >= 10;
    // Compares the last ten keys with cubeSequence. This happens before the trim below, which
    // keeps those ten, so a match is never cut off.
    for (size_t i = 0; matched && i < 10; ++i)
      matched = keyHistory[keyHistory.size() - 10 + i] == cubeSequence[i];
    if (keyHistory.size() > 500) keyHistory.erase(keyHistory.begin(), keyHistory.end() - 10);
    if (matched) createSecretCube();
  }

  // 'f' works even while paused. The hotbar refresh lays its displays out again for the new window
  // size on the next frame.
  if (key == 'f') {
    requestFullScreenToggle();
    hotbar.requestRefresh();
  } else if ((key == '/' || key == '?') && screenSet.instructionsScreen() != nullptr) {
    screenSet.instructionsScreen()->show(false);
    if (windowingSystem != nullptr) windowingSystem->giveFocusTo(screenSet.instructionsScreen());
  }
  // A key that closed the last window hands the pointer back to mouse look before the motion
  // queued behind it is read, not a frame later.
  updateCursorCapture();
  // Every key is taken once a world is in play.
  return true;
}

bool ArsTalpinis::keyReleased(InputEvent& event) {
  Character* player = getPlayer();
  // A release reaches the player only when no window is open, matching keyPressed.
  if (currentWorld == nullptr || isAnyWindowOpen() || player == nullptr) return false;
  player->keyUp(event);
  return true;
}

bool ArsTalpinis::mousePressed(InputEvent& event) {
  // An open window gets the press. Without a world or player the press is swallowed.
  if (isAnyWindowOpen()) return false;
  Character* player = getPlayer();
  if (currentWorld == nullptr || player == nullptr) return true;
  PickResult hit;
  // The pick runs before the player sees the press. A press the player takes ends here.
  pick(&hit);
  if (player->mousePressed(event)) return true;
  // A fraction of at most 1 counts as within reach. The alternate branch alone opens settings even
  // out of reach.
  const bool inReach = hit.fraction <= 1.0f;
  const uint64_t modifiers = event.modifiers;
  // Control or button 1 activates a mechanism, else places on a construction, else places in the
  // world, in that order. A plain press with an empty hand on a mechanism starts a wire; any other
  // plain press digs.
  if ((modifiers & controlBit) || event.button == 1) {
    if (!inReach) return true;
    if (hit.mechanismId != 0)
      activateMechanism(hit.mechanismId);
    else if (hit.constructionId != 0)
      placeOnConstruction(hit);
    else
      placeInWorld(hit);
  } else if (modifiers & shiftBit) {
    if (player->getSelectedItemId() == 0 && hit.mechanismId != 0 && inReach) cycleWireIndex(hit.mechanismId);
  } else if (modifiers & alternateBit) {
    if (hit.mechanismId != 0) openMechanismSettings(hit.mechanismId);
  } else if (inReach) {
    if (hit.mechanismId != 0 && player->getSelectedItemId() == 0) {
      wireMechanism(hit.mechanismId);
    } else {
      hand.startDig();
    }
  }
  return true;
}

bool ArsTalpinis::mouseReleased(InputEvent& event) {
  // Every release stops a dig, even one that reached the widget with a window open.
  hand.stopDig();
  return true;
}

bool ArsTalpinis::mouseMoved(InputEvent& event) {
  Character* player = getPlayer();
  if (currentWorld == nullptr || isAnyWindowOpen() || player == nullptr) return false;
  player->mouseMoved(event);
  return true;
}

// A drag is handled as a move, so looking around keeps working while a button is held for digging.
bool ArsTalpinis::mouseDragged(InputEvent& event) { return mouseMoved(event); }

bool ArsTalpinis::mouseScrolled(InputEvent& event) {
  Character* player = getPlayer();
  if (currentWorld == nullptr || isAnyWindowOpen() || player == nullptr) return false;
  player->scrolled(event);
  return true;
}

void ArsTalpinis::goHome() {
  Character* player = getPlayer();
  if (player == nullptr) return;
  standardPrinter.newLine() << "Taking you home";
  Vertex<3, float> target;
  // The beacon's position is already in the physics frame, and the target is 2 above it. Otherwise
  // the spawn point, raised 256 on the third axis, is moved into the physics frame by subtracting
  // referenceBlock + referenceDecimal.
  if (homeBeacon != nullptr) {
    target = homeBeacon->getPhysicsPosition();
    target[2] += 2.0f;
  } else {
    for (int i = 0; i < 3; ++i)
      target[i] =
          spawnPoint[i] + (i == 2 ? 256.0f : 0.0f) - (float(referenceBlock[i]) + float(referenceDecimal[i]));
  }
  player->position = target;
  // The rigid body is moved too; the identity transform also resets its rotation.
  if (btRigidBody* body = machinaPhysici != nullptr ? machinaPhysici->getGameEntityBody(player) : nullptr) {
    btTransform transform;
    transform.setIdentity();
    transform.setOrigin(btVector3(target[0], target[1], target[2]));
    body->setWorldTransform(transform);
  }
}

void ArsTalpinis::newConstruction() {
  Character* player = getPlayer();
  if (player == nullptr || machinaPhysici == nullptr) return;
  const Vertex<3, float> facing = player->getFacing();
  Vertex<3, float> p;
  // The construction starts three units ahead of the player along its facing, with one block of
  // type 2 at its own origin.
  for (int i = 0; i < 3; ++i) p[i] = player->position[i] + 3.0f * facing[i];
  // Beyond the room the player is kept in, no chunk could be keyed around it and no save could
  // hold it: at the edge of the world none is made.
  double low[3], high[3];
  machinaPhysici->worldSpanRoom(low, high);
  for (int i = 0; i < 3; ++i)
    if (!(double(p[i]) >= low[i] && double(p[i]) <= high[i])) return;
  auto* construction = new Construction(p);
  // The construction is registered with the World by its id before it is added to the physics
  // world.
  currentWorld->addConstruction(construction, construction->id);
  machinaPhysici->addConstruction(construction);
  construction->addBlock(2, 0.0f, 0.0f, 0.0f);
}

void ArsTalpinis::giveAllItems() {
  Character* player = getPlayer();
  if (player == nullptr) return;
  Inventory& inventory = player->inventory;
  // Gives 10 of each block and covering id above Air, of each mechanism type marked as given, and
  // of tools 0 to 3. Each kind passes its own second argument to addItem (0, 2, 1). A failed add
  // is only printed.
  for (int64_t id = BlockId::Air + 1; id < idSpaceSize; ++id)
    if ((isBlockId(id) || isCoveringId(id)) && !inventory.addItem(10, 0, id, 0))
      standardPrinter.newLine() << "didnt add";
  for (const MechanismDescriptor& type : mechanismTypes())
    if (type.isGiven() && !inventory.addItem(10, 2, type.code, 0)) standardPrinter.newLine() << "didnt add";
  for (int64_t tool = 0; tool < 4; ++tool)
    if (!inventory.addItem(10, 1, tool, 0)) standardPrinter.newLine() << "Didn't add";
}

void ArsTalpinis::createSecretCube() {
  Character* player = getPlayer();
  if (player == nullptr || machinaPhysici == nullptr) return;
  Mechanism* cube = createMechanismOfType(CompanionCubeType, 0, 0, 0, 5);
  if (cube == nullptr) return;
  const Vertex<3, float> facing = player->getFacing();
  const Vertex<3, float> up = player->getUp();
  // The cube's position is the absolute player position (reference plus physics-frame position),
  // offset by 2 along facing and 2 along up. It is summed in double and then taken relative to the
  // physics world's origin.
  for (int i = 0; i < 3; ++i)
    cube->position[i] = float(double(referenceBlock[i]) + referenceDecimal[i]) + player->position[i] +
                        2.0f * facing[i] + 2.0f * up[i] - machinaPhysici->origin[i];
  machinaPhysici->addMechanism(cube, true);
}

}  // namespace Quillmere

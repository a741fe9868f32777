// The game widget's world slots: the main menu of nine slots, creating or loading the world of a
// slot, writing it on the save thread, deleting a slot and leaving a world for the menu.
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "graphics/Texture.h"
#include "gui/WindowingSystem_t.h"
#include "mechanisms/Mechanism.h"
#include "physics/Character.h"
#include "physics/Inventory.h"
#include "physics/MachinaPhysici.h"
#include "shell/ArsTalpinis.h"
#include "shell/InventoryWidget.h"
#include "shell/OptionsScreen.h"
#include "shell/PauseWindow.h"
#include "shell/SaveThread.h"
#include "shell/WorldFiles.h"
#include "shell/WorldSaveFile.h"
#include "widgets/Button.h"
#include "widgets/OrvelWindow.h"
#include "widgets/TextDisplay.h"
#include "render/GraphicsBridge.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// As far from the physics frame's origin as its own steps let the player go before they move it.
constexpr double farFromFrameOrigin = 500.0;

// What the notice of a slot that made no world says of the slot's backup: one that would load is
// named as the way back, one that would not is said to be so, an absent one is not named ("").
// Where the slot has no file of its own, removing the backup is the way to a new world there.
std::string backupNotice(uint64_t slot, WorldFileRead backupRead, bool slotFileMissing) {
  const std::string backup = backupFileName(slot);
  const char* startAfresh = slotFileMissing ? "remove it to start a new world there" : nullptr;
  if (backupRead == WorldFileRead::Loaded)
    return "The save before it is kept as " + backup + ": rename it to " + worldFileName(slot) + " to play it" +
           (startAfresh ? std::string(", or ") + startAfresh : std::string()) + ".";
  if (backupRead == WorldFileRead::Damaged)
    return "The save before it, " + backup + ", cannot be loaded either" +
           (startAfresh ? std::string(": ") + startAfresh : std::string()) + ".";
  return "";
}

}  // namespace

void ArsTalpinis::loadWorld(uint64_t slot) {
  if (currentWorld != nullptr) return;
  // A save of the previous world may still be writing this slot's files.
  waitForSave();
  const std::string folder = saveFolder();

  std::vector<unsigned char> bytes;
  std::string problem = "is damaged";
  WorldFileRead read = readWorldFile(folder, slot, bytes, &problem);
  WorldSaveFile file;
  if (read == WorldFileRead::Loaded && !file.read(bytes.data(), bytes.size(), false)) {
    // What the refused file put into the physics world went with it; the bodies of its chunks
    // did not: the game starts again from a physics world of its own.
    createPhysicsWorld();
    read = WorldFileRead::Damaged;
  }
  bytes = std::vector<unsigned char>();

  if (read == WorldFileRead::Damaged) {
    // Nothing of the damaged file stays: the slot keeps its file and the player the menu.
    std::string text = "World " + std::to_string(slot) + " could not be loaded: its file " + worldFileName(slot) +
                       " " + problem + ".\nIt was left as it is.";
    const std::string aboutBackup = backupNotice(slot, tryWorldFile(folder + backupFileName(slot)), false);
    if (!aboutBackup.empty()) text += " " + aboutBackup;
    showNotice(screenSet.mainMenu(), text);
    return;
  }
  if (read == WorldFileRead::Absent) {
    // A slot with only its backup is no empty slot: a new world made there would have its second
    // save rotate over that backup, the slot's last copy of the old world.
    const std::string aboutBackup = backupNotice(slot, tryWorldFile(folder + backupFileName(slot)), true);
    if (!aboutBackup.empty()) {
      showNotice(screenSet.mainMenu(),
                 "World " + std::to_string(slot) + " has no file " + worldFileName(slot) + ".\n" + aboutBackup);
      return;
    }
  }
  currentSlot = slot;
  saveControl.beginWorld();
  if (read == WorldFileRead::Loaded) {
    referenceBlock = file.referenceBlock;
    referenceDecimal = file.referenceDecimal;
    worker = file.worker;
    standardPrinter.newLine() << "Bytes Read: " << file.bytesRead;
    newWorld = false;
    physicsDelay = 60;
    saveControl.setDamagedWorld(file.hasDamagedParts());
  } else {
    new World(0, 0, 0);
    auto* player = new Character();
    referenceBlock = Vertex<3, int64_t>();
    referenceDecimal = Vertex<3, double>();
    player->position = Vertex<3, float>(spawnPoint[0], spawnPoint[1], spawnPoint[2] + 256.0f);
    playerIndex = currentWorld->addCharacter(player);
    // The physics frame starts where the player stands, not a physics step later: while the
    // world is readied the physics does not run, and frames drawn millions of blocks from the
    // frame's origin lose the sky to single-precision error (the bare widget shows through).
    if (machinaPhysici != nullptr) {
      const Vertex<3, float> start = player->position;  // a copy: the shift moves the player
      machinaPhysici->shiftReferencePoint(start);
    }
    player->inventory = Inventory();
    giveAllItems();
    newWorld = true;
    readinessTicks = 0;
    worker = new OperariusTalpinis(currentWorld->seed);
  }

  Character* player = getPlayer();
  // A save may hold the player far from the physics frame's origin (a world saved before its first
  // physics step, by a game that left the origin at zero). Drawn from there the frame loses the
  // sky to single-precision error, and the step that would move the origin waits for the chunks
  // around him, which at a large draw distance come late: the origin moves to him at once.
  if (!newWorld && player != nullptr && machinaPhysici != nullptr) {
    const Vertex<3, float> start = player->position;  // a copy: the shift moves the player
    const double away = std::sqrt(double(start[0]) * start[0] + double(start[1]) * start[1] +
                                  double(start[2]) * start[2]);
    if (away > farFromFrameOrigin) machinaPhysici->shiftReferencePoint(start);
  }
  InventoryWidget* inventoryWidget = screenSet.inventoryWidget();
  inventoryWidget->setInventory(player != nullptr ? &player->inventory : nullptr);
  if (!inventoryLaidOut && player != nullptr) {
    inventoryWidget->layout();
    inventoryLaidOut = true;
  }
  layoutHotbar();

  worker->world = currentWorld;
  worker->streamingRadius = loadRadius;
  worker->setSpillDirectory(folder);
  tellWorkerAboutPlayer(getPlayerPosition());
  for (Chunk* chunk : currentWorld->chunks)
    if (chunk != nullptr) worker->markLoaded(chunk->key);
  worker->startThread();

  show(false);
  if (windowingSystem != nullptr) windowingSystem->giveFocusTo(this);
  if (newWorld) screenSet.bufferingWindow()->show(false);
  screenSet.pauseWindow()->hide(false);
  screenSet.pauseWindow()->showSaveFailure(false);
  screenSet.mainMenu()->hide(false);
  if (saveControl.damagedWorld()) {
    std::string text = "World " + std::to_string(slot) +
                       " was loaded with damaged parts: what was lost is generated afresh.";
    std::error_code error;
    if (std::filesystem::exists(folder + backupFileName(slot), error))
      text += "\nSaving it keeps the save before it, " + backupFileName(slot) + ", as it is.";
    showNotice(this, text);
  }
}

void ArsTalpinis::saveWorld() {
  worker->savingInProgress = true;
  saveControl.setSaving(true);
  size_t written = 0;
  // A world refused as it stands says more to the player than the unwritten file it leaves.
  std::string refused, failure;
  const bool replaced = writeWorldFile(
      saveFolder(), currentSlot,
      [&](Orvel::stream& stream) {
        refused = WorldSaveFile::write(stream, referenceBlock, referenceDecimal, currentWorld, worker);
      },
      written, saveControl.damagedWorld() ? BackupPolicy::KeepExisting : BackupPolicy::Rotate, &failure);
  saveControl.setSaving(false);
  worker->savingInProgress = false;
  standardPrinter.newLine() << "Bytes Written: " << written;
  // The slot's picture follows the world it shows onto the disk, made here, off the game's frames.
  if (replaced && saveControl.composeThumbnail(screenSet.borderTexture()))
    writeThumbnail(saveControl.thumbnail());
  saveControl.releaseFrame();
  saveControl.finishWrite(replaced, refused.empty() ? failure : refused);
}

void ArsTalpinis::deleteWorld(int32_t slot, bool confirmed) {
  namespace fs = std::filesystem;
  const std::string folder = saveFolder();
  std::error_code error;
  if (!confirmed) {
    if (!fs::exists(folder + worldFileName(uint64_t(slot)), error)) return;
    SignalRegistry_t* registry = getSignalRegistry();
    auto* dialog = new OrvelWindow(screenSet.mainMenu());
    dialog->setDimensions(15.0f, 6.0f, 1.0f);
    dialog->centerHorizontally();
    dialog->centerVertically();
    dialog->setPersonalColor(0.5f, 0.5f, 0.5f, 1.0f);
    auto* question = new TextDisplay(dialog, "Delete World?");
    question->setFontSize(2.0f);
    question->setWidth(1.0f);
    question->makeProportional(ProportionalWidth);
    question->setHorizontalTextAlignment(Centered);
    question->setY(1.0f);
    auto* yes = new Button(dialog, "Yes");
    auto* no = new Button(dialog, "No");
    const float xs[2] = {0.333f, 0.6666f};
    Button* buttons[2] = {yes, no};
    for (int i = 0; i < 2; ++i) {
      buttons[i]->getTextDisplay()->setFontSize(1.5f);
      buttons[i]->orientFromPersonal(Center);
      buttons[i]->orientFromParent(BottomLeft);
      buttons[i]->setY(2.0f);
      buttons[i]->setX(xs[i]);
      buttons[i]->makeProportional(ProportionalX);
    }
    registry->connect(yes, "mouse pressed", this, &ArsTalpinis::deleteWorld, slot, true);
    registry->connect(yes, "mouse pressed", static_cast<Widget*>(dialog), &Widget::windowClose);
    registry->connect(no, "mouse pressed", static_cast<Widget*>(dialog), &Widget::windowClose);
    return;
  }
  // A save still writing these files finishes first.
  waitForSave();
  fs::remove(folder + thumbnailFileName(uint64_t(slot)), error);
  fs::remove(folder + worldFileName(uint64_t(slot)), error);
  fs::remove(folder + backupFileName(uint64_t(slot)), error);
  Widget* widget = slot >= 0 ? screenSet.slotWidget(uint64_t(slot)) : nullptr;
  if (widget != nullptr) {
    Texture* border = screenSet.borderTexture();
    Texture* old = widget->getTexture();
    widget->setTexture(border);
    widget->setPersonalColor(0.5f, 0.5f, 0.5f, 1.0f);
    if (old != nullptr && old != border) retireThumbnail(old);
  }
}

void ArsTalpinis::haltWorker() {
  if (worker != nullptr) worker->stopThread();
}

void ArsTalpinis::stopWorker() {
  if (worker == nullptr) return;
  haltWorker();
  delete worker;
  worker = nullptr;
}

void ArsTalpinis::freeWorldInPlay() { WorldSaveFile::freeWorldKeepingPhysics(); }

WorldFileRead ArsTalpinis::tryWorldFile(const std::string& path) {
  std::vector<unsigned char> bytes;
  const WorldFileRead read = readWorldFileAt(path, bytes);
  if (read != WorldFileRead::Loaded) return read;
  standardPrinter.newLine() << "Trying " + path;
  WorldSaveFile file;
  const bool loads = file.read(bytes.data(), bytes.size(), false);
  if (loads) {
    delete file.worker;
    WorldSaveFile::freeWorldKeepingPhysics();
  }
  // What the file put into the physics world goes with it.
  createPhysicsWorld();
  return loads ? WorldFileRead::Loaded : WorldFileRead::Damaged;
}

void ArsTalpinis::releaseWorld() {
  waitForSave();
  stopWorker();
  if (Widget* window = screenSet.configurationWidget()) {
    getSignalRegistry()->disconnect(window, "dying", this, &ArsTalpinis::configurationWidgetDied);
    screenSet.setConfigurationWidget(nullptr);
    window->windowClose();
  }
  if (Widget* notice = screenSet.noticeWindow()) {
    getSignalRegistry()->disconnect(notice, "dying", this, &ArsTalpinis::noticeClosed);
    screenSet.setNoticeWindow(nullptr);
    notice->windowClose();
  }
  // The inventory window and the hotbar must not keep the player's inventory past the player.
  if (InventoryWidget* inventoryWidget = screenSet.inventoryWidget()) inventoryWidget->setInventory(nullptr);
  hand.forgetWorld();
  wires.cancel();
  saveControl.setDamagedWorld(false);
  freeWorldInPlay();
  createPhysicsWorld();
}

void ArsTalpinis::returnToLoadScreen() {
  // The worker and its crew stop at their next check rather than go on generating beside the
  // save being waited for.
  if (worker != nullptr) worker->stopRequested = true;
  waitForSave();
  stopWorker();
  graphicsBridge.reset();
  createRenderer();
  releaseWorld();
  if (OptionsScreen* optionsScreen = screenSet.optionsScreen()) optionsScreen->loadSettings();
  screenSet.pauseWindow()->hide(false);
  paused = false;
  takeFocus();
  hide(false);
  screenSet.mainMenu()->show(false);
}

}  // namespace Quillmere

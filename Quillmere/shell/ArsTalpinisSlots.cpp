// The game widget's world slots: the main menu of nine slots, creating or loading the world of a
// slot, writing it on the save thread, deleting a slot and leaving a world for the menu.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "graphics/Texture.h"
#include "gui/Conflux_t.h"
#include "gui/GuiResources.h"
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
#include "widgets/TextLabel.h"
#include "render/GraphicsBridge.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

namespace Quillmere {

namespace {

bool glAvailable() { return conflux != nullptr && conflux->glReady; }

// As far from the physics frame's origin as its own steps let the player go before they move it.
constexpr double farFromFrameOrigin = 500.0;

}  // namespace

void ArsTalpinis::buildMainMenu() {
  SignalRegistry_t* registry = getSignalRegistry();
  mainMenu = new Widget(nullptr);
  mainMenu->setDimensions(0.99f, 0.99f, 1.0f);
  mainMenu->setPosition(0.01f, 0.01f, 0.0f);
  mainMenu->makeProportional(ProportionalAll);
  mainMenu->setTexture(findWidgetTexture("stone2"));
  mainMenu->addDrawingFlag(RepeatingTexture);

  auto* quitButton = new Button(mainMenu, "Quit");
  quitButton->getTextDisplay()->setFontSize(2.0f);
  quitButton->keepCenteredHorizontally();
  quitButton->orientFromParent(BottomLeft);
  quitButton->setY(2.0f);
  registry->connect(quitButton, "mouse pressed", this, &ArsTalpinis::quit);

  const std::string folder = saveFolder();
  checkFolder(folder, "save");
  for (int n = 0; n < slotCount; ++n) {
    Texture* picture = borderTexture;
    Vertex<4, float> tint(0.5f, 0.5f, 0.5f, 1.0f);
    const std::string thumbnail = folder + thumbnailFileName(uint64_t(n));
    if (std::ifstream(thumbnail, std::ios::binary)) {
      picture = new Texture(thumbnail);
      picture->load(nullptr, glAvailable());
      tint = Vertex<4, float>(1.0f, 1.0f, 1.0f, 1.0f);
    }
    const int column = n % 3, row = n / 3;
    const float x = float(double(float(column) * 0.5f) * 0.6666667 + 0.166667);
    const float y = float(double(float(row) * 0.5f) * 0.6 + 0.15);
    const float aspect = picture != nullptr && picture->height > 0
                             ? float(picture->width) / float(picture->height)
                             : 256.0f / 192.0f;
    auto* slot = new Widget(mainMenu);
    slot->setDimensions(aspect * 8.0f, 8.0f, 1.0f);
    slot->setX(x);
    slot->setY(y + 0.02f);
    slot->makeProportional(ProportionalPosition);
    slot->orientFromPersonal(Center);
    slot->setTexture(picture);
    slot->setPersonalColor(tint);

    auto* label = new TextLabel(slot, "World " + std::to_string(n), Above, Centered);
    label->setFontSize(2.0f);

    auto* deleteButton = new Button(slot, "Delete World");
    deleteButton->addDrawingFlag(ParentClippingIndependent);
    deleteButton->orientFromParent(BottomLeft);
    deleteButton->keepCenteredHorizontally();
    deleteButton->setY(-0.5f);

    registry->connect(deleteButton, "mouse pressed", this, &ArsTalpinis::deleteWorld, int32_t(n), false);
    registry->connect(slot, "mouse pressed", this, &ArsTalpinis::loadWorld, uint64_t(n));
    slotWidgets[n] = slot;
  }
}

void ArsTalpinis::loadWorld(uint64_t slot) {
  if (currentWorld != nullptr) return;
  // A save of the previous world may still be writing this slot's files.
  waitForSave();
  const std::string folder = saveFolder();

  std::vector<unsigned char> bytes;
  WorldFileRead read = readWorldFile(folder, slot, bytes);
  WorldSaveFile file;
  if (read == WorldFileRead::Loaded && !file.read(bytes.data(), bytes.size())) read = WorldFileRead::Damaged;
  bytes = std::vector<unsigned char>();

  if (read == WorldFileRead::Damaged) {
    // Nothing of the damaged file stays: the slot keeps its file and the player the menu.
    std::string text = "World " + std::to_string(slot) + " could not be loaded: its file " + worldFileName(slot) +
                       " is damaged.\nIt was left as it is.";
    std::error_code error;
    if (std::filesystem::exists(folder + backupFileName(slot), error))
      text += " The save before it is kept as " + backupFileName(slot) + ".";
    showNotice(mainMenu, text);
    return;
  }
  currentSlot = slot;
  damagedWorld = false;
  lastSaveSucceeded = false;
  quitWithoutSaving = false;
  if (read == WorldFileRead::Loaded) {
    referenceBlock = file.referenceBlock;
    referenceDecimal = file.referenceDecimal;
    worker = file.worker;
    standardPrinter.newLine() << "Bytes Read: " << file.bytesRead;
    newWorld = false;
    physicsDelay = 60;
    damagedWorld = file.hasDamagedParts();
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
  if (newWorld) bufferingWindow->show(false);
  pauseWindow->hide(false);
  pauseWindow->showSaveFailure(false);
  mainMenu->hide(false);
  if (damagedWorld) {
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
  saving = true;
  size_t written = 0;
  const bool replaced = writeWorldFile(
      saveFolder(), currentSlot,
      [&](Orvel::stream& stream) {
        WorldSaveFile::write(stream, referenceBlock, referenceDecimal, currentWorld, worker);
      },
      written, damagedWorld ? BackupPolicy::KeepExisting : BackupPolicy::Rotate);
  saving = false;
  worker->savingInProgress = false;
  standardPrinter.newLine() << "Bytes Written: " << written;
  // The slot's picture follows the world it shows onto the disk, made here, off the game's frames.
  if (replaced && pendingThumbnail != nullptr && !thumbnailFrame.empty()) {
    composeThumbnail();
    writeThumbnail(pendingThumbnail);
  }
  thumbnailFrame.clear();
  saveSucceeded = replaced;
  saveFinished = true;
}

void ArsTalpinis::deleteWorld(int32_t slot, bool confirmed) {
  namespace fs = std::filesystem;
  const std::string folder = saveFolder();
  std::error_code error;
  if (!confirmed) {
    if (!fs::exists(folder + worldFileName(uint64_t(slot)), error)) return;
    SignalRegistry_t* registry = getSignalRegistry();
    auto* dialog = new OrvelWindow(mainMenu);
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
  if (slot >= 0 && slot < slotCount && slotWidgets[slot] != nullptr) {
    Widget* widget = slotWidgets[slot];
    Texture* old = widget->getTexture();
    widget->setTexture(borderTexture);
    widget->setPersonalColor(0.5f, 0.5f, 0.5f, 1.0f);
    if (old != nullptr && old != borderTexture) retireThumbnail(old);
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

void ArsTalpinis::releaseWorld() {
  waitForSave();
  stopWorker();
  if (configurationWidget != nullptr) {
    Widget* window = configurationWidget;
    getSignalRegistry()->disconnect(window, "dying", this, &ArsTalpinis::configurationWidgetDied);
    configurationWidget = nullptr;
    window->windowClose();
  }
  if (noticeWindow != nullptr) {
    Widget* notice = noticeWindow;
    getSignalRegistry()->disconnect(notice, "dying", this, &ArsTalpinis::noticeClosed);
    noticeWindow = nullptr;
    notice->windowClose();
  }
  // The inventory window and the hotbar must not keep the player's inventory past the player.
  if (inventoryWidget != nullptr) inventoryWidget->setInventory(nullptr);
  hoveredBlock = Vertex<3, int64_t>();
  hoveredMechanism = 0;
  hoveredConstruction = 0;
  wiresMechanism = 0;
  wiresCountdown = 0;
  wireTarget = 0;
  digging = false;
  digProgress = 0.0f;
  digTarget = PickResult();
  interactionPick = PickResult();
  interactionHit = false;
  damagedWorld = false;
  WorldSaveFile::freeWorld();
}

void ArsTalpinis::returnToLoadScreen() {
  // The worker and its crew stop at their next check rather than go on generating beside the
  // save being waited for.
  if (worker != nullptr) worker->stopRequested = true;
  waitForSave();
  stopWorker();
  delete graphicsBridge;
  graphicsBridge = nullptr;
  createRenderer();
  releaseWorld();
  if (optionsScreen != nullptr) optionsScreen->loadSettings();
  pauseWindow->hide(false);
  paused = false;
  takeFocus();
  hide(false);
  mainMenu->show(false);
}

}  // namespace Quillmere

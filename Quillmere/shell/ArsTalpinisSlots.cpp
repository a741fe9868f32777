// The game widget's world slots: the main menu of nine slots, creating or loading the world of a
// slot, writing it on the save thread, deleting a slot and leaving a world for the menu.
#include <filesystem>
#include <fstream>
#include <mutex>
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

}  // namespace

void ArsTalpinis::buildMainMenu() {
  SignalRegistry_t* registry = getSignalRegistry();
  mainMenu = new Widget(nullptr);
  mainMenu->setDimensions(0.99f, 0.99f, 1.0f);
  mainMenu->setPosition(0.01f, 0.01f, 0.0f);
  mainMenu->makeProportional(63);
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
    slot->makeProportional(7);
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
  currentSlot = slot;
  const std::string folder = saveFolder();

  Vertex<3, int64_t> block;
  Vertex<3, double> decimal;
  OperariusTalpinis* loadedWorker = nullptr;
  size_t bytesRead = 0;
  const WorldFileRead read = readWorldFile(
      folder, slot,
      [&](Orvel::stream& stream) {
        stream.read(block.data(), sizeof(int64_t) * 3);
        stream.read(decimal.data(), sizeof(double) * 3);
        if (stream.failed()) return;
        for (int i = 0; i < 3; ++i) machinaPhysici->origin[i] = float(double(block[i]) + decimal[i]);
        World* world = new World();
        world->unserializeData(stream);
        if (stream.failed()) return;
        loadedWorker = new OperariusTalpinis(world->seed);
        loadedWorker->unserializeData(stream);
      },
      bytesRead);

  if (read == WorldFileRead::Damaged) {
    // Nothing of the damaged file stays: the slot keeps its file and the player the menu.
    delete loadedWorker;
    delete currentWorld;
    currentWorld = nullptr;
    createPhysicsWorld();
    return;
  }
  if (read == WorldFileRead::Loaded) {
    referenceBlock = block;
    referenceDecimal = decimal;
    worker = loadedWorker;
    standardPrinter.newLine() << "Bytes Read: " << bytesRead;
    newWorld = false;
    physicsDelay = 60;
  } else {
    new World(0, 0, 0);
    auto* player = new Character();
    referenceBlock = Vertex<3, int64_t>();
    referenceDecimal = Vertex<3, double>();
    player->position = Vertex<3, float>(spawnPoint[0], spawnPoint[1], spawnPoint[2] + 256.0f);
    playerIndex = currentWorld->addCharacter(player);
    player->inventory = Inventory();
    giveAllItems();
    newWorld = true;
    readinessTicks = 0;
    worker = new OperariusTalpinis(currentWorld->seed);
  }

  Character* player = getPlayer();
  inventoryWidget->setInventory(player != nullptr ? &player->inventory : nullptr);
  if (!inventoryLaidOut && player != nullptr) {
    inventoryWidget->layout();
    inventoryLaidOut = true;
  }
  layoutHotbar();

  worker->world = currentWorld;
  worker->streamingRadius = loadRadius;
  tellWorkerAboutPlayer(getPlayerPosition());
  for (Chunk* chunk : currentWorld->chunks)
    if (chunk != nullptr) worker->loadedChunkSet.insert(chunk->key);
  worker->stopRequested = false;
  worker->thread = std::thread(&OperariusTalpinis::run, worker);

  show(false);
  if (windowingSystem != nullptr) windowingSystem->giveFocusTo(this);
  if (newWorld) bufferingWindow->show(false);
  pauseWindow->hide(false);
  mainMenu->hide(false);
}

void ArsTalpinis::saveWorld() {
  worker->savingInProgress = true;
  saving = true;
  size_t written = 0;
  writeWorldFile(
      saveFolder(), currentSlot,
      [&](Orvel::stream& stream) {
        stream.write(referenceBlock.data(), sizeof(int64_t) * 3);
        stream.write(referenceDecimal.data(), sizeof(double) * 3);
        standardPrinter.newLine() << "Beginning world storage";
        {
          std::lock_guard<std::recursive_mutex> lock(currentWorld->lock);
          standardPrinter.newLine() << "\tLock acquired";
          currentWorld->serializeData(stream);
          standardPrinter.newLine() << "\tCompression finished, unlocking";
        }
        standardPrinter.newLine() << "World save complete";
        standardPrinter.newLine() << "Beginning Operarius saving";
        worker->serializeData(stream);
        standardPrinter.newLine() << "Operarius finished, closing file";
      },
      written);
  saving = false;
  worker->savingInProgress = false;
  standardPrinter.newLine() << "Bytes Written: " << written;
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
    question->makeProportional(8);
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
      buttons[i]->makeProportional(1);
    }
    registry->connect(yes, "mouse pressed", this, &ArsTalpinis::deleteWorld, slot, true);
    registry->connect(yes, "mouse pressed", static_cast<Widget*>(dialog), &Widget::windowClose);
    registry->connect(no, "mouse pressed", static_cast<Widget*>(dialog), &Widget::windowClose);
    return;
  }
  fs::remove(folder + thumbnailFileName(uint64_t(slot)), error);
  fs::remove(folder + worldFileName(uint64_t(slot)), error);
  if (slot >= 0 && slot < slotCount && slotWidgets[slot] != nullptr) {
    Widget* widget = slotWidgets[slot];
    Texture* old = widget->getTexture();
    widget->setTexture(borderTexture);
    widget->setPersonalColor(0.5f, 0.5f, 0.5f, 1.0f);
    if (old != nullptr && old != borderTexture) old->resize(1, 1);
  }
}

void ArsTalpinis::stopWorker() {
  if (worker == nullptr) return;
  worker->stopRequested = true;
  if (worker->thread.joinable()) worker->thread.join();
  delete worker;
  worker = nullptr;
}

// The World keeps its mechanisms by pointer only: unwire and delete each before the World
// goes, so that no wire, body or home beacon outlives the mechanism it names.
void ArsTalpinis::releaseMechanisms() {
  if (currentWorld == nullptr) return;
  std::vector<Mechanism*> all;
  for (auto& entry : currentWorld->mechanisms)
    if (entry.second != nullptr) all.push_back(entry.second);
  for (Mechanism* m : all) m->disconnectAll();
  // Each destructor takes its mechanism out of the World and out of the physics world.
  for (Mechanism* m : all) delete m;
}

void ArsTalpinis::returnToLoadScreen() {
  waitForSave();
  saveThread.reset();
  stopWorker();
  delete graphicsBridge;
  graphicsBridge = nullptr;
  createRenderer();
  hoveredBlock = Vertex<3, int64_t>();
  hoveredMechanism = 0;
  wiresCountdown = 0;
  releaseMechanisms();
  delete currentWorld;
  currentWorld = nullptr;
  createPhysicsWorld();
  if (optionsScreen != nullptr) optionsScreen->loadSettings();
  pauseWindow->hide(false);
  paused = false;
  takeFocus();
  hide(false);
  mainMenu->show(false);
}

}  // namespace Quillmere

#include "shell/ArsTalpinis.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "graphics/OrvelShaderProgram.h"
#include "graphics/Texture.h"
#include "graphics/TextureBlock.h"
#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"
#include "gui/Platform.h"
#include "gui/WindowingSystem_t.h"
#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismFactory.h"
#include "physics/Character.h"
#include "physics/MachinaPhysici.h"
#include "shell/GameLinks.h"
#include "shell/HotbarLayout.h"
#include "shell/InstructionsScreen.h"
#include "shell/InventoryWidget.h"
#include "shell/ItemDisplayWidget.h"
#include "shell/OptionsScreen.h"
#include "shell/NoticeWindow.h"
#include "shell/PauseWindow.h"
#include "shell/SaveThread.h"
#include "shell/ToolTextures.h"
#include "shell/WorldFiles.h"
#include "shell/WorldSaveFile.h"
#include "widgets/Button.h"
#include "widgets/OrvelWindow.h"
#include "widgets/TextDisplay.h"
#include "widgets/TextLabel.h"
#include "world/BlockTypes.h"
#include "render/GraphicsBridge.h"
#include "world/OperariusTalpinis.h"
#include "world/World.h"

namespace Quillmere {

ArsTalpinis* theGame = nullptr;
float digThreshold = 40.0f;

namespace {

const char* const apologyText =
    "Sorry about this, but it looks like you don't have support for shaders on your graphics card. At some "
    "point "
    "in the future we may put together a shaderless version of this game, but until then, you'll have to "
    "find a "
    "computer with a card that can handle it. Sorry for the inconvenience.";

bool glAvailable() { return conflux != nullptr && conflux->glReady; }

}  // namespace

ArsTalpinis::ArsTalpinis() : OpenGLWidget(nullptr) {
  if (conflux != nullptr && conflux->noShaders) {
    auto* apology = new OrvelWindow(nullptr);
    apology->setDimensions(-1.0f, -1.0f, 1.0f);
    apology->setPosition(0.5f, 0.5f, 0.0f);
    auto* text = new TextDisplay(apology, "");
    text->addTextStyle(MultiLine);
    text->setHorizontalTextAlignment(Centered);
    text->setVerticalTextAlignment(Centered);
    text->setDimensions(-4.0f, -4.0f, 1.0f);
    text->setPosition(2.0f, 2.0f, 0.0f);
    text->setFontSize(1.5f);
    text->setText(apologyText);
    text->centerHorizontally();
    die();
    return;
  }
  theGame = this;
  GameLinks::install();
  if (conflux != nullptr) conflux->quitGuard = [this] { return quitRequested(); };
  createRenderer();
  createPhysicsWorld();

  const std::string gameResources = resourceRoot() + "../Quillmere/Resources/";
  blockBackgroundTexture = new Texture(gameResources + "blockBackground.png");
  borderTexture = new Texture(gameResources + "simpleBorder.png");
  // The border's pixels tint thumbnails; only the block background is drawn as a texture.
  blockBackgroundTexture->load(nullptr, glAvailable());
  borderTexture->load(nullptr, false);

  if (glAvailable()) buildBlockTypes(resourceRoot());
  loadToolTextures();
  createMechanismPrototypes();

  nearPlane = 0.1f;
  farPlane = viewDistanceBlocks() * 1.2f;
  setPosition(0.0f, 0.0f, 0.0f);
  setDimensions(1.0f, 1.0f, 1.0f);
  makeProportional(8 | 16 | 32);
  setPersonalColor(0.7f, 0.7f, 1.0f, 1.0f);
  if (windowingSystem != nullptr) windowingSystem->giveFocusTo(this);
  buildScreens();
  getSignalRegistry()->connect(this, "dimensions changed", this, &ArsTalpinis::layoutHotbar);
}

ArsTalpinis::~ArsTalpinis() {
  // The program ends with the game widget (a quit key, the window's close button): the world in
  // play is saved first, and the threads must not outlive what they write into. The worker stops
  // before the save: what it has not finished is dropped rather than finished, and the save
  // has the machine to itself.
  haltWorker();
  saveBeforeQuitting();
  stopWorker();
  if (theGame == this && currentWorld != nullptr) WorldSaveFile::freeWorld(false);
  delete pendingThumbnail;
  pendingThumbnail = nullptr;
  if (theGame == this) {
    theGame = nullptr;
    GameLinks::remove();
    if (conflux != nullptr) conflux->quitGuard = nullptr;
  }
}

float ArsTalpinis::viewDistanceBlocks() const {
  if (graphicsBridge != nullptr) return graphicsBridge->viewDistanceBlocks();
  return (float(chunkDrawRadius) + 0.01f) * 16.0f;
}

void ArsTalpinis::createRenderer() {
  // The renderer loads shaders at once; without a context (tests of the shell's logic) the game
  // runs without one and draws nothing.
  if (!glAvailable()) return;
  graphicsBridge = new GraphicsBridge();
  graphicsBridge->playerIndex = 0;
}

void ArsTalpinis::createPhysicsWorld() {
  delete machinaPhysici;
  new MachinaPhysici();
}

void ArsTalpinis::buildScreens() {
  hide(false);
  buildMainMenu();
  pauseWindow = new PauseWindow(this);
  getSignalRegistry()->connect(pauseWindow->returnToGameButton, "mouse pressed", this,
                               &ArsTalpinis::resumeGame);
  getSignalRegistry()->connect(pauseWindow->returnToLoadScreenButton, "mouse pressed", this,
                               &ArsTalpinis::returnToLoadScreen);
  getSignalRegistry()->connect(pauseWindow->optionsButton, "mouse pressed", this, &ArsTalpinis::openOptions);

  bufferingWindow = new OrvelWindow(this);
  bufferingWindow->setDimensions(getHeight() - 4.0f, getHeight() - 4.0f, 1.0f);
  bufferingWindow->centerHorizontally();
  bufferingWindow->centerVertically();
  bufferingWindow->setDrawPriority(20);
  bufferingWindow->setPersonalColor(0.5f, 0.5f, 0.5f, 1.0f);
  auto* bufferingLabel = new TextLabel(bufferingWindow, "Buffering", Above, Centered);
  bufferingLabel->setFontSize(1.5f);
  for (int i = 0; i < bufferingGridSize; ++i)
    for (int j = 0; j < bufferingGridSize; ++j) {
      if ((10 - j) * (10 - j) + (10 - i) * (10 - i) > 100) continue;
      auto* cell = new OrvelWindow(bufferingWindow);
      cell->setPersonalColor(0.0f, 0.0f, 0.0f, 1.0f);
      cell->setDimensions(0.03857143f, 0.03857143f, 1.0f);
      cell->makeProportional(63);
      cell->setPosition(0.05f + i * 0.04285714f, 0.05f + j * 0.04285714f, 0.0f);
      bufferingCells[i][j] = cell;
    }
  bufferingWindow->showing = false;

  optionsScreen = new OptionsScreen(this);
  optionsScreen->hide(false);
  getSignalRegistry()->connect(optionsScreen->returnButton, "mouse pressed", this,
                               &ArsTalpinis::closeOptions);

  statusLabel = new TextDisplay(this, "");
  statusLabel->orientFromParent(Center);
  // Sized to its text (updateWireLabel), centred on its own middle: a widget of no size has
  // its text clipped away by the compositor.
  statusLabel->orientFromPersonal(Center);
  statusLabel->translate(0.0f, -2.0f, 0.0f);
  statusLabel->setHorizontalTextAlignment(Centered);
  statusLabel->setFontSize(1.5f);
  statusLabel->setFontColor(0.5f, 0.5f, 0.5f, 1.0f);

  createInventoryWidget();
  instructionsScreen = new InstructionsScreen(this, true);
  instructionsScreen->hide(false);

  placingForwardsLabel = new TextDisplay(this, "Placing Forwards");
  placingForwardsLabel->setFontSize(2.0f);
  placingForwardsLabel->setPosition(0.5f, 0.5f, 0.0f);
  placingForwardsLabel->hide(false);

  selectFirstGridSlot(0);
  selectSecondGridSlot(0);
}

void ArsTalpinis::createInventoryWidget() {
  inventoryWidget = new InventoryWidget(this, nullptr, blockBackgroundTexture);
  inventoryWidget->showing = false;
}

bool ArsTalpinis::isAnyWindowOpen() const {
  auto shown = [](const Widget* w) { return w != nullptr && w->showing; };
  // A notice left on the load screen went away with it when a world was started.
  return shown(mainMenu) || paused || shown(inventoryWidget) || shown(bufferingWindow) ||
         shown(optionsScreen) || shown(instructionsScreen) || configurationWidget != nullptr ||
         (noticeWindow != nullptr && noticeWindow->isVisible());
}

void ArsTalpinis::update(float dt) {
  OpenGLWidget::update(dt);
  farPlane = viewDistanceBlocks() * 1.2f;
  ++frames;
  checkSaveFinished();
  checkNewWorldReady();
  if (hotbarRefreshPending) {
    selectFirstGridSlot(firstGridSelection);
    markSecondGrid(secondGridSelection);
    hotbarRefreshPending = false;
  }
  updateCursorCapture();
  --wiresCountdown;
  if (currentWorld == nullptr) return;
  const float dtSeconds = dt * (1.0f / 60.0f);
  if (!paused) evaluateMechanisms(dtSeconds);
  stepPhysics(dtSeconds);
  if (frames % 3 == 0) pullChunksFromWorker();
  // While a save runs, the renderer (which marks and meshes chunks) touches the World only when
  // the save is not holding it: the save reads those chunks and mechanisms.
  std::unique_lock<std::recursive_mutex> worldLock(currentWorld->lock, std::defer_lock);
  const bool worldFree = saveThread == nullptr || worldLock.try_lock();
  if (graphicsBridge != nullptr && worldFree) {
    graphicsBridge->update(dtSeconds);
    graphicsBridge->updateMechanismGraphics();
  }
  if (worldLock.owns_lock()) worldLock.unlock();
  if (frames % 3 == 1) pushChunksToWorker();
  // Digging edits the World; paused, nothing does, so what a save wrote stays what was played.
  if (!paused) updateInteraction(dtSeconds);
  updateWireLabel();
}

void ArsTalpinis::checkSaveFinished() {
  // The flag is the thread's last step, so the join is immediate.
  if (saveFinished && saveThread) waitForSave();
  ++savePulse;
  if (pauseWindow != nullptr && pauseWindow->savingText->showing)
    pauseWindow->savingText->setPersonalAlpha(savingTextAlpha(savePulse));
}

float ArsTalpinis::savingTextAlpha(int32_t pulse) {
  return 0.6f + 0.4f * std::cos(float(pulse % 100) * 0.01f * 2.0f * float(M_PI));
}

void ArsTalpinis::updateCursorCapture() {
  if (conflux == nullptr) return;
  float x = 0.0f, y = 0.0f;
  getMouseLocation(x, y);
  const bool inside = x >= 0.0f && x < conflux->windowWidth && y >= 0.0f && y <= conflux->windowHeight;
  if (inside && !isAnyWindowOpen()) {
    if (cursorVisible) {
      hideCursor();
      captureMouse();
      cursorVisible = false;
    }
    return;
  }
  if (!cursorVisible) {
    showCursor();
    releaseMouse();
    cursorVisible = true;
  }
  if (inside && inventoryWidget != nullptr) inventoryWidget->centerHorizontally();
}

void ArsTalpinis::stepPhysics(float dtSeconds) {
  const Vertex<3, double> p = getPlayerPosition();
  const double now = getSeconds();
  const double elapsed = lastPhysicsCall < 0.0 ? 0.0 : now - lastPhysicsCall;
  lastPhysicsCall = now;
  // The player's reach holds his own chunk.
  const bool chunkLoaded = playerReachLoaded(p, dtSeconds);
  const bool menusHidden = (mainMenu == nullptr || !mainMenu->showing) &&
                           (bufferingWindow == nullptr || !bufferingWindow->showing);
  if (chunkLoaded && !paused && menusHidden && elapsed < 0.32) {
    const int32_t before = physicsDelay;
    --physicsDelay;
    if (before <= 0) {
      ++physicsSteps;
      if (machinaPhysici != nullptr) machinaPhysici->update(dtSeconds);
    }
  }
  tellWorkerAboutPlayer(p);
}

bool ArsTalpinis::playerReachLoaded(const Vertex<3, double>& p, float dtSeconds) const {
  // Only blocks of chunks in the World get bodies. A player who steps, or falls for a whole slow
  // frame, into a chunk that is still with the worker meets no ground there; when the chunk comes
  // he stands inside it and cannot walk. So the physics waits until all he can reach is in.
  Character* player = getPlayer();
  if (currentWorld == nullptr || player == nullptr) return false;
  const Vertex<3, float>& v = player->velocity;
  const double speed = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
  // The step may run one fixed sub-step beyond dtSeconds, gravity adds up to ten units a second
  // meanwhile, the capsule reaches half its size from its centre, and one more block is the
  // ground it may touch.
  const double t = double(dtSeconds) + 1.0 / 60;
  const double travel = (std::min(speed, 40.0) + 10.0 * t) * t;
  const double reach[3] = {travel + 0.5 * player->size[0] + 1.0, travel + 0.5 * player->size[1] + 1.0,
                           travel + 0.5 * player->size[2] + 1.0};
  const int shifts[3] = {4, 4, 5};
  int64_t low[3], high[3];
  for (int i = 0; i < 3; ++i) {
    low[i] = int64_t(std::floor(p[i] - reach[i])) >> shifts[i];
    high[i] = int64_t(std::floor(p[i] + reach[i])) >> shifts[i];
  }
  for (int64_t x = low[0]; x <= high[0]; ++x)
    for (int64_t y = low[1]; y <= high[1]; ++y)
      for (int64_t z = low[2]; z <= high[2]; ++z)
        if (!currentWorld->hasChunk(x, y, z)) return false;
  return true;
}

Vertex<3, float> ArsTalpinis::getReferencePoint() const {
  Vertex<3, float> r;
  for (int i = 0; i < 3; ++i) r[i] = float(referenceBlock[i]) + float(referenceDecimal[i]);
  return r;
}

Vertex<3, double> ArsTalpinis::exactReferencePoint() const {
  Vertex<3, double> r;
  for (int i = 0; i < 3; ++i) r[i] = double(referenceBlock[i]) + referenceDecimal[i];
  return r;
}

Vertex<3, double> ArsTalpinis::getPlayerPosition() const {
  const Vertex<3, float> local = playerLocalPosition();
  Vertex<3, double> p;
  for (int i = 0; i < 3; ++i) p[i] = double(referenceBlock[i]) + referenceDecimal[i] + double(local[i]);
  return p;
}

void ArsTalpinis::adjustReferencePoint(const Vertex<3, double>& shift) {
  for (int i = 0; i < 3; ++i) {
    referenceDecimal[i] += shift[i];
    const double whole = std::floor(referenceDecimal[i]);
    referenceBlock[i] += int64_t(whole);
    referenceDecimal[i] -= whole;
  }
  silentPrinter.newLine() << "Reference Block: " << referenceBlock
                          << " Reference Decimal: " << referenceDecimal;
}

Vertex<3, float> ArsTalpinis::playerLocalPosition() const {
  Character* player = getPlayer();
  return player != nullptr ? player->position : Vertex<3, float>();
}

Character* ArsTalpinis::getPlayer() const {
  if (currentWorld == nullptr || playerIndex < 0 || size_t(playerIndex) >= currentWorld->characters.size())
    return nullptr;
  return currentWorld->getCharacter(size_t(playerIndex));
}

void ArsTalpinis::tellWorkerAboutPlayer(const Vertex<3, double>& p) {
  Character* player = getPlayer();
  if (worker == nullptr || player == nullptr) return;
  const float position[3] = {float(p[0]), float(p[1]), float(p[2])};
  const Vertex<3, float> facing = player->getFacing();
  worker->setPlayer(position, player->velocity.data());
  worker->setPlayerFacing(facing.data());
  if (machinaPhysici != nullptr) {
    std::vector<OccupiedBoxes::Box> boxes;
    machinaPhysici->listOccupiedBoxes(boxes);
    worker->occupiedBoxes.publish(std::move(boxes));
  }
}

void ArsTalpinis::playerSelectedItemChanged() {
  if (Character* player = getPlayer()) player->selectedItemChanged();
}

Widget* ArsTalpinis::hotbarDisplay(int grid, int64_t index) const {
  if (inventoryWidget == nullptr || inventoryWidget->inventory == nullptr || index < 0 || index >= 10)
    return nullptr;
  return grid == 0 ? inventoryWidget->firstGridDisplays[index] : inventoryWidget->secondGridDisplays[index];
}

static void setSelected(Widget* display, bool selected) {
  if (display != nullptr) static_cast<ItemDisplayWidget*>(display)->selected = selected;
}

void ArsTalpinis::selectFirstGridSlot(int64_t index) {
  setSelected(hotbarDisplay(0, firstGridSelection), false);
  firstGridSelection = index;
  setSelected(hotbarDisplay(0, index), true);
  layoutHotbar();
}

void ArsTalpinis::markSecondGrid(int64_t index) {
  setSelected(hotbarDisplay(1, secondGridSelection), false);
  secondGridSelection = index;
  setSelected(hotbarDisplay(1, index), true);
  layoutHotbar();
}

void ArsTalpinis::selectSecondGridSlot(int64_t index) {
  const int64_t old = secondGridSelection;
  markSecondGrid(index);
  if (index != old) {
    playerSelectedItemChanged();
  }
}

void ArsTalpinis::layoutHotbar() {
  if (inventoryWidget == nullptr || inventoryWidget->inventory == nullptr) return;
  const HotbarLayout first = HotbarLayout::along(getWidth(), firstGridSelection);
  const HotbarLayout second = HotbarLayout::along(getHeight(), secondGridSelection);
  for (int i = 0; i < HotbarLayout::slots; ++i) {
    if (Widget* d = hotbarDisplay(0, i)) {
      d->setDimensions(first.size[i], first.size[i], 1.0f);
      d->setPosition(first.offset[i], 0.0f, 0.0f);
    }
    if (Widget* d = hotbarDisplay(1, i)) {
      d->setDimensions(second.size[i], second.size[i], 1.0f);
      d->setPosition(0.0f, second.offset[i], 0.0f);
    }
  }
}

void ArsTalpinis::setConfigurationWidget(Widget* widget) {
  if (configurationWidget != nullptr) {
    errorPrinter.newLine() << "configuration Widget already exists...that shouldn't happen";
    Widget* old = configurationWidget;
    getSignalRegistry()->disconnect(old, "dying", this, &ArsTalpinis::configurationWidgetDied);
    old->windowClose();
  }
  configurationWidget = widget;
  if (widget != nullptr)
    getSignalRegistry()->connect(widget, "dying", this, &ArsTalpinis::configurationWidgetDied);
}

void ArsTalpinis::configurationWidgetDied() {
  configurationWidget = nullptr;
  takeFocus();
}

void ArsTalpinis::customDraw() {
  if (currentWorld == nullptr || graphicsBridge == nullptr) return;
  // While a save copies the World under its lock, the game stands still and the save only reads:
  // the frame shows the meshes already on the GPU and marks no chunk as drawn.
  std::unique_lock<std::recursive_mutex> worldLock(currentWorld->lock, std::defer_lock);
  const bool worldHeldBySave = saveThread != nullptr && !worldLock.try_lock();
  beginGLDrawing(false);
  OrvelShaderProgram::unbind();
  Texture::unbind();
  graphicsBridge->drawWorld(worldHeldBySave);
  drawWireInProgress();
  drawTargetOutline();
  drawHoveredWires();
  graphicsBridge->drawCrosshair(0.02f);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_FOG);
  endGLDrawing();
  if (conflux != nullptr) conflux->applyShader();
  if (compositor != nullptr) {
    if (TextureBlock* first = compositor->getWidgetTextureBlock()) first->bindToUnit0();
    if (TextureBlock* second = compositor->getExtraTextureBlock()) second->bindToUnit1();
  }
}

void ArsTalpinis::drawWireInProgress() {
  Mechanism* target = currentWorld->getMechanism(wireTarget);
  Character* player = getPlayer();
  if (wireTarget == 0 || target == nullptr || player == nullptr) return;
  Texture::unbind();
  glLineWidth(4.0f);
  const Vertex<3, float> from = target->getPhysicsPosition();
  const Vertex<3, float> facing = player->getFacing();
  glBegin(GL_LINES);
  glColor4f(0.3f, 0.3f, 0.3f, 0.9f);
  glNormal3f(0.0f, 0.0f, 1.0f);
  glVertex3f(from[0], from[1], from[2]);
  glVertex3f(player->position[0] + facing[0], player->position[1] + facing[1],
             player->position[2] + facing[2] + player->size[2] / 3.0f);
  glEnd();
}

void ArsTalpinis::drawTargetOutline() {
  const float fraction = digProgress / digThreshold;
  if (hoveredBlock != Vertex<3, int64_t>()) {
    graphicsBridge->drawBlockOutline(hoveredBlock[0], hoveredBlock[1], hoveredBlock[2], digging, fraction);
  } else if (hoveredMechanism != 0) {
    if (Mechanism* m = currentWorld->getMechanism(hoveredMechanism)) graphicsBridge->drawMechanismOutline(m);
  } else if (hoveredConstruction != 0) {
    graphicsBridge->drawBlockOutline(hoveredConstruction, hoveredItem, digging, fraction);
  }
}

void ArsTalpinis::drawHoveredWires() {
  Character* player = getPlayer();
  if (wiresMechanism == 0 || player == nullptr) return;
  if (wiresMechanism != hoveredMechanism && wiresCountdown <= 0) return;
  if (player->getSelectedItemId() != 0) return;
  if (Mechanism* m = currentWorld->getMechanism(wiresMechanism)) graphicsBridge->drawMechanismWires(m);
}

void ArsTalpinis::evaluateMechanisms(float dtSeconds) {
  if (currentWorld) Mechanism::evaluateWorld(*currentWorld, dtSeconds);
}

void ArsTalpinis::resumeGame() {
  waitForSave();
  // What is played from here on is not given up by the last close request.
  quitWithoutSaving = false;
  pauseWindow->hide(false);
  paused = false;
  takeFocus();
}

void ArsTalpinis::openOptions() {
  waitForSave();
  pauseWindow->hide(false);
  optionsScreen->show(false);
}

void ArsTalpinis::closeOptions() {
  pauseWindow->show(false);
  optionsScreen->hide(false);
}

void ArsTalpinis::quit() {
  if (conflux != nullptr) conflux->shutdown();
  std::exit(0);
}

bool ArsTalpinis::startSave() {
  if (saveThread != nullptr || currentWorld == nullptr || worker == nullptr) return false;
  saveFinished = false;
  saveSucceeded = false;
  // Raised here rather than on the thread, so that no frame between the start and the thread's
  // first step sees the World free.
  saving = true;
  worker->savingInProgress = true;
  // The held torch's light belongs to the moment, not to the world: it is not saved.
  if (Character* player = getPlayer()) player->withdrawHeldTorchLight();
  saveThread = std::make_unique<std::thread>(SaveThread{this});
  return true;
}

void ArsTalpinis::waitForSave(bool showResult) {
  if (saveThread == nullptr) return;
  if (saveThread->joinable()) saveThread->join();
  saveThread.reset();
  finishSave(showResult);
}

void ArsTalpinis::finishSave(bool showResult) {
  saveFinished = false;
  lastSaveSucceeded = saveSucceeded;
  Texture* thumbnail = pendingThumbnail;
  pendingThumbnail = nullptr;
  if (showResult && pauseWindow != nullptr) {
    pauseWindow->savingText->hide(false);
    pauseWindow->showSaveFailure(!lastSaveSucceeded);
  }
  if (lastSaveSucceeded && thumbnail != nullptr && showResult) {
    // Made and written by the save thread; only its upload is left to this one.
    thumbnail->deleteTexture();
    thumbnail->upload();
    showThumbnail(thumbnail);
    return;
  }
  delete thumbnail;
}

void ArsTalpinis::saveBeforeQuitting() {
  // The windows may already be gone: the result is taken in without them.
  waitForSave(false);
  if (currentWorld == nullptr || worker == nullptr || quitSaveSettled) return;
  // Paused after a successful save, nothing has changed since.
  if (paused && lastSaveSucceeded) return;
  standardPrinter.newLine() << "Saving the world before quitting";
  if (Character* player = getPlayer()) player->withdrawHeldTorchLight();
  saveWorld();
  saveFinished = false;
  lastSaveSucceeded = saveSucceeded;
}

bool ArsTalpinis::quitRequested() {
  if (quitWithoutSaving) {
    quitSaveSettled = true;
    return true;
  }
  // The worker stops before the save, as it does when the game widget goes: what it has not
  // finished is dropped rather than finished, and the save has the machine to itself.
  haltWorker();
  saveBeforeQuitting();
  if (currentWorld == nullptr || lastSaveSucceeded) {
    quitSaveSettled = true;
    return true;
  }
  // The game goes on: the world streams again around the player.
  if (worker != nullptr) worker->startThread();
  // Quitting now would lose the play since the last save without a word: the game stops where
  // it is and tells the player, who may free the disk and try again, or quit anyway.
  quitWithoutSaving = true;
  digging = false;
  paused = true;
  pauseWindow->savingText->hide(false);
  pauseWindow->show(false);
  pauseWindow->showSaveFailure(true);
  showNotice(this, "Saving failed: the slot keeps its previous save.\n"
                   "Close the window again to quit without saving.");
  return false;
}

void ArsTalpinis::showNotice(Widget* parent, const std::string& text) {
  if (noticeWindow != nullptr) {
    getSignalRegistry()->disconnect(noticeWindow, "dying", this, &ArsTalpinis::noticeClosed);
    noticeWindow->windowClose();
  }
  noticeWindow = new NoticeWindow(parent, text);
  getSignalRegistry()->connect(noticeWindow, "dying", this, &ArsTalpinis::noticeClosed);
}

void ArsTalpinis::noticeClosed() {
  noticeWindow = nullptr;
  if (currentWorld != nullptr) takeFocus();
}

}  // namespace Quillmere

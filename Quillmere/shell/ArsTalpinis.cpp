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
#include "shell/InventoryWidget.h"
#include "shell/OptionsScreen.h"
#include "shell/NoticeWindow.h"
#include "shell/PauseWindow.h"
#include "shell/SaveThread.h"
#include "shell/ToolTextures.h"
#include "shell/WorldFiles.h"
#include "widgets/OrvelWindow.h"
#include "widgets/TextDisplay.h"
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

  screenSet.loadTextures(resourceRoot() + "../Quillmere/Resources/", glAvailable());

  if (glAvailable()) buildBlockTypes(resourceRoot());
  loadToolTextures();
  createMechanismPrototypes();

  nearPlane = 0.1f;
  farPlane = viewDistanceBlocks() * 1.2f;
  setPosition(0.0f, 0.0f, 0.0f);
  setDimensions(1.0f, 1.0f, 1.0f);
  makeProportional(ProportionalSize);
  setPersonalColor(0.7f, 0.7f, 1.0f, 1.0f);
  if (windowingSystem != nullptr) windowingSystem->giveFocusTo(this);
  buildScreens();
  getSignalRegistry()->connect(this, "dimensions changed", this, &ArsTalpinis::layoutHotbar);
}

ArsTalpinis::~ArsTalpinis() {
  // The threads must not outlive what they write into. Whatever was to be saved was saved on
  // the way out (quitRequested, quit); the windows may already be gone.
  waitForSave(false);
  stopWorker();
  graphicsBridge.reset();
  if (theGame == this && currentWorld != nullptr) freeWorldInPlay();
  releasePhysicsWorld();
  if (theGame == this) {
    theGame = nullptr;
    GameLinks::remove();
    if (conflux != nullptr) conflux->quitGuard = nullptr;
  }
}

float ArsTalpinis::viewDistanceBlocks() const {
  if (graphicsBridge) return graphicsBridge->viewDistanceBlocks();
  return (float(chunkDrawRadius) + 0.01f) * 16.0f;
}

void ArsTalpinis::createRenderer() {
  // The renderer loads shaders at once; without a context (tests of the shell's logic) the game
  // runs without one and draws nothing.
  if (!glAvailable()) return;
  graphicsBridge = std::make_unique<GraphicsBridge>();
  graphicsBridge->playerIndex = 0;
}

void ArsTalpinis::replaceRenderer(std::unique_ptr<GraphicsBridge> renderer) {
  graphicsBridge = std::move(renderer);
}

void ArsTalpinis::createPhysicsWorld() {
  releasePhysicsWorld();
  physicsWorld = std::make_unique<MachinaPhysici>();
  machinaPhysici = physicsWorld.get();
}

void ArsTalpinis::releasePhysicsWorld() {
  if (machinaPhysici == physicsWorld.get()) machinaPhysici = nullptr;
  physicsWorld.reset();
}

void ArsTalpinis::buildScreens() {
  hide(false);
  screenSet.build(*this);
  hotbar.attach(screenSet.inventoryWidget());
  selectFirstGridSlot(0);
  selectSecondGridSlot(0);
}

bool ArsTalpinis::isAnyWindowOpen() const { return screenSet.anyOpen(paused); }

void ArsTalpinis::update(float dt) {
  OpenGLWidget::update(dt);
  farPlane = viewDistanceBlocks() * 1.2f;
  ++frames;
  checkSaveFinished();
  checkNewWorldReady();
  if (hotbar.refreshRequested()) {
    selectFirstGridSlot(hotbar.firstSelection());
    markSecondGrid(hotbar.secondSelection());
    hotbar.refreshDone();
  }
  updateCursorCapture();
  hand.countDown();
  if (currentWorld == nullptr) return;
  const float dtSeconds = dt * (1.0f / 60.0f);
  if (!paused) evaluateMechanisms(dtSeconds);
  stepPhysics(dtSeconds);
  if (frames % 3 == 0) pullChunksFromWorker();
  // While a save runs, the renderer (which marks and meshes chunks) touches the World only when
  // the save is not holding it: the save reads those chunks and mechanisms.
  std::unique_lock<Orvel::RecursiveMutex> worldLock(currentWorld->lock, std::defer_lock);
  const bool worldFree = !saveControl.running() || worldLock.try_lock();
  if (graphicsBridge && worldFree) {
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
  if (saveControl.finished()) waitForSave();
  const float alpha = saveControl.nextPulseAlpha();
  PauseWindow* pauseWindow = screenSet.pauseWindow();
  if (pauseWindow != nullptr && pauseWindow->savingText->showing) pauseWindow->savingText->setPersonalAlpha(alpha);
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
  if (inside && screenSet.inventoryWidget() != nullptr) screenSet.inventoryWidget()->centerHorizontally();
}

void ArsTalpinis::stepPhysics(float dtSeconds) {
  const Vertex<3, double> p = getPlayerPosition();
  const double now = getSeconds();
  const double elapsed = lastPhysicsCall < 0.0 ? 0.0 : now - lastPhysicsCall;
  lastPhysicsCall = now;
  // The player's reach holds his own chunk.
  const bool chunkLoaded = playerReachLoaded(p, dtSeconds);
  if (chunkLoaded && !paused && screenSet.worldInView() && elapsed < 0.32) {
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
    machinaPhysici->listOccupiedBoxes(occupiedBoxBuffer);
    worker->occupiedBoxes.publishReusing(occupiedBoxBuffer);
  }
}

void ArsTalpinis::playerSelectedItemChanged() {
  if (Character* player = getPlayer()) player->selectedItemChanged();
}

void ArsTalpinis::selectFirstGridSlot(int64_t index) {
  hotbar.selectFirst(index);
  layoutHotbar();
}

void ArsTalpinis::markSecondGrid(int64_t index) {
  hotbar.selectSecond(index);
  layoutHotbar();
}

void ArsTalpinis::selectSecondGridSlot(int64_t index) {
  const int64_t old = hotbar.secondSelection();
  markSecondGrid(index);
  if (index != old) {
    playerSelectedItemChanged();
  }
}

void ArsTalpinis::layoutHotbar() { hotbar.layout(getWidth(), getHeight()); }

void ArsTalpinis::setConfigurationWidget(Widget* widget) {
  if (Widget* old = screenSet.configurationWidget()) {
    errorPrinter.newLine() << "configuration Widget already exists...that shouldn't happen";
    getSignalRegistry()->disconnect(old, "dying", this, &ArsTalpinis::configurationWidgetDied);
    old->windowClose();
  }
  screenSet.setConfigurationWidget(widget);
  if (widget != nullptr)
    getSignalRegistry()->connect(widget, "dying", this, &ArsTalpinis::configurationWidgetDied);
}

void ArsTalpinis::configurationWidgetDied() {
  screenSet.setConfigurationWidget(nullptr);
  takeFocus();
}

void ArsTalpinis::customDraw() {
  if (currentWorld == nullptr || !graphicsBridge) return;
  // While a save copies the World under its lock, the game stands still and the save only reads:
  // the frame shows the meshes already on the GPU and marks no chunk as drawn.
  std::unique_lock<Orvel::RecursiveMutex> worldLock(currentWorld->lock, std::defer_lock);
  const bool worldHeldBySave = saveControl.running() && !worldLock.try_lock();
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
  Mechanism* target = currentWorld->getMechanism(wires.target());
  Character* player = getPlayer();
  if (wires.target() == 0 || target == nullptr || player == nullptr) return;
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
  const float fraction = hand.digProgress() / digThreshold;
  const Vertex<3, int64_t>& block = hand.hoveredBlock();
  if (block != Vertex<3, int64_t>()) {
    graphicsBridge->drawBlockOutline(block[0], block[1], block[2], hand.digging(), fraction);
  } else if (hand.hoveredMechanism() != 0) {
    if (Mechanism* m = currentWorld->getMechanism(hand.hoveredMechanism())) graphicsBridge->drawMechanismOutline(m);
  } else if (hand.hoveredConstruction() != 0) {
    graphicsBridge->drawBlockOutline(hand.hoveredConstruction(), hand.hoveredItem(), hand.digging(), fraction);
  }
}

void ArsTalpinis::drawHoveredWires() {
  Character* player = getPlayer();
  const int64_t shown = hand.wiresMechanism();
  if (shown == 0 || player == nullptr) return;
  if (shown != hand.hoveredMechanism() && hand.wiresCountdown() <= 0) return;
  if (player->getSelectedItemId() != 0) return;
  if (Mechanism* m = currentWorld->getMechanism(shown)) graphicsBridge->drawMechanismWires(m);
}

void ArsTalpinis::evaluateMechanisms(float dtSeconds) {
  if (currentWorld) Mechanism::evaluateWorld(*currentWorld, dtSeconds);
}

void ArsTalpinis::resumeGame() {
  waitForSave();
  // What is played from here on is not given up by the last close request.
  saveControl.setQuitWithoutSaving(false);
  screenSet.pauseWindow()->hide(false);
  paused = false;
  takeFocus();
}

void ArsTalpinis::openOptions() {
  waitForSave();
  screenSet.pauseWindow()->hide(false);
  screenSet.optionsScreen()->show(false);
}

void ArsTalpinis::closeOptions() {
  screenSet.pauseWindow()->show(false);
  screenSet.optionsScreen()->hide(false);
}

void ArsTalpinis::quit() {
  // Shown on the load screen only, where no world is in play; were one in play, it would be
  // saved as at any other way out.
  if (!quitRequested()) return;
  if (conflux != nullptr) conflux->shutdown();
  std::exit(0);
}

bool ArsTalpinis::startSave() {
  if (saveControl.running() || currentWorld == nullptr || worker == nullptr) return false;
  // The held torch's light belongs to the moment, not to the world: it is not saved. The
  // worker's flag goes up before the thread exists, with the game's own (raised by start).
  worker->savingInProgress = true;
  if (Character* player = getPlayer()) player->withdrawHeldTorchLight();
  return saveControl.start(SaveThread{this});
}

void ArsTalpinis::waitForSave(bool showResult) {
  if (!saveControl.join()) return;
  finishSave(showResult);
}

void ArsTalpinis::finishSave(bool showResult) {
  const bool succeeded = saveControl.takeResult();
  std::unique_ptr<Texture> thumbnail = saveControl.takeThumbnail();
  PauseWindow* pauseWindow = screenSet.pauseWindow();
  if (showResult && pauseWindow != nullptr) {
    pauseWindow->savingText->hide(false);
    pauseWindow->showSaveFailure(!succeeded, saveControl.lastFailure());
  }
  if (succeeded && thumbnail != nullptr && showResult) {
    // Made and written by the save thread; only its upload is left to this one.
    thumbnail->deleteTexture();
    thumbnail->upload();
    showThumbnail(thumbnail.release());
  }
}

void ArsTalpinis::saveBeforeQuitting() {
  // The windows may already be gone: the result is taken in without them.
  waitForSave(false);
  if (currentWorld == nullptr || worker == nullptr || saveControl.quitSettled()) return;
  // Paused after a successful save, nothing has changed since.
  if (paused && saveControl.lastSucceeded()) return;
  standardPrinter.newLine() << "Saving the world before quitting";
  if (Character* player = getPlayer()) player->withdrawHeldTorchLight();
  saveWorld();
  saveControl.takeResult();
}

bool ArsTalpinis::quitRequested() {
  if (saveControl.quitWithoutSaving()) {
    saveControl.settleQuit();
    return true;
  }
  // The worker stops before the save, as it does when the game widget goes: what it has not
  // finished is dropped rather than finished, and the save has the machine to itself.
  haltWorker();
  saveBeforeQuitting();
  if (currentWorld == nullptr || saveControl.lastSucceeded()) {
    saveControl.settleQuit();
    return true;
  }
  // The game goes on: the world streams again around the player.
  if (worker != nullptr) worker->startThread();
  // Quitting now would lose the play since the last save without a word: the game stops where
  // it is and tells the player, who may free the disk and try again, or quit anyway.
  saveControl.setQuitWithoutSaving(true);
  hand.interruptDig();
  paused = true;
  PauseWindow* pauseWindow = screenSet.pauseWindow();
  pauseWindow->savingText->hide(false);
  pauseWindow->show(false);
  pauseWindow->showSaveFailure(true, saveControl.lastFailure());
  showNotice(this, PauseWindow::saveFailureText(saveControl.lastFailure()) +
                       ".\nClose the window again to quit without saving.");
  return false;
}

void ArsTalpinis::showNotice(Widget* parent, const std::string& text) {
  if (Widget* old = screenSet.noticeWindow()) {
    getSignalRegistry()->disconnect(old, "dying", this, &ArsTalpinis::noticeClosed);
    old->windowClose();
  }
  Widget* notice = new NoticeWindow(parent, text);
  screenSet.setNoticeWindow(notice);
  getSignalRegistry()->connect(notice, "dying", this, &ArsTalpinis::noticeClosed);
}

void ArsTalpinis::noticeClosed() {
  screenSet.setNoticeWindow(nullptr);
  if (currentWorld != nullptr) takeFocus();
}

}  // namespace Quillmere

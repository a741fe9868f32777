// The game widget: the one top-level object that owns the game's screens, keeps the player's
// place in the world (the floating origin), runs the game's part of every frame and draws the
// 3-D view. The world, the physics, the mechanisms and the renderer reach it through theGame.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "geometry/Vertex.h"
#include "shell/PickResult.h"
#include "widgets/OpenGLWidget.h"

class OrvelWindow;
class TextDisplay;
class Texture;
class Widget;

namespace Quillmere {

class Character;
class Construction;
class GraphicsBridge;
class InstructionsScreen;
class InventoryWidget;
class MachinaPhysici;
class Mechanism;
class OperariusTalpinis;
class OptionsScreen;
class PauseWindow;

class ArsTalpinis : public OpenGLWidget {
 public:
  static constexpr int bufferingGridSize = 21;
  static constexpr int slotCount = 9;

  // Set while a save writes (raised on the main thread as it starts the save, cleared by the save
  // thread); the chunk exchange keeps away from the World meanwhile.
  std::atomic<bool> saving{false};
  PauseWindow* pauseWindow = nullptr;
  InventoryWidget* inventoryWidget = nullptr;
  OrvelWindow* bufferingWindow = nullptr;
  // [row][column]; only the cells inside the disc of radius 10 exist.
  OrvelWindow* bufferingCells[bufferingGridSize][bufferingGridSize] = {};
  Widget* mainMenu = nullptr;
  Widget* slotWidgets[slotCount] = {};
  OptionsScreen* optionsScreen = nullptr;
  TextDisplay* placingForwardsLabel = nullptr;
  Widget* configurationWidget = nullptr;
  InstructionsScreen* instructionsScreen = nullptr;
  // Selected stacks of the two ten-stack hotbar grids: the item placed and thrown, and the
  // tool in hand.
  int64_t firstGridSelection = 0;
  int64_t secondGridSelection = 0;
  int64_t wireTarget = 0;
  int64_t wireInput = 0;
  int64_t wireOutput = 0;
  uint64_t currentSlot = 0;
  bool newWorld = false;
  TextDisplay* statusLabel = nullptr;
  Texture* blockBackgroundTexture = nullptr;
  Texture* borderTexture = nullptr;
  bool cursorVisible = true;
  int64_t playerIndex = 0;
  // Absolute position = referenceBlock + referenceDecimal + physics-frame position; each
  // decimal stays in [0, 1).
  Vertex<3, int64_t> referenceBlock;
  Vertex<3, double> referenceDecimal;
  // Settings.
  bool first = true;
  bool heldTorches = false;
  int32_t chunkDrawRadius = 6;
  int32_t loadRadius = 14;  // always chunkDrawRadius + 8
  float maxVelocity = 20.0f;
  Vertex<3, float> spawnPoint{5120136.0f, 5120136.0f, 5120272.0f};
  GraphicsBridge* graphicsBridge = nullptr;
  OperariusTalpinis* worker = nullptr;
  bool placeOnFace = true;
  Vertex<3, int64_t> hoveredBlock;
  int64_t hoveredMechanism = 0;
  int64_t wiresMechanism = 0;
  int64_t wiresCountdown = 0;
  int64_t hoveredConstruction = 0;
  int32_t hoveredItem = 0;
  float digProgress = 0.0f;
  bool digging = false;
  PickResult digTarget;
  bool gimbleLock = true;
  bool paused = false;
  // The one running save, if any: started only while none runs, and joined (never left to run
  // on its own) before anything it writes from goes away.
  std::unique_ptr<std::thread> saveThread;
  std::atomic<bool> saveFinished{false};
  // Set by the save thread before saveFinished: the slot's file was replaced.
  std::atomic<bool> saveSucceeded{false};
  // The last save of the world in play replaced the slot's file; a quit from the pause then has
  // nothing new to save.
  bool lastSaveSucceeded = false;
  // A close request found the save failing: the next one quits without saving.
  bool quitWithoutSaving = false;
  // Set once a close request has saved, or given up saving: the quit writes nothing more.
  bool quitSaveSettled = false;
  // The thumbnail taken when the running save started; it replaces the slot's picture only when
  // the save succeeds.
  Texture* pendingThumbnail = nullptr;
  // The frame on the screen when the running save started, bottom row first, read on the game's
  // thread; the save thread makes pendingThumbnail's pixels from it, off the game's frames.
  std::vector<unsigned char> thumbnailFrame;
  // The world in play was loaded with damaged parts: its saves leave the slot's backup alone.
  bool damagedWorld = false;
  // The open notice about a world's files, or null.
  Widget* noticeWindow = nullptr;
  bool hotbarRefreshPending = false;
  // Eligible frames to wait before the first physics step of a loaded world.
  int32_t physicsDelay = 0;

  ArsTalpinis();
  ~ArsTalpinis() override;
  ArsTalpinis(const ArsTalpinis&) = delete;
  ArsTalpinis& operator=(const ArsTalpinis&) = delete;

  void update(float dt) override;
  bool keyPressed(InputEvent& event) override;
  bool keyReleased(InputEvent& event) override;
  bool mousePressed(InputEvent& event) override;
  bool mouseReleased(InputEvent& event) override;
  bool mouseMoved(InputEvent& event) override;
  bool mouseDragged(InputEvent& event) override;
  bool mouseScrolled(InputEvent& event) override;
  void customDraw() override;

  // The floating origin.
  Vertex<3, float> getReferencePoint() const;
  // The same point without rounding to float, for finding the block of a world position.
  Vertex<3, double> exactReferencePoint() const;
  Vertex<3, double> getPlayerPosition() const;
  void adjustReferencePoint(const Vertex<3, double>& shift);

  Character* getPlayer() const;
  bool isAnyWindowOpen() const;

  void selectFirstGridSlot(int64_t index);
  void selectSecondGridSlot(int64_t index);
  void layoutHotbar();

  void setConfigurationWidget(Widget* widget);
  void configurationWidgetDied();
  void evaluateMechanisms(float dtSeconds);

  void quit();
  void resumeGame();
  void openOptions();
  void closeOptions();

  // Ray tests in the physics frame; out keeps its values where nothing nearer was found.
  void rayTestPhysics(const Vertex<3, float>& from, const Vertex<3, float>& to, PickResult* out);
  void rayTestBlocks(const Vertex<3, float>& from, const Vertex<3, float>& to, PickResult* out);
  void rayTest(const Vertex<3, float>& from, const Vertex<3, float>& to, PickResult* out);
  bool pick(PickResult* out);

  void updateInteraction(float dtSeconds);
  void updateWireLabel();
  void placeInWorld(const PickResult& hit);
  void placeOnConstruction(const PickResult& hit);
  bool isBlockFree(int64_t x, int64_t y, int64_t z);
  bool isBlockFree(const Vertex<3, int64_t>& block);
  void throwSelectedItem();
  void activateMechanism(int64_t id);
  void openMechanismSettings(int64_t id);
  void wireMechanism(int64_t id);
  void cycleWireIndex(int64_t id);
  void giveAllItems();

  // World slots.
  void buildMainMenu();
  void loadWorld(uint64_t slot);
  void saveWorld();
  void deleteWorld(int32_t slot, bool confirmed);
  void returnToLoadScreen();
  // Frees the World in play with everything in it and forgets every pointer into it (hover,
  // wire tool, dig target, the inventory window's inventory, a configuration window). Waits for
  // a running save and stops the worker first.
  void releaseWorld();
  // Saves the world in play on this thread when anything may have changed since the last
  // successful save; the program quits after it. Nothing is saved once a close request has
  // settled the matter (saved, or quitting without a save after one failed).
  void saveBeforeQuitting();
  // The window's close button or a quit key: the world in play is saved first. When that save
  // fails the program stays, pauses and says so; the next request quits without saving, unless
  // play has resumed meanwhile. Answers whether the program may end.
  bool quitRequested();
  // Shows a notice over parent (the game or the main menu).
  void showNotice(Widget* parent, const std::string& text);
  void noticeClosed();

  // Chunk exchange with the worker.
  void pullChunksFromWorker();
  void pushChunksToWorker();
  void checkNewWorldReady();

  void pauseAndSave();
  void takeScreenshot();

  // The frame counter of the update, counted from program start.
  int32_t frameCounter() const { return frames; }
  // The view distance in blocks, from the renderer when there is one.
  float viewDistanceBlocks() const;
  // Alpha of "Saving..." on the given pulse frame: between 0.2 and 1.0 over 100 frames.
  static float savingTextAlpha(int32_t pulse);
  // Starts the save thread unless one is running; false when one was.
  bool startSave();
  // Waits for a running save to end and takes in its result (on the pause window too unless
  // showResult is false, when the windows may be gone).
  void waitForSave(bool showResult = true);

  // Physics steps taken, counted from construction.
  int64_t physicsSteps = 0;

 private:
  void buildScreens();
  void createInventoryWidget();
  void createRenderer();
  // A new physics world in place of the previous one.
  void createPhysicsWorld();
  void checkSaveFinished();
  // The main thread's part of a finished save: the thumbnail's file, and with showResult its
  // picture in the menu, "Saving..." and a failure note.
  void finishSave(bool showResult);
  void writeThumbnail(Texture* thumbnail);
  // On the save thread: pendingThumbnail becomes thumbnailFrame times the border picture, at a
  // quarter of the frame's size (its pixels only: the game's thread uploads it).
  void composeThumbnail();
  // Shows the thumbnail in the main menu's slot; takes it over.
  void showThumbnail(Texture* thumbnail);
  void updateCursorCapture();
  void stepPhysics(float dtSeconds);
  // Whether the World holds every chunk the player can touch in a physics step of dtSeconds.
  bool playerReachLoaded(const Vertex<3, double>& p, float dtSeconds) const;
  void markSecondGrid(int64_t index);
  Widget* hotbarDisplay(int grid, int64_t index) const;
  void drawWireInProgress();
  void drawTargetOutline();
  void drawHoveredWires();
  void playerSelectedItemChanged();
  void tellWorkerAboutPlayer(const Vertex<3, double>& position);
  Vertex<3, float> playerLocalPosition() const;
  void goHome();
  void newConstruction();
  void createSecretCube();
  void placeMechanismOnConstruction(Construction* construction, const PickResult& hit, int64_t type);
  bool boxTouchesConstruction(Construction* construction, const Vertex<3, float>& halfExtents,
                              const float transform[16]);
  void completeDig();
  // Asks the worker to stop and waits for its thread (its generation crew stops with it); the
  // worker stays, with everything it holds, for a save.
  void haltWorker();
  void stopWorker();
  Vertex<3, int64_t> playerChunk() const;

  int32_t frames = 0;
  int32_t savePulse = 0;
  double lastPhysicsCall = -1.0;
  bool inventoryLaidOut = false;
  int32_t screenshotCounter = 0;
  int32_t readinessTicks = 0;
  // Interaction pick kept between frames.
  PickResult interactionPick;
  bool interactionHit = false;
  int64_t interactionCalls = 1;
};

// The key codes pressed into the game, for its one key sequence.
extern std::vector<int64_t> keyHistory;

// The name "screen" N ".png" in the folder for the first N from counter up that names no file
// yet; counter moves past it, so the screenshots of one run skip the files found.
std::string nextScreenshotName(const std::string& folder, int32_t& counter);

// A slot picture that the menu no longer shows; it is freed once the compositor lets go of it.
void retireThumbnail(Texture* old);

extern ArsTalpinis* theGame;
// Frames of digging a target takes; the 'n' key switches it between 40 and 10.
extern float digThreshold;

}  // namespace Quillmere

// The game widget: the one top-level object that owns the game's screens, keeps the player's
// place in the world (the floating origin), runs the game's part of every frame and draws the
// 3-D view. The world, the physics, the mechanisms and the renderer reach it through theGame.
// It owns the renderer and the physics world, and keeps its state in parts: the screens, the
// save controller, the hotbar, the wire tool and the hand's interaction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Vertex.h"
#include "shell/GameScreens.h"
#include "shell/Hotbar.h"
#include "shell/Interaction.h"
#include "shell/PickResult.h"
#include "shell/SaveController.h"
#include "shell/WireTool.h"
#include "shell/WorldFiles.h"
#include "widgets/OpenGLWidget.h"
#include "world/OccupiedBoxes.h"

class OrvelWindow;
class TextDisplay;
class Texture;
class Widget;

namespace Quillmere {

class Character;
class Construction;
class GraphicsBridge;
class MachinaPhysici;
class Mechanism;
class OperariusTalpinis;

class ArsTalpinis : public OpenGLWidget {
 public:
  static constexpr int bufferingGridSize = GameScreens::bufferingGridSize;
  static constexpr int slotCount = GameScreens::slotCount;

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
  bool gimbleLock = true;
  // The worker of the world in play, none before the first world load.
  OperariusTalpinis* worker = nullptr;
  bool paused = false;
  // Eligible frames to wait before the first physics step of a loaded world.
  int32_t physicsDelay = 0;

  ArsTalpinis();
  // Frees what the game holds: the world in play, the worker, the renderer and the physics
  // world. It saves nothing: every way out saves first (quitRequested, quit).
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

  // The parts of the game's state, each keeping its own consistent.
  const GameScreens& screens() const { return screenSet; }
  SaveController& saves() { return saveControl; }
  const SaveController& saves() const { return saveControl; }
  WireTool& wireTool() { return wires; }
  const WireTool& wireTool() const { return wires; }
  Interaction& interaction() { return hand; }
  const Interaction& interaction() const { return hand; }
  // The world renderer; none without an OpenGL context.
  GraphicsBridge* renderer() const { return graphicsBridge.get(); }
  // Puts another renderer in place of the game's own (which goes).
  void replaceRenderer(std::unique_ptr<GraphicsBridge> renderer);

  int64_t firstGridSelection() const { return hotbar.firstSelection(); }
  int64_t secondGridSelection() const { return hotbar.secondSelection(); }
  void selectFirstGridSlot(int64_t index);
  void selectSecondGridSlot(int64_t index);
  void layoutHotbar();
  // The displays are marked and laid out again on the next frame (after a switch of the
  // window's size).
  bool hotbarRefreshPending() const { return hotbar.refreshRequested(); }

  void setConfigurationWidget(Widget* widget);
  void configurationWidgetDied();
  void evaluateMechanisms(float dtSeconds);

  // The main menu's "Quit": the program ends; a world still in play is saved first.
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
  void loadWorld(uint64_t slot);
  void saveWorld();
  void deleteWorld(int32_t slot, bool confirmed);
  void returnToLoadScreen();
  // Frees the World in play with everything in it and forgets every pointer into it (hover,
  // wire tool, dig target, the inventory window's inventory, a configuration window); the
  // physics world is replaced by a new one. Waits for a running save and stops the worker first.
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
  // Physics steps taken, counted from construction.
  int64_t physicsStepCount() const { return physicsSteps; }
  // The pointer is shown (and free) rather than hidden for mouse look.
  bool cursorShown() const { return cursorVisible; }
  // The view distance in blocks, from the renderer when there is one.
  float viewDistanceBlocks() const;
  // Alpha of "Saving..." on the given pulse frame: between 0.2 and 1.0 over 100 frames.
  static float savingTextAlpha(int32_t pulse) { return SaveController::pulseAlpha(pulse); }
  // Starts the save thread unless one is running; false when one was.
  bool startSave();
  // Waits for a running save to end and takes in its result (on the pause window too unless
  // showResult is false, when the windows may be gone).
  void waitForSave(bool showResult = true);

 private:
  void buildScreens();
  void createRenderer();
  // A new physics world in place of the previous one; the game owns it, and it is the
  // process's physics world while it lives.
  void createPhysicsWorld();
  void releasePhysicsWorld();
  void checkSaveFinished();
  // The main thread's part of a finished save: the thumbnail's file, and with showResult its
  // picture in the menu, "Saving..." and a failure note.
  void finishSave(bool showResult);
  void writeThumbnail(Texture* thumbnail);
  // Shows the thumbnail in the main menu's slot; takes it over.
  void showThumbnail(Texture* thumbnail);
  void updateCursorCapture();
  void stepPhysics(float dtSeconds);
  // Whether the World holds every chunk the player can touch in a physics step of dtSeconds.
  bool playerReachLoaded(const Vertex<3, double>& p, float dtSeconds) const;
  void markSecondGrid(int64_t index);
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
  // Frees the World with everything in it; the physics world stays, for the caller to replace.
  void freeWorldInPlay();
  // Reads the world file at path as a load would, then frees what it made: Loaded when the file
  // would load. Only while no world is in play.
  WorldFileRead tryWorldFile(const std::string& path);
  Vertex<3, int64_t> playerChunk() const;

  std::unique_ptr<GraphicsBridge> graphicsBridge;
  std::unique_ptr<MachinaPhysici> physicsWorld;
  GameScreens screenSet;
  SaveController saveControl;
  Hotbar hotbar;
  WireTool wires;
  Interaction hand;
  uint64_t currentSlot = 0;
  bool newWorld = false;
  int32_t frames = 0;
  int64_t physicsSteps = 0;
  bool cursorVisible = true;
  double lastPhysicsCall = -1.0;
  bool inventoryLaidOut = false;
  int32_t screenshotCounter = 0;
  int32_t readinessTicks = 0;
  // What the worker is told the characters and constructions take up, refilled every physics
  // step; it trades storage with the worker's copy, so that a step allocates nothing.
  std::vector<OccupiedBoxes::Box> occupiedBoxBuffer;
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

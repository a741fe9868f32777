/*
 * Gives one file-local GameLinks object to each layer's link slot and takes it back out again.
 * Each answer reads the game widget through theGame and falls back to a fixed default when there
 * is none: zero, false, null, 20 or true. Ray tests turn the game's PickResult into the
 * CharacterRayHit the physics layer uses. Rope and mechanism draw calls go to the world renderer
 * when a game with one exists.
 */
#include "shell/GameLinks.h"

#include "render/GraphicsBridge.h"
#include "shell/ArsTalpinis.h"
#include "shell/PickResult.h"
#include "widgets/OrvelWindow.h"
#include "widgets/WindowBar.h"

namespace Quillmere {

namespace {

// The one object that install and remove pass to every slot.
GameLinks gameLinks;

// Copies only the fraction and the construction id. A pick the game never filled gives
// PickResult's default values.
CharacterRayHit hitOf(const PickResult& pick) {
  CharacterRayHit hit;
  hit.fraction = pick.fraction;
  hit.constructionId = pick.constructionId;
  return hit;
}

// The world renderer, when a game with one exists.
GraphicsBridge* renderer() { return theGame ? theGame->renderer() : nullptr; }

}  // namespace

void GameLinks::install() {
  // The same object goes to seven slots, each seeing it through a different base class.
  CharacterContext::game.install(&gameLinks);
  ReferencePointKeeper::game.install(&gameLinks);
  ConstraintDrawing::link.install(&gameLinks);
  MechanismDrawing::link.install(&gameLinks);
  ConfigurationWindows::link.install(&gameLinks);
  ViewSettingsSource::link.install(&gameLinks);
  WorldLinks::player.install(&gameLinks);
}

void GameLinks::remove() {
  // These are the same slots install fills, so every link set there is taken out again.
  CharacterContext::game.remove(&gameLinks);
  ReferencePointKeeper::game.remove(&gameLinks);
  ConstraintDrawing::link.remove(&gameLinks);
  MechanismDrawing::link.remove(&gameLinks);
  ConfigurationWindows::link.remove(&gameLinks);
  ViewSettingsSource::link.remove(&gameLinks);
  WorldLinks::player.remove(&gameLinks);
}

// Each answer still checks for the widget: the links outlive it by the rest of its destructor.
int64_t GameLinks::firstRowSelection() const { return theGame ? theGame->firstGridSelection() : 0; }
int64_t GameLinks::secondRowSelection() const { return theGame ? theGame->secondGridSelection() : 0; }
int64_t GameLinks::hoveredMechanism() const { return theGame ? theGame->interaction().hoveredMechanism() : 0; }
bool GameLinks::heldTorches() const { return theGame ? theGame->heldTorches : false; }
// With no game, a character still asking gets 20 as its top speed and gimbleLock on.
float GameLinks::maxVelocity() const { return theGame ? theGame->maxVelocity : 20.0f; }
bool GameLinks::gimbleLock() const { return theGame ? theGame->gimbleLock : true; }

// The pick starts default-built, so without a game the hit carries those defaults.
CharacterRayHit GameLinks::rayTest(const Vertex<3, float>& from, const Vertex<3, float>& to) {
  PickResult pick;
  if (theGame) theGame->rayTest(from, to, &pick);
  return hitOf(pick);
}

// Like rayTest, but through the game's physics ray test.
CharacterRayHit GameLinks::rayTestPhysics(const Vertex<3, float>& from, const Vertex<3, float>& to) {
  PickResult pick;
  if (theGame) theGame->rayTestPhysics(from, to, &pick);
  return hitOf(pick);
}

// Writes all three axes in every case, zeros without a game, so the caller's arrays are always
// filled.
void GameLinks::getReferencePoint(int64_t block[3], double decimal[3]) const {
  for (int i = 0; i < 3; ++i) {
    block[i] = theGame ? theGame->referenceBlock[i] : 0;
    decimal[i] = theGame ? theGame->referenceDecimal[i] : 0;
  }
}

void GameLinks::adjustReferencePoint(const Vertex<3, double>& shift) {
  if (theGame) theGame->adjustReferencePoint(shift);
}

// With no game or no renderer the constraint is simply not handed on.
void GameLinks::addConstraint(VivaridevizConstraint* constraint) {
  if (GraphicsBridge* bridge = renderer()) bridge->addConstraint(constraint);
}

void GameLinks::removeConstraint(VivaridevizConstraint* constraint) {
  if (GraphicsBridge* bridge = renderer()) bridge->removeConstraint(constraint);
}

void GameLinks::releaseMechanism(Mechanism* mechanism) {
  if (GraphicsBridge* bridge = renderer()) bridge->releaseMechanism(mechanism);
}

// Without a game there is no window to give, so the caller gets null. Otherwise the window gets a
// bar with a close button, and the game records it as its configuration widget before it is
// returned.
OrvelWindow* GameLinks::openConfigurationWindow() {
  if (!theGame) return nullptr;
  auto* window = new OrvelWindow(theGame);
  new WindowBar(window, CloseButton);
  // Above the inventory, which the key that opens the settings also brings up, and below the
  // pause and notice windows.
  window->setDrawPriority(20);
  theGame->setConfigurationWidget(window);
  return window;
}

// Copies the draw and load radii, the field of view and the reference point, split into whole
// blocks and fractions. It leaves the view as it was when there is no game.
void GameLinks::readViewSettings(RenderView& view) {
  if (!theGame) return;
  view.chunkDrawRadius = theGame->chunkDrawRadius;
  view.streamingRadius = theGame->loadRadius;
  view.viewAngle = theGame->fieldOfView;
  // A near plane of zero or less in the game keeps the view's own value.
  if (theGame->nearPlane > 0) view.nearPlane = theGame->nearPlane;
  view.referenceBlock.x = theGame->referenceBlock[0];
  view.referenceBlock.y = theGame->referenceBlock[1];
  view.referenceBlock.z = theGame->referenceBlock[2];
  for (int axis = 0; axis < 3; ++axis) view.referenceDecimal[axis] = theGame->referenceDecimal[axis];
}

// Answers false with no game or no player, leaving position unwritten.
bool GameLinks::playerWorldPosition(double position[3]) {
  if (theGame == nullptr || theGame->getPlayer() == nullptr) return false;
  const Vertex<3, double> p = theGame->getPlayerPosition();
  for (int i = 0; i < 3; ++i) position[i] = p[i];
  return true;
}

}  // namespace Quillmere

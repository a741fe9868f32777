/*
 * Builds and queries the game widget's screens: a main menu with save slots, pause, buffering,
 * options, status text, inventory, instructions and a placing-forwards label. loadTextures must
 * run before build, since slots without a thumbnail use the border and the inventory uses the
 * block background. build creates the widgets and connects their buttons to ArsTalpinis methods
 * through the signal registry; most start hidden. anyOpen and worldInView read their showing flags
 * to tell whether a screen covers the game and whether the world is visible.
 */
#include "shell/GameScreens.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "core/SignalRegistry_t.h"
#include "graphics/Texture.h"
#include "gui/Conflux_t.h"
#include "gui/GuiResources.h"
#include "shell/ArsTalpinis.h"
#include "shell/InstructionsScreen.h"
#include "shell/InventoryWidget.h"
#include "shell/OptionsScreen.h"
#include "shell/PauseWindow.h"
#include "shell/WorldFiles.h"
#include "widgets/Button.h"
#include "widgets/OrvelWindow.h"
#include "widgets/TextDisplay.h"
#include "widgets/TextLabel.h"

namespace Quillmere {

namespace {

// Without a context (tests of the shell's logic) pictures are read but never uploaded.
bool screenPicturesUploaded() { return conflux != nullptr && conflux->glReady; }

}  // namespace

void GameScreens::loadTextures(const std::string& folder, bool upload) {
  blockBackground = new Texture(folder + "blockBackground.png");
  border = new Texture(folder + "simpleBorder.png");
  // The border's pixels tint thumbnails; only the block background is drawn as a texture.
  blockBackground->load(nullptr, upload);
  // Never uploaded, whatever upload says.
  border->load(nullptr, false);
}

// The main menu has no parent; every other screen is a child of game. Each connect calls the named
// ArsTalpinis method on game when the button is pressed.
void GameScreens::build(ArsTalpinis& game) {
  SignalRegistry_t* registry = getSignalRegistry();
  buildMainMenu(game);
  pause = new PauseWindow(&game);
  registry->connect(pause->returnToGameButton, "mouse pressed", &game, &ArsTalpinis::resumeGame);
  registry->connect(pause->returnToLoadScreenButton, "mouse pressed", &game, &ArsTalpinis::returnToLoadScreen);
  registry->connect(pause->optionsButton, "mouse pressed", &game, &ArsTalpinis::openOptions);

  buildBufferingWindow(game);

  options = new OptionsScreen(&game);
  options->hide(false);
  registry->connect(options->returnButton, "mouse pressed", &game, &ArsTalpinis::closeOptions);

  status = new TextDisplay(&game, "");
  status->orientFromParent(Center);
  // Sized to its text (updateWireLabel), centred on its own middle: a widget of no size has
  // its text clipped away by the compositor.
  status->orientFromPersonal(Center);
  // Two units down from the centre.
  status->translate(0.0f, -2.0f, 0.0f);
  status->setHorizontalTextAlignment(Centered);
  status->setFontSize(1.5f);
  status->setFontColor(0.5f, 0.5f, 0.5f, 1.0f);
  // Grey text alone vanishes over a grey lever or torch under the cross-hair.
  status->addTextStyle(Outlined);

  // Starts with no inventory attached and hidden; the block background serves as its slot picture.
  inventory = new InventoryWidget(&game, nullptr, blockBackground);
  inventory->showing = false;
  instructions = new InstructionsScreen(&game, true);
  instructions->hide(false);

  placingForwards = new TextDisplay(&game, "Placing Forwards");
  placingForwards->setFontSize(2.0f);
  placingForwards->setPosition(0.5f, 0.5f, 0.0f);
  placingForwards->hide(false);
}

void GameScreens::buildMainMenu(ArsTalpinis& game) {
  SignalRegistry_t* registry = getSignalRegistry();
  menu = new Widget(nullptr);
  menu->setDimensions(0.99f, 0.99f, 1.0f);
  menu->setPosition(0.01f, 0.01f, 0.0f);
  menu->makeProportional(ProportionalAll);
  menu->setTexture(findWidgetTexture("stone2"));
  menu->addDrawingFlag(RepeatingTexture);

  auto* quitButton = new Button(menu, "Quit");
  quitButton->getTextDisplay()->setFontSize(2.0f);
  quitButton->keepCenteredHorizontally();
  quitButton->orientFromParent(BottomLeft);
  quitButton->setY(2.0f);
  registry->connect(quitButton, "mouse pressed", &game, &ArsTalpinis::quit);

  // Thumbnails are looked for in this folder, one file name per slot number.
  const std::string folder = saveFolder();
  checkFolder(folder, "save");
  const bool upload = screenPicturesUploaded();
  // A slot with a saved thumbnail shows it untinted. Any other slot shows the border tinted
  // mid-grey.
  for (int n = 0; n < slotCount; ++n) {
    Texture* picture = border;
    Vertex<4, float> tint(0.5f, 0.5f, 0.5f, 1.0f);
    const std::string thumbnail = folder + thumbnailFileName(uint64_t(n));
    std::error_code missing;
    // The error_code form does not throw: a missing or unreadable path just means no thumbnail.
    if (std::filesystem::is_regular_file(thumbnail, missing)) {
      picture = new Texture(thumbnail);
      picture->load(nullptr, upload);
      tint = Vertex<4, float>(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Three slots to a row: slot 4 is column 1, row 1.
    const int column = n % 3, row = n / 3;
    // Columns land at 0.1667, 0.5 and 0.8333: column 1 gives 0.5 × 0.6666667 + 0.166667 = 0.5.
    // Rows land at 0.15, 0.45 and 0.75 before the 0.02 lift.
    const float x = float(double(float(column) * 0.5f) * 0.6666667 + 0.166667);
    const float y = float(double(float(row) * 0.5f) * 0.6 + 0.15);
    // A 256×192 thumbnail gives 1.333, so the slot is 10.67 by 8. The same 4:3 is used when the
    // picture has no height.
    const float aspect = picture != nullptr && picture->height > 0
                             ? float(picture->width) / float(picture->height)
                             : 256.0f / 192.0f;
    auto* slot = new Widget(menu);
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

    // The slot number is bound as the call's argument: int32_t with false for deleteWorld,
    // uint64_t for loadWorld.
    registry->connect(deleteButton, "mouse pressed", &game, &ArsTalpinis::deleteWorld, int32_t(n), false);
    registry->connect(slot, "mouse pressed", &game, &ArsTalpinis::loadWorld, uint64_t(n));
    slots[n] = slot;
  }
}

void GameScreens::buildBufferingWindow(ArsTalpinis& game) {
  buffering = new OrvelWindow(&game);
  // Square, four units short of the game's height on each side.
  buffering->setDimensions(game.getHeight() - 4.0f, game.getHeight() - 4.0f, 1.0f);
  buffering->centerHorizontally();
  buffering->centerVertically();
  buffering->setDrawPriority(20);
  buffering->setPersonalColor(0.5f, 0.5f, 0.5f, 1.0f);
  auto* bufferingLabel = new TextLabel(buffering, "Buffering", Above, Centered);
  bufferingLabel->setFontSize(1.5f);
  for (int i = 0; i < bufferingGridSize; ++i)
    for (int j = 0; j < bufferingGridSize; ++j) {
      // Keeps only cells within 10 of cell (10, 10). For example, i = 0, j = 10 gives 100 and is
      // kept; i = 0, j = 9 gives 101 and is skipped. Skipped cells are never created.
      if ((10 - j) * (10 - j) + (10 - i) * (10 - i) > 100) continue;
      auto* cell = new OrvelWindow(buffering);
      cell->setPersonalColor(0.0f, 0.0f, 0.0f, 1.0f);
      // Each cell fills nine tenths of the 0.04285714 step, leaving a gap. Sizes and positions are
      // fractions of the buffering window.
      cell->setDimensions(0.03857143f, 0.03857143f, 1.0f);
      cell->makeProportional(ProportionalAll);
      cell->setPosition(0.05f + i * 0.04285714f, 0.05f + j * 0.04285714f, 0.0f);
      bufferingCells[i][j] = cell;
    }
  buffering->showing = false;
}

// Resets each created cell to the black it was built with, skipping places with no cell.
void GameScreens::darkenBufferingCells() {
  for (auto& row : bufferingCells)
    for (OrvelWindow* cell : row)
      if (cell != nullptr) cell->setPersonalColor(0.0f, 0.0f, 0.0f, 1.0f);
}

// The pause window counts only through paused, not through its own flag. A configuration window
// counts whenever it is set, whatever its showing flag.
bool GameScreens::anyOpen(bool paused) const {
  auto shown = [](const Widget* w) { return w != nullptr && w->showing; };
  // A notice left on the load screen went away with it when a world was started.
  return shown(menu) || paused || shown(inventory) || shown(buffering) || shown(options) ||
         shown(instructions) || configuration != nullptr || (notice != nullptr && notice->isVisible());
}

// True unless the main menu or the buffering window is showing; a missing one counts as hidden.
// Pause, inventory and the other screens leave the world in view.
bool GameScreens::worldInView() const {
  return (menu == nullptr || !menu->showing) && (buffering == nullptr || !buffering->showing);
}

}  // namespace Quillmere

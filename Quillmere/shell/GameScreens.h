// The game widget's screens and windows: the main menu with its nine slots, the pause window,
// the buffering window with its grid of cells, the options and instructions screens, the
// inventory window, the status and "Placing Forwards" labels, and the one open notice and
// mechanism configuration window. The GUI owns and deletes every widget; this keeps the
// pointers, builds the screens in their order and answers whether any of them is open.
#pragma once

#include <cstdint>
#include <string>

class OrvelWindow;
class TextDisplay;
class Texture;
class Widget;

namespace Quillmere {

class ArsTalpinis;
class InstructionsScreen;
class InventoryWidget;
class OptionsScreen;
class PauseWindow;

class GameScreens {
 public:
  static constexpr int bufferingGridSize = 21;
  static constexpr int slotCount = 9;

  // The two pictures of the screens, from the game's resource folder: the slot background is
  // uploaded when upload is set; the border is only read (it tints slot pictures).
  void loadTextures(const std::string& folder, bool upload);
  // Builds the main menu and every screen over the game widget, hidden, with their buttons
  // connected to the game's handlers.
  void build(ArsTalpinis& game);

  Widget* mainMenu() const { return menu; }
  // The slot's picture in the main menu, or null for a slot beyond the nine.
  Widget* slotWidget(uint64_t slot) const { return slot < uint64_t(slotCount) ? slots[slot] : nullptr; }
  PauseWindow* pauseWindow() const { return pause; }
  InventoryWidget* inventoryWidget() const { return inventory; }
  OrvelWindow* bufferingWindow() const { return buffering; }
  // Cell [row][column]; only those inside the disc of radius 10 exist.
  OrvelWindow* bufferingCell(int row, int column) const { return bufferingCells[row][column]; }
  // Every cell black again, for the next new world.
  void darkenBufferingCells();
  OptionsScreen* optionsScreen() const { return options; }
  InstructionsScreen* instructionsScreen() const { return instructions; }
  TextDisplay* statusLabel() const { return status; }
  TextDisplay* placingForwardsLabel() const { return placingForwards; }
  Texture* blockBackgroundTexture() const { return blockBackground; }
  Texture* borderTexture() const { return border; }

  // The open mechanism configuration window, or null.
  Widget* configurationWidget() const { return configuration; }
  void setConfigurationWidget(Widget* window) { configuration = window; }
  // The open notice about a world's files, or null.
  Widget* noticeWindow() const { return notice; }
  void setNoticeWindow(Widget* window) { notice = window; }

  // The main menu, a pause, the inventory, the buffering, options or instructions screen, a
  // configuration window or a notice on the screen: the player's input goes to them.
  bool anyOpen(bool paused) const;
  // Neither the main menu nor the buffering window is up: the world may move.
  bool worldInView() const;

 private:
  void buildMainMenu(ArsTalpinis& game);
  void buildBufferingWindow(ArsTalpinis& game);

  Widget* menu = nullptr;
  Widget* slots[slotCount] = {};
  PauseWindow* pause = nullptr;
  InventoryWidget* inventory = nullptr;
  OrvelWindow* buffering = nullptr;
  OrvelWindow* bufferingCells[bufferingGridSize][bufferingGridSize] = {};
  OptionsScreen* options = nullptr;
  InstructionsScreen* instructions = nullptr;
  TextDisplay* status = nullptr;
  TextDisplay* placingForwards = nullptr;
  Widget* configuration = nullptr;
  Widget* notice = nullptr;
  // Loaded once and kept for the run: slot widgets show the border until a world is saved.
  Texture* blockBackground = nullptr;
  Texture* border = nullptr;
};

}  // namespace Quillmere

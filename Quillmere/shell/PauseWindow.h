// The menu that covers the game while it is paused: back to the game, to the load screen, the
// options and the help; it shows "Saving..." while the world is written, and says so when the
// save failed.
#pragma once

#include "widgets/OrvelWindow.h"

class Button;
class TextDisplay;

namespace Quillmere {

class HelpScreen;

class PauseWindow : public OrvelWindow {
 public:
  Button* optionsButton = nullptr;
  Button* returnToLoadScreenButton = nullptr;
  Button* returnToGameButton = nullptr;
  Button* infoHelpButton = nullptr;
  TextDisplay* savingText = nullptr;
  // Shown when the last save could not replace the slot's file.
  TextDisplay* saveFailedText = nullptr;
  HelpScreen* helpScreen = nullptr;

  explicit PauseWindow(Widget* parent);
  ~PauseWindow() override;

  // Escape while the help is on screen leaves the help; every other key goes on to the game.
  bool keyPressed(InputEvent& event) override;
  void hide(bool animate) override;
  // Centres the buttons and "Saving..." again for the current window size.
  void show(bool animate) override;
  void showSaveFailure(bool failed);
  virtual void showHelp();
  virtual void hideHelp();
};

}  // namespace Quillmere

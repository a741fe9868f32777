// The menu that covers the game while it is paused: back to the game, to the load screen, the
// options and the help; it shows "Saving..." while the world is written, and says so, and why,
// when the save failed.
#pragma once

#include <string>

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
  // Shown when the last save could not replace the slot's file; wrapped at the window's width.
  TextDisplay* saveFailedText = nullptr;
  HelpScreen* helpScreen = nullptr;

  explicit PauseWindow(Widget* parent);
  ~PauseWindow() override;

  // Escape while the help is on screen leaves the help; every other key goes on to the game.
  bool keyPressed(InputEvent& event) override;
  void hide(bool animate) override;
  // Centres the buttons and "Saving..." again for the current window size.
  void show(bool animate) override;
  // Shows saveFailureText(reason) when failed, else hides it.
  void showSaveFailure(bool failed, const std::string& reason = std::string());
  // "Saving failed: ", the reason when there is one, and that the slot keeps its previous save.
  static std::string saveFailureText(const std::string& reason);
  virtual void showHelp();
  virtual void hideHelp();

 private:
  void placeSaveFailedText();
};

}  // namespace Quillmere

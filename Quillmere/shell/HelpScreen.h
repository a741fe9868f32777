// The in-game help reached from the pause window: a menu of topics, each opening a page in the
// same window, and a way back to the pause window.
#pragma once

#include <vector>

#include "widgets/OrvelWindow.h"

class Button;

namespace Quillmere {

class PauseWindow;

class HelpScreen : public OrvelWindow {
 public:
  std::vector<Widget*> pages;
  std::vector<Button*> menuButtons;
  Widget* shownWidget = nullptr;
  Widget* menu = nullptr;
  OrvelWindow* pageArea = nullptr;
  Button* returnToMainMenuButton = nullptr;
  Button* returnToHelpMenuButton = nullptr;
  PauseWindow* owner = nullptr;

  HelpScreen(Widget* parent, PauseWindow* owner);
  ~HelpScreen() override;

  // Escape on a page goes back to the topics; on the topics it leaves the help.
  bool keyPressed(InputEvent& event) override;

  void showPage(int index);
  void returnToHelpMenu();
  void createPage(int index);
  void hidePage(int index);
  void unhidePage(int index);
};

}  // namespace Quillmere

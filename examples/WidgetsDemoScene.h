// The widget demonstration's scene: the script builds the window, the folding menu, the side menu
// and the file chooser; then this class gives the folding menu its entries (a script cannot add
// entries to a menu, only a program can), among them a folding panel and a submenu with a
// submenu of its own. Closing the window ends the demonstration: the scene then calls the
// program's ending once.
#pragma once

#include <functional>
#include <string>

#include "core/Principis.h"

class Menu;
class Widget;

class WidgetsDemoScene : public Principis {
 public:
  // The script's globals "window" and "menu", once build has found them.
  Widget* window = nullptr;
  Menu* menu = nullptr;
  // What the entries open: a panel of text and a submenu.
  Widget* foldingPanel = nullptr;
  Menu* submenu = nullptr;

  // Called once, when the window dies (its close button ran its closing).
  explicit WidgetsDemoScene(std::function<void()> end);

  // Runs the script and fills the menu; false, with a message, when the script did not run or
  // made no window and no folding menu.
  bool build(const std::string& script);

 private:
  void fillMenu();
  void windowDying();
  void plainEntryPressed();
  std::function<void()> end;
  bool ended = false;
};

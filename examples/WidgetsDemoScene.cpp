/*
 * Builds the widget demonstration from a Lua script, then adds the folding menu's entries from
 * C++. build runs the script, finds the widgets whose ids the script left in the globals "window"
 * and "menu", fills the menu, and only then connects the window's "dying" signal. windowDying
 * forgets every widget pointer and calls the ending callback at most once, guarded by ended.
 */
#include "WidgetsDemoScene.h"

#include <lua.hpp>

#include "core/LuaInterface_t.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "gui/GuiResources.h"
#include "gui/WindowingSystem_t.h"
#include "widgets/Button.h"
#include "widgets/Menu.h"
#include "widgets/TextDisplay.h"

namespace {

// The widget whose id the script left in the global of that name, or null.
Widget* scriptGlobal(const char* name) {
  if (luaInterface == nullptr || windowingSystem == nullptr) return nullptr;
  lua_State* L = luaInterface->getState();
  lua_getglobal(L, name);
  // Lua numbers are doubles, and a missing or non-numeric global reads as 0.
  const lua_Number id = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0;
  lua_pop(L, 1);
  // Only ids from 1 to 0xFFFFFFFF reach getWidget, so the cast cannot wrap: 3 asks for widget 3,
  // while 0, -1 or 2^33 give null.
  return id >= 1 && id <= 0xFFFFFFFF ? windowingSystem->getWidget(static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace

WidgetsDemoScene::WidgetsDemoScene(std::function<void()> end) : end(std::move(end)) {}

bool WidgetsDemoScene::build(const std::string& script) {
  if (luaInterface == nullptr || !luaInterface->runFile(script)) {
    errorPrinter.newLine() << "The demonstration script \"" + script + "\" did not run";
    return false;
  }
  window = scriptGlobal("window");
  // A global that names a widget which is not a Menu gives null here, and build fails as if the
  // menu were missing.
  menu = dynamic_cast<Menu*>(scriptGlobal("menu"));
  if (window == nullptr || menu == nullptr) {
    errorPrinter.newLine() << "The demonstration script \"" + script +
                                  "\" made no widget \"window\" with a folding menu \"menu\" in it";
    return false;
  }
  fillMenu();
  // This is reached only on success, so a failed build leaves no connection and windowDying never
  // runs for it.
  getSignalRegistry()->connect(window, "dying", this, &WidgetsDemoScene::windowDying);
  return true;
}

void WidgetsDemoScene::fillMenu() {
  // A panel that the first entry unfolds beside the menu.
  foldingPanel = new Widget(nullptr);
  foldingPanel->setTexture(findWidgetTexture("menu"));
  foldingPanel->addDrawingFlag(DoubleSegmented);
  foldingPanel->setPersonalColor(0.6f, 0.7f, 0.9f, 0.95f);
  foldingPanel->setDimensions(14, 3, 0);
  auto* text = new TextDisplay(foldingPanel, "Unfolded beside the menu.\nClick Panel to fold it.");
  text->addTextStyle(MultiLine);
  text->setPosition(0.5f, 0.5f, 0);
  text->setDimensions(13, 2, 0);
  menu->addFoldingButton("Panel", foldingPanel);

  submenu = menu->addSubmenu("Shapes");
  submenu->addButton("Cube");
  submenu->addButton("Sphere");
  Menu* more = submenu->addSubmenu("More shapes");
  more->addButton("Cone");
  more->addButton("Torus");

  Button* plain = menu->addButton("Plain entry");
  getSignalRegistry()->connect(plain, "mouse pressed", this, &WidgetsDemoScene::plainEntryPressed);
}

void WidgetsDemoScene::plainEntryPressed() {
  standardPrinter.newLine() << "The plain entry of the folding menu was pressed";
}

void WidgetsDemoScene::windowDying() {
  window = nullptr;
  menu = nullptr;
  foldingPanel = nullptr;
  submenu = nullptr;
  // The pointers are cleared on every call, but ended keeps end from running a second time if the
  // signal comes again.
  if (ended) return;
  ended = true;
  if (end) end();
}

// The Lua functions of the windowing system: scripts create widgets by type name, run widget
// commands, connect widget signals to Lua values or to widget commands, move the focus, choose the
// active widget, manage the cursor stack, stop the event being routed and ask which widget is
// under the mouse. Values from Lua reach widgets and Lua functions only as data, never as source.
#include <cstdlib>
#include <functional>
#include <lua.hpp>
#include <map>
#include <string>
#include <vector>

#include "core/LuaInterface_t.h"
#include "core/OrvelString.h"
#include "core/OrvelToString.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "graphics/LATexture.h"
#include "gui/Widget.h"
#include "gui/WindowingSystem_t.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/ColorPicker.h"
#include "widgets/DropDownMenu.h"
#include "widgets/FileChooser.h"
#include "widgets/ImageButton.h"
#include "widgets/ListWidget.h"
#include "widgets/Menu.h"
#include "widgets/OrvelWindow.h"
#include "widgets/ScrollBar.h"
#include "widgets/SideMenu.h"
#include "widgets/TabbedWidget.h"
#include "widgets/TextDisplay.h"
#include "widgets/TextLabel.h"
#include "widgets/Tooltip.h"
#include "widgets/WindowBar.h"

namespace {

// The widget makeActive chose, by id: the active widget may die, and a dead widget must not be
// addressed (nor a new one that happens to take its address).
uint32_t activeWidgetId = 0;

void backtrace() {
  if (luaInterface != nullptr) luaInterface->printBacktrace();
}

// The text form of an argument: strings and numbers as Lua converts them, booleans as "true" and
// "false"; other values (nil, tables, functions) have none.
std::string textOf(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TSTRING:
    case LUA_TNUMBER: {
      // A copy, so that the number on the stack keeps its type.
      lua_pushvalue(L, index);
      size_t length = 0;
      const char* text = lua_tolstring(L, -1, &length);
      std::string result(text, length);
      lua_pop(L, 1);
      return result;
    }
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) ? "true" : "false";
    default:
      return std::string();
  }
}

// The integer of a number or numeric string, else 0.
long long integerOf(lua_State* L, int index) {
  return lua_isnumber(L, index) ? static_cast<long long>(lua_tointeger(L, index)) : 0;
}

Widget* widgetOf(lua_State* L, int index) {
  const long long id = integerOf(L, index);
  if (id <= 0 || id > 0xFFFFFFFFll || windowingSystem == nullptr) return nullptr;
  return windowingSystem->getWidget(static_cast<uint32_t>(id));
}

bool checked(lua_CFunction function, lua_State* L) {
  return LuaInterface_t::getFunctionSignature(function).check(L);
}

// The widget types a script can create, each made from its parent (or none) and the text argument.
// The concrete widgets of the widget library join this table as they are built.
using WidgetMaker = std::function<Widget*(Widget* parent, const std::string& text)>;

Widget* makeImageButton(Widget* parent, const std::string& text) {
  LATexture* texture = nullptr;
  if (!text.empty()) {
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    if (number > 0 && number <= 0xFFFFFFFFll) texture = LATexture::fromId(static_cast<uint32_t>(number));
  }
  return new ImageButton(parent, texture, nullptr);
}

Widget* makeScrollBar(Widget* parent, const std::string& text) {
  int orientation = -1;
  if (equalsIgnoringCaseAndSpace(text, "Horizontal")) orientation = HorizontalScrollBar;
  if (equalsIgnoringCaseAndSpace(text, "Vertical")) orientation = VerticalScrollBar;
  if (orientation < 0) {
    errorPrinter.newLine()
        << "Windowing System Lua Interface attempted to create non-horizontal/vertical scroll bar";
    return nullptr;
  }
  // A scroll bar scrolls its parent: without one there is nothing to build it on.
  if (parent == nullptr) {
    errorPrinter.newLine()
        << "Windowing System Lua Interface attempted to create a scroll bar without a parent widget";
    return nullptr;
  }
  return new ScrollBar(parent, orientation);
}

Widget* makeOrvelWindow(Widget* parent, const std::string&) { return new OrvelWindow(parent); }

Widget* makeWindowBar(Widget* parent, const std::string& text) {
  if (parent == nullptr) {
    errorPrinter.newLine()
        << "Windowing System Lua Interface attempted to create a window bar without a window";
    return nullptr;
  }
  int mask = 0;
  if (text.find("CloseButton") != std::string::npos) mask |= CloseButton;
  if (text.find("MinimizeButton") != std::string::npos) mask |= MinimizeButton;
  if (text.find("MaximizeButton") != std::string::npos) mask |= MaximizeButton;
  return new WindowBar(parent, mask);
}

const std::map<std::string, WidgetMaker>& widgetMakers() {
  static const std::map<std::string, WidgetMaker> makers = {
      {"Widget", [](Widget* parent, const std::string&) { return new Widget(parent); }},
      {"TextDisplay", [](Widget* parent, const std::string& text) { return new TextDisplay(parent, text); }},
      {"TextLabel",
       [](Widget* parent, const std::string& text) -> Widget* {
         // A label belongs to the widget it labels; a script naming none gets no label.
         if (parent == nullptr) {
           errorPrinter.newLine() << "createWidget(\"TextLabel\") needs the widget to label as its parent";
           return nullptr;
         }
         return new TextLabel(parent, text, Above, Centered);
       }},
      {"ImageButton", makeImageButton},
      {"ScrollBar", makeScrollBar},
      {"OrvelWindow", makeOrvelWindow},
      {"Window", makeOrvelWindow},
      {"WindowBar", makeWindowBar},
      {"Tooltip", [](Widget* parent, const std::string& text) { return new Tooltip(parent, text); }},
      {"ColorPicker", [](Widget* parent, const std::string&) { return new ColorPicker(parent, 15.5f, 12); }},
      {"Button", [](Widget* parent, const std::string& text) -> Widget* { return new Button(parent, text); }},
      {"CheckBox",
       [](Widget* parent, const std::string& text) -> Widget* { return new CheckBox(parent, text); }},
      {"ListWidget", [](Widget* parent, const std::string&) -> Widget* { return new ListWidget(parent); }},
      {"DropDownMenu",
       [](Widget* parent, const std::string&) -> Widget* { return new DropDownMenu(parent); }},
      {"TabbedWidget",
       [](Widget* parent, const std::string&) -> Widget* { return new TabbedWidget(parent); }},
      {"Menu", [](Widget* parent, const std::string& text) -> Widget* { return new Menu(parent, text); }},
      {"SideMenu", [](Widget* parent, const std::string&) -> Widget* { return new SideMenu(parent); }},
      // A top-level dialog whatever the parent; without a folder it opens the working folder.
      {"FileChooser",
       [](Widget*, const std::string& text) -> Widget* { return new FileChooser(text.empty() ? "." : text); }},
  };
  return makers;
}

int luaCreateWidget(lua_State* L);
int luaCommand(lua_State* L);
int luaConnect(lua_State* L);
int luaConnectToCommand(lua_State* L);
int luaGiveFocusTo(lua_State* L);
int luaMakeActive(lua_State* L);
int luaPushCustomCursor(lua_State* L);
int luaPopCustomCursor(lua_State* L);
int luaResetCustomCursor(lua_State* L);
int luaMarkActiveEventAsHandled(lua_State* L);
int luaGetMousedOverWidget(lua_State* L);

int luaCreateWidget(lua_State* L) {
  if (!checked(luaCreateWidget, L)) return 0;
  const int count = lua_gettop(L);
  const std::string type = textOf(L, 1);
  const int parentType = lua_type(L, 2);
  if (parentType == LUA_TNIL || parentType == LUA_TTABLE || parentType == LUA_TFUNCTION)
    errorPrinter.newLine() << "createWidget() called with an invalid type for the parent id";
  Widget* parent = widgetOf(L, 2);
  const std::string text = count == 3 ? textOf(L, 3) : std::string();

  Widget* made = nullptr;
  auto maker = widgetMakers().find(type);
  if (maker == widgetMakers().end())
    errorPrinter.newLine() << "Cannot create widget of type \"" + type + "\", no such type exists";
  else
    made = maker->second(parent, text);
  lua_pushnumber(L, made != nullptr ? static_cast<lua_Number>(made->id) : 0);
  return 1;
}

int luaCommand(lua_State* L) {
  if (!checked(luaCommand, L)) return 0;
  const int count = lua_gettop(L);
  for (int i = 1; i <= count; ++i) {
    if (lua_isnil(L, i)) {
      errorPrinter.newLine() << "command called with nil for argument # " + std::to_string(i);
      backtrace();
    }
  }
  // The command line: the name, a blank before the first argument and a comma before each other.
  auto lineFrom = [L, count](int first) {
    std::string line = textOf(L, first);
    for (int k = first + 1; k <= count; ++k) line += (k == first + 1 ? " " : ",") + textOf(L, k);
    return line;
  };
  Widget* target = nullptr;
  std::string line;
  if (lua_isnumber(L, 1)) {
    target = widgetOf(L, 1);
    const int second = lua_type(L, 2);
    if (count < 2 || second == LUA_TNIL || second == LUA_TTABLE) {
      errorPrinter.newLine() << "Command called with a table or nil argument";
      backtrace();
    } else {
      line = lineFrom(2);
    }
  } else if (lua_type(L, 1) == LUA_TSTRING) {
    Widget* active = windowingSystem != nullptr ? windowingSystem->activeWidget : nullptr;
    if (active != nullptr && windowingSystem->getWidget(activeWidgetId) == active) target = active;
    line = lineFrom(1);
  } else {
    return 0;
  }
  if (target == nullptr) return 0;
  const std::string reply = target->runCommand(line);
  if (reply.empty()) return 0;
  lua_pushlstring(L, reply.data(), reply.size());
  return 1;
}

int luaConnect(lua_State* L) {
  // Read by position whatever the number and types of the arguments.
  const int count = lua_gettop(L);
  const long long id = integerOf(L, 1);
  const std::string signal = textOf(L, 2);
  Widget* widget = widgetOf(L, 1);
  if (count < 3) lua_settop(L, 3);
  LuaConnection connection;
  for (int i = count; i >= 4; --i) connection.argumentReferences.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
  connection.functionReference = luaL_ref(L, LUA_REGISTRYINDEX);
  if (widget == nullptr) {
    errorPrinter.newLine() << "Connect called with widgetID: " + std::to_string(id) +
                                  " but that is not a valid ID";
    // Nothing will ever call them: the references go at once.
    luaL_unref(L, LUA_REGISTRYINDEX, connection.functionReference);
    for (int reference : connection.argumentReferences) luaL_unref(L, LUA_REGISTRYINDEX, reference);
    return 0;
  }
  if (SignalRegistry_t* registry = getSignalRegistry()) {
    registry->connect(widget, signal.c_str(), windowingSystem, &WindowingSystem_t::callLuaFunction,
                      connection.functionReference, connection.argumentReferences);
  }
  windowingSystem->luaConnections[widget].push_back(connection);
  return 0;
}

int luaConnectToCommand(lua_State* L) {
  if (!checked(luaConnectToCommand, L)) return 0;
  Widget* source = widgetOf(L, 1);
  const std::string signal = textOf(L, 2);
  Widget* destination = widgetOf(L, 3);
  const std::string commandLine = textOf(L, 4);
  if (source == nullptr) {
    errorPrinter.newLine() << "ConnectToCommand called with src widgetID: " + textOf(L, 1) +
                                  " but that is not a valid ID";
  } else if (destination == nullptr) {
    errorPrinter.newLine() << "ConnectToCommand called with dest widgetID: " + textOf(L, 3) +
                                  " but that is not a valid ID";
  } else if (SignalRegistry_t* registry = getSignalRegistry()) {
    registry->connect(source, signal.c_str(), destination,
                      static_cast<std::string (Principis::*)(const std::string&)>(&Principis::runCommand),
                      commandLine);
  }
  return 0;
}

int luaGiveFocusTo(lua_State* L) {
  if (!checked(luaGiveFocusTo, L)) return 0;
  if (windowingSystem != nullptr) windowingSystem->giveFocusTo(widgetOf(L, 1));
  return 0;
}

int luaMakeActive(lua_State* L) {
  if (!checked(luaMakeActive, L)) return 0;
  Widget* widget = widgetOf(L, 1);
  if (widget == nullptr) {
    errorPrinter.newLine() << "makeActive called with non valid widget ID";
    return 0;
  }
  windowingSystem->activeWidget = widget;
  activeWidgetId = widget->id;
  return 0;
}

int luaPushCustomCursor(lua_State* L) {
  if (!checked(luaPushCustomCursor, L)) return 0;
  const long long number = integerOf(L, 1);
  LATexture* texture =
      number > 0 && number <= 0xFFFFFFFFll ? LATexture::fromId(static_cast<uint32_t>(number)) : nullptr;
  const bool centered = lua_gettop(L) == 2 && lua_toboolean(L, 2);
  if (texture == nullptr) standardPrinter.newLine() << "pushCustomCursor() called with an invalid texture";
  if (windowingSystem == nullptr) return 0;
  // An invalid number still pushes an entry, so that the script's later pop stays paired.
  windowingSystem->pushCursor(texture);
  windowingSystem->cursorStack.back().centered = centered;
  return 0;
}

int luaPopCustomCursor(lua_State* L) {
  if (!checked(luaPopCustomCursor, L)) return 0;
  if (windowingSystem != nullptr) windowingSystem->popCursor();
  return 0;
}

int luaResetCustomCursor(lua_State* L) {
  if (!checked(luaResetCustomCursor, L)) return 0;
  if (windowingSystem == nullptr) return 0;
  while (windowingSystem->cursorStack.size() >= 2) windowingSystem->popCursor();
  return 0;
}

int luaMarkActiveEventAsHandled(lua_State*) {
  // Outside routing there is no event to stop.
  if (windowingSystem != nullptr && windowingSystem->activeEvent != nullptr)
    windowingSystem->activeEvent->handled = true;
  return 0;
}

int luaGetMousedOverWidget(lua_State* L) {
  Widget* over = windowingSystem != nullptr ? windowingSystem->mousedOverWidget : nullptr;
  lua_pushnumber(L, over != nullptr ? static_cast<lua_Number>(over->id) : 0);
  return 1;
}

// Pushes the Lua value named by a global name or a dotted path of fields ("menu.open"); the
// name is looked up as data, never run.
void pushNamedValue(lua_State* L, const std::string& name) {
  size_t start = 0;
  size_t dot = name.find('.');
  lua_getfield(L, LUA_GLOBALSINDEX, name.substr(0, dot).c_str());
  while (dot != std::string::npos) {
    start = dot + 1;
    dot = name.find('.', start);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_pushnil(L);
      return;
    }
    lua_getfield(L, -1,
                 name.substr(start, dot == std::string::npos ? std::string::npos : dot - start).c_str());
    lua_remove(L, -2);
  }
}

// Calls the named Lua function with one argument pushed by push, through the error handler.
void callNamed(const std::string& name, const std::function<void(lua_State*)>& push) {
  if (luaInterface == nullptr) return;
  lua_State* L = luaInterface->getState();
  const int top = lua_gettop(L);
  const int handler = luaInterface->pushErrorHandler();
  pushNamedValue(L, name);
  if (!lua_isfunction(L, -1)) {
    errorPrinter.newLine() << "There is no Lua function named \"" + name + "\" to call";
    lua_settop(L, top);
    return;
  }
  push(L);
  luaInterface->protectedCall(1, 0, handler);
  lua_settop(L, top);
}

}  // namespace

void WindowingSystem_t::registerLuaInterface() {
  if (luaInterface == nullptr) return;
  const int any = -1;
  luaInterface->registerFunction(luaCreateWidget,
                                 LuaFunctionSignature("createWidget", 2, 3, LUA_TSTRING, "widgetType", any,
                                                      "widgetParentID", any, "arguments"));
  luaInterface->registerFunction(
      luaCommand, LuaFunctionSignature("command", 1, 6, any, "widgetID", any, "command", any, "arg1", any,
                                       "arg2", any, "arg3", any, "arg4"));
  luaInterface->registerFunction(
      luaConnect, LuaFunctionSignature("connect", 3, 4, LUA_TNUMBER, "widgetID", LUA_TSTRING, "signal",
                                       LUA_TSTRING, "luaFunctionName", any, "argumentString"));
  luaInterface->registerFunction(
      luaConnectToCommand,
      LuaFunctionSignature("connectToCommand", 4, 4, LUA_TNUMBER, "srcWidgetID", LUA_TSTRING, "signal",
                           LUA_TNUMBER, "destWidgetID", LUA_TSTRING, "command"));
  luaInterface->registerFunction(luaGiveFocusTo,
                                 LuaFunctionSignature("giveFocusTo", 1, 1, LUA_TNUMBER, "widgetID"));
  luaInterface->registerFunction(luaMakeActive,
                                 LuaFunctionSignature("makeActive", 1, 1, LUA_TNUMBER, "widgetID"));
  luaInterface->registerFunction(
      luaPushCustomCursor,
      LuaFunctionSignature("pushCustomCursor", 1, 2, LUA_TNUMBER, "cursor", LUA_TBOOLEAN, "centered"));
  luaInterface->registerFunction(luaPopCustomCursor, LuaFunctionSignature("popCustomCursor", 0, 0));
  luaInterface->registerFunction(luaResetCustomCursor, LuaFunctionSignature("resetCustomCursor", 0, 0));
  luaInterface->registerFunction(luaMarkActiveEventAsHandled,
                                 LuaFunctionSignature("markActiveEventAsHandled", 0, 0));
  luaInterface->registerFunction(luaGetMousedOverWidget, LuaFunctionSignature("getMousedOverWidget", 0, 0));
}

void WindowingSystem_t::callLuaFunction(int functionReference, std::vector<int> argumentReferences) {
  if (luaInterface == nullptr) return;
  // A widget's references are released when it leaves the GUI, while its signals may still fire
  // until it is deleted: a released reference may already stand for another value.
  bool live = false;
  for (const auto& entry : luaConnections)
    for (const LuaConnection& connection : entry.second)
      if (connection.functionReference == functionReference) live = true;
  if (!live) return;
  lua_State* L = luaInterface->getState();
  const int top = lua_gettop(L);
  // The handler is pushed afresh: inside a call from Lua the stack indexes belong to that call.
  const int handler = luaInterface->pushErrorHandler();
  lua_rawgeti(L, LUA_REGISTRYINDEX, functionReference);
  for (auto it = argumentReferences.rbegin(); it != argumentReferences.rend(); ++it)
    lua_rawgeti(L, LUA_REGISTRYINDEX, *it);
  luaInterface->protectedCall(static_cast<int>(argumentReferences.size()), 0, handler);
  lua_settop(L, top);
}

void WindowingSystem_t::callLuaFunctionWithNumber(const std::string& name, double value) {
  // The value as the default stream formatting writes it, six significant digits.
  const double rounded = std::strtod(toString(value).c_str(), nullptr);
  callNamed(name, [rounded](lua_State* L) { lua_pushnumber(L, rounded); });
}

void WindowingSystem_t::callLuaFunctionWithText(const std::string& name, const std::string& text) {
  callNamed(name, [&text](lua_State* L) { lua_pushlstring(L, text.data(), text.size()); });
}

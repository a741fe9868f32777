// Lua scripts driving a small widget tree through the windowing system's Lua functions.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "BehaviourTestSupport.h"
#include "GuiTestSupport.h"
#include "core/LuaInterface_t.h"
#include "graphics/LATexture.h"

namespace {

// Runs Lua scripts against a live windowing system. Widget ids travel between Lua and C++ as
// numbers held in Lua globals.
class LuaWidgets : public GuiFixture {
 protected:
  // The stack top is recorded after setup so TearDown can check that no Lua function left values
  // on the stack.
  void SetUp() override {
    GuiFixture::SetUp();
    ASSERT_NE(luaInterface, nullptr) << "the windowing system brings up the Lua interface";
    L = luaInterface->getState();
    top = lua_gettop(L);
  }
  // result and log are cleared so they cannot carry into whatever runs in this Lua state next.
  // This happens before the windowing system is torn down.
  void TearDown() override {
    EXPECT_EQ(lua_gettop(L), top) << "the Lua functions leave the stack as they found it";
    run("result = nil; log = nil");
    GuiFixture::TearDown();
  }
  bool run(const std::string& code) { return luaInterface->runString(code); }
  // lua_tonumber yields 0 for nil or anything that is not a number, so 0 here also means "no
  // value".
  double number(const char* global) {
    lua_getglobal(L, global);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
  }
  // lua_tostring also converts numbers, which is how ids and comma-joined replies are compared as
  // text. nil reads as "<nil>".
  std::string text(const char* global) {
    lua_getglobal(L, global);
    const char* value = lua_tostring(L, -1);
    std::string result = value ? value : "<nil>";
    lua_pop(L, 1);
    return result;
  }
  // A missing global reads as id 0.
  Widget* widget(const char* global) { return ws->getWidget(static_cast<uint32_t>(number(global))); }

  lua_State* L = nullptr;
  int top = 0;
};

// command takes either a widget id first or, without one, uses the widget made active by
// makeActive. Replies with several values come back as comma-joined text, and select("#", ...)
// counts the values returned: setX returns none. setDimensions with two numbers reports the third
// dimension as 1.
TEST_F(LuaWidgets, AScriptBuildsATreeAndRunsCommandsOnIt) {
  ASSERT_TRUE(run(R"(
    panel = createWidget("Widget", 0)
    child = createWidget("Widget", panel, "ignored text")
    command(child, "setPosition", 1, 2, 3)
    position = command(child, "getPosition")
    parent = command(child, "getParent")
    nothing = select("#", command(child, "setX", 4))
    makeActive(panel)
    command("setDimensions", 5, 6)
    size = command("getDimensions")
  )"));
  Widget* panel = widget("panel");
  Widget* child = widget("child");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->parent, panel);
  EXPECT_EQ(text("position"), "1,2,3");
  EXPECT_EQ(text("parent"), std::to_string(panel->id));
  EXPECT_EQ(number("nothing"), 0) << "an empty reply gives no result";
  EXPECT_FLOAT_EQ(child->position[0], 4);
  EXPECT_EQ(text("size"), "5,6,1");
  EXPECT_EQ(ws->activeWidget, panel);
}

// Type names are matched exactly, so "widget" is unknown. A parent of the wrong Lua type is
// reported but a parentless widget is still made. An unknown numeric id or a string like "12x"
// makes a parentless widget without any report.
TEST_F(LuaWidgets, CreateWidgetReportsUnknownTypesAndBadParents) {
  struct Case {
    const char* script;
    bool made;
    const char* message;
  };
  for (const Case& c : {
           Case{R"(result = createWidget("Gizmo", 0, "OK"))", false,
                "Cannot create widget of type \"Gizmo\", no such type exists"},
           Case{R"(result = createWidget("widget", 0))", false,
                "Cannot create widget of type \"widget\", no such type exists"},
           Case{R"(result = createWidget("Widget", nil))", true,
                "createWidget() called with an invalid type for the parent id"},
           Case{R"(result = createWidget("Widget", {}))", true,
                "createWidget() called with an invalid type for the parent id"},
           Case{R"(result = createWidget("Widget", 424242))", true, nullptr},
           Case{R"(result = createWidget("Widget", "12x"))", true, nullptr},
       }) {
    Captured errors(errorPrinter);
    ASSERT_TRUE(run(c.script)) << c.script;
    Widget* made = widget("result");
    EXPECT_EQ(made != nullptr, c.made) << c.script;
    if (made) {
      EXPECT_EQ(made->parent, nullptr) << c.script;
    }
    if (c.message)
      EXPECT_NE(errors.text().find(c.message), std::string::npos) << c.script << ": " << errors.text();
    else
      EXPECT_TRUE(errors.text().empty()) << c.script << ": " << errors.text();
  }
  // A non-string type fails the signature check, which reports through luaPrinter and returns no
  // value, so result stays nil.
  Captured usage(luaPrinter);
  ASSERT_TRUE(run(R"(result = createWidget(5, 0))"));
  EXPECT_EQ(text("result"), "<nil>") << "a failed signature check answers nothing";
}

TEST_F(LuaWidgets, CommandReportsNilsAndMissingNames) {
  Widget* w = new Widget(nullptr);
  lua_pushnumber(L, w->id);
  lua_setglobal(L, "w");
  {
    Captured errors(errorPrinter);
    // The argument count includes the id and the command name, so the first nil parameter is
    // argument 3.
    run(R"(command(w, "setPosition", nil, 2))");
    EXPECT_NE(errors.text().find("command called with nil for argument # 3"), std::string::npos)
        << errors.text();
  }
  {
    Captured errors(errorPrinter);
    run(R"(command(w, {}))");
    EXPECT_NE(errors.text().find("Command called with a table or nil argument"), std::string::npos);
  }
  {
    Captured errors(errorPrinter);
    // An id that names no widget gives neither a report nor a return value.
    run(R"(result = command(99999, "getPosition"); count = select("#", command(99999, "getX")))");
    EXPECT_TRUE(errors.text().empty()) << "an id that names no widget is silent";
    EXPECT_EQ(number("count"), 0);
  }
  run(R"(command(w, "hide", true))");
  EXPECT_TRUE(w->showing) << "a boolean argument reads as its word: an animated hide";
}

// A command without an id needs an active widget. makeActive with a bad id reports and leaves the
// active widget null.
TEST_F(LuaWidgets, CommandsWithoutAnIdNeedALiveActiveWidget) {
  run(R"(result = select("#", command("getX")))");
  EXPECT_EQ(number("result"), 0) << "no active widget yet";
  Captured errors(errorPrinter);
  run("makeActive(31337)");
  EXPECT_NE(errors.text().find("makeActive called with non valid widget ID"), std::string::npos);
  EXPECT_EQ(ws->activeWidget, nullptr);

  Widget* w = new Widget(nullptr);
  lua_pushnumber(L, w->id);
  lua_setglobal(L, "w");
  run(R"(makeActive(w); command("setX", 3))");
  EXPECT_FLOAT_EQ(w->position[0], 3);
  w->die();
  // runFrames performs the deletion. The active widget pointer still names the dead widget, and
  // command must not address it.
  runFrames(app, 1);  // deleted now; the active widget still names it
  run(R"(result = select("#", command("getX")))");
  EXPECT_EQ(number("result"), 0) << "a dead active widget is not addressed";
}

// The Lua function receives only the extra arguments given to connect, in order. The event and id
// passed to callSignal do not reach it, so c is nil. Two connections on one signal run in the
// order they were made.
TEST_F(LuaWidgets, ConnectedFunctionsGetTheExtraArgumentsInOrder) {
  Widget* w = new Widget(nullptr);
  lua_pushnumber(L, w->id);
  lua_setglobal(L, "w");
  ASSERT_TRUE(run(R"(
    log = ""
    connect(w, "mouse pressed", function(a, b, c) log = log .. tostring(a) .. "," .. tostring(b) .. "," .. tostring(c) .. ";" end, "first", 2)
    connect(w, "mouse pressed", function() log = log .. "again;" end)
  )"));
  InputEvent press = eventAt(MousePress, 0.5f, 0.5f);
  getSignalRegistry()->callSignal(w, "mouse pressed", press, static_cast<int>(w->id));
  EXPECT_EQ(text("log"), "first,2,nil;again;");
  ASSERT_EQ(ws->luaConnections[w].size(), 2u);
  EXPECT_EQ(ws->luaConnections[w][0].argumentReferences.size(), 2u);

  const int functionReference = ws->luaConnections[w][0].functionReference;
  // die releases each connection's registry references, so the function reference no longer holds
  // a function.
  w->die();
  EXPECT_EQ(ws->luaConnections.count(w), 0u) << "released when the widget leaves the GUI";
  lua_rawgeti(L, LUA_REGISTRYINDEX, functionReference);
  EXPECT_FALSE(lua_isfunction(L, -1)) << "the registry reference is gone";
  lua_pop(L, 1);
  getSignalRegistry()->callSignal(w, "mouse pressed", press, static_cast<int>(w->id));
  EXPECT_EQ(text("log"), "first,2,nil;again;") << "a released connection calls nothing";
}

// Lua hands a freed registry number to the next reference. b's connection reuses a's number, so
// the connection must be looked up by widget, not by that number alone.
TEST_F(LuaWidgets, ADyingWidgetsSignalDoesNotRunTheConnectionThatReusedItsReference) {
  Widget* a = new Widget(nullptr);
  Widget* b = new Widget(nullptr);
  lua_pushnumber(L, a->id);
  lua_setglobal(L, "a");
  lua_pushnumber(L, b->id);
  lua_setglobal(L, "b");
  ASSERT_TRUE(run(R"(log = "" connect(a, "mouse pressed", function() log = log .. "a;" end))"));
  const int reference = ws->luaConnections[a][0].functionReference;
  // a leaves the GUI now but lives, and may still emit, until the next tick.
  a->die();
  ASSERT_TRUE(run(R"(connect(b, "mouse pressed", function() log = log .. "b;" end))"));
  ASSERT_EQ(ws->luaConnections[b][0].functionReference, reference) << "Lua reuses the released number";

  InputEvent press = eventAt(MousePress, 0.5f, 0.5f);
  getSignalRegistry()->callSignal(a, "mouse pressed", press, static_cast<int>(a->id));
  EXPECT_EQ(text("log"), "") << "the dying widget's signal runs nobody's function";
  getSignalRegistry()->callSignal(b, "mouse pressed", press, static_cast<int>(b->id));
  EXPECT_EQ(text("log"), "b;");
}

TEST_F(LuaWidgets, ConnectAndConnectToCommandRefuseMissingWidgets) {
  Widget* a = new Widget(nullptr);
  Widget* b = new Widget(nullptr);
  lua_pushnumber(L, a->id);
  lua_setglobal(L, "a");
  lua_pushnumber(L, b->id);
  lua_setglobal(L, "b");
  Captured errors(errorPrinter);
  run(R"(connect(777777, "mouse pressed", function() end, 1))");
  EXPECT_NE(errors.text().find("Connect called with widgetID: 777777 but that is not a valid ID"),
            std::string::npos)
      << errors.text();
  // Both the source and the destination id are checked, each with its own message.
  run(R"(connectToCommand(777777, "mouse pressed", b, "hide"))");
  EXPECT_NE(
      errors.text().find("ConnectToCommand called with src widgetID: 777777 but that is not a valid ID"),
      std::string::npos);
  run(R"(connectToCommand(a, "mouse pressed", 777777, "hide"))");
  EXPECT_NE(
      errors.text().find("ConnectToCommand called with dest widgetID: 777777 but that is not a valid ID"),
      std::string::npos);

  // Without an argument, hide takes effect as soon as a fires the signal, unlike the animated hide
  // used with true.
  run(R"(connectToCommand(a, "mouse pressed", b, "hide"))");
  EXPECT_TRUE(b->showing);
  getSignalRegistry()->callSignal(a, "mouse pressed");
  EXPECT_FALSE(b->showing) << "b runs its command whenever a fires the signal";
}

TEST_F(LuaWidgets, FocusCursorsAndTheMousedOverWidget) {
  Widget* w = new Widget(nullptr);
  lua_pushnumber(L, w->id);
  lua_setglobal(L, "w");
  run("giveFocusTo(w)");
  EXPECT_EQ(ws->focusedEntity, w);
  run("giveFocusTo(123456)");
  EXPECT_EQ(ws->focusedEntity, nullptr) << "an id that names no widget clears the focus";

  // With nothing under the mouse the reply is 0.
  run("result = getMousedOverWidget()");
  EXPECT_EQ(number("result"), 0);
  ws->mousedOverWidget = w;
  run("result = getMousedOverWidget()");
  EXPECT_EQ(number("result"), w->id);
  ws->mousedOverWidget = nullptr;

  LATexture* arrow = new LATexture(2, 2);
  lua_pushnumber(L, arrow->numericId);
  lua_setglobal(L, "arrow");
  {
    Captured out(standardPrinter);
    // Texture 0 is reported through standardPrinter, yet an entry with a null texture is still
    // pushed.
    run("pushCustomCursor(0)");
    EXPECT_NE(out.text().find("pushCustomCursor() called with an invalid texture"), std::string::npos);
  }
  ASSERT_EQ(ws->cursorStack.size(), 1u) << "the invalid number still pushes an entry";
  EXPECT_EQ(ws->cursorStack.back().texture, nullptr);
  // A true second argument marks the entry centered; without it the entry is not centered.
  run("pushCustomCursor(arrow, true); pushCustomCursor(arrow)");
  ASSERT_EQ(ws->cursorStack.size(), 3u);
  EXPECT_TRUE(ws->cursorStack[1].centered);
  EXPECT_FALSE(ws->cursorStack[2].centered);
  EXPECT_EQ(ws->cursorStack[2].texture, arrow);
  {
    Captured usage(luaPrinter);
    // The wrong signature is reported through luaPrinter and nothing is popped.
    run("popCustomCursor(1)");
  }
  EXPECT_EQ(ws->cursorStack.size(), 3u) << "popCustomCursor takes no argument";
  // resetCustomCursor drops everything above the bottom entry, taking the stack from 3 entries to
  // 1.
  run("resetCustomCursor()");
  EXPECT_EQ(ws->cursorStack.size(), 1u);
  run("popCustomCursor()");
  EXPECT_TRUE(ws->cursorStack.empty());
  Captured errors(errorPrinter);
  run("popCustomCursor()");
  EXPECT_NE(errors.text().find("You cannot pop cursors off of an empty stack"), std::string::npos);
  delete arrow;
}

// markActiveEventAsHandled marks ws->activeEvent, which routing would set. The test sets it by
// hand and clears it afterwards, so it does not keep pointing at the local press. A handled event
// stops dispatch before it reaches the parent.
TEST_F(LuaWidgets, AConnectedFunctionCanStopTheEventGoingToTheParents) {
  Widget* parent = new Widget(nullptr);
  Widget* child = new Widget(parent);
  lua_pushnumber(L, child->id);
  lua_setglobal(L, "child");
  SignalCounter parentPressed(parent, "mouse pressed");
  run(R"(connect(child, "mouse pressed", function() markActiveEventAsHandled() end))");
  InputEvent press = eventAt(MousePress, 0.1f, 0.1f);
  ws->activeEvent = &press;
  child->dispatchEvent(press, true);
  ws->activeEvent = nullptr;
  EXPECT_TRUE(press.handled);
  EXPECT_EQ(parentPressed.emissions, 0);
  EXPECT_TRUE(run("markActiveEventAsHandled()")) << "outside routing there is nothing to mark";
}

// callLuaFunctionWithText resolves a dotted name through tables and passes the text as an
// argument. A string with quotes and Lua code in it arrives unchanged.
TEST_F(LuaWidgets, TextForLuaFunctionsIsPassedAsData) {
  ASSERT_TRUE(run(R"(
    function got(value) received = value; calls = (calls or 0) + 1 end
    menu = { open = got }
  )"));
  const std::string hostile = "\") os.exit(3) --";
  ws->callLuaFunctionWithText("got", hostile);
  EXPECT_EQ(text("received"), hostile);
  ws->callLuaFunctionWithText("menu.open", "from a table");
  EXPECT_EQ(text("received"), "from a table");
  // The number arrives rounded to six decimals: 1/3 is received as 0.333333.
  ws->callLuaFunctionWithNumber("got", 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(number("received"), 0.333333);
  Captured errors(errorPrinter);
  // The whole string is taken as one name that resolves to nothing, so an error is printed and
  // calls stays at the 3 earlier calls.
  ws->callLuaFunctionWithText("got ( 'x' ) ; calls = 100 ; got", "y");
  EXPECT_EQ(number("calls"), 3) << "a name is looked up, never run";
  EXPECT_FALSE(errors.text().empty());
}

}  // namespace

// Scripts creating the text widgets through createWidget and driving them with command.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "TextTestSupport.h"
#include "core/LuaInterface_t.h"
#include "widgets/TextLabel.h"

namespace {

class TextLua : public TextFixture {
 protected:
  bool run(const std::string& code) { return luaInterface->runString(code); }
  double number(const char* global) {
    lua_State* L = luaInterface->getState();
    lua_getglobal(L, global);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
  }
  std::string text(const char* global) {
    lua_State* L = luaInterface->getState();
    lua_getglobal(L, global);
    const char* value = lua_tostring(L, -1);
    std::string result = value ? value : "<nil>";
    lua_pop(L, 1);
    return result;
  }
  Widget* widget(const char* global) { return ws->getWidget(static_cast<uint32_t>(number(global))); }
};

TEST_F(TextLua, ScriptsMakeDisplaysAndLabelsAndRunTheirCommands) {
  ASSERT_TRUE(run(R"(
    panel = createWidget("Widget", 0)
    shown = createWidget("TextDisplay", panel, "hello")
    command(shown, "appendText", "!")
    said = command(shown, "getText")
    label = createWidget("TextLabel", panel, "name")
    command(label, "setRelativePosition", "Left")
  )"));
  EXPECT_EQ(text("said"), "hello!");
  auto* display = dynamic_cast<TextDisplay*>(widget("shown"));
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->getParent(), widget("panel"));
  auto* label = dynamic_cast<TextLabel*>(widget("label"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getText(), "name");
  EXPECT_EQ(label->alignment, Centered);
  EXPECT_EQ(label->relativePosition, Left);
}

TEST_F(TextLua, ALabelWithoutAParentIsRefused) {
  Capture errors(errorPrinter);
  ASSERT_TRUE(run(R"(orphan = createWidget("TextLabel", 0, "name"))"));
  EXPECT_EQ(number("orphan"), 0);
  EXPECT_NE(errors.text().find("needs the widget to label"), std::string::npos);
}

}  // namespace

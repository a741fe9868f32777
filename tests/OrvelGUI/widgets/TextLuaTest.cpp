// Scripts creating the text widgets through createWidget and driving them with command.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "TextTestSupport.h"
#include "core/LuaInterface_t.h"
#include "widgets/ColorPicker.h"
#include "widgets/TextLabel.h"
#include "widgets/Tooltip.h"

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

TEST_F(TextLua, ScriptsMakeTooltipsAndColourPickers) {
  ASSERT_TRUE(run(R"(
    slot = createWidget("Widget", 0)
    hint = createWidget("Tooltip", slot, "hint")
    picker = createWidget("ColorPicker", 0)
  )"));
  auto* tooltip = dynamic_cast<Tooltip*>(widget("hint"));
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(tooltip->target, widget("slot"));
  EXPECT_EQ(tooltip->getParent(), nullptr) << "a top-level window";
  EXPECT_EQ(tooltip->display->getText(), "hint");
  auto* picker = dynamic_cast<ColorPicker*>(widget("picker"));
  ASSERT_NE(picker, nullptr);
  EXPECT_FLOAT_EQ(picker->getWidth(), 15.5f);
  EXPECT_FLOAT_EQ(picker->getHeight(), 12.0f);
}

}  // namespace

// Scripts creating the text widgets through createWidget and driving them with command.
#include <gtest/gtest.h>

#include <functional>
#include <lua.hpp>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "core/LuaInterface_t.h"
#include "graphics/LATexture.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/ColorPicker.h"
#include "widgets/DropDownMenu.h"
#include "widgets/ImageButton.h"
#include "widgets/ListWidget.h"
#include "widgets/OrvelWindow.h"
#include "widgets/ScrollBar.h"
#include "widgets/TabbedWidget.h"
#include "widgets/TextInput.h"
#include "widgets/TextLabel.h"
#include "widgets/Tooltip.h"
#include "widgets/WindowBar.h"

namespace {

class TextLua : public TextFixture {
 protected:
  // True when the script ran without error.
  bool run(const std::string& code) { return luaInterface->runString(code); }
  // Reads a script global as a number; lua_tonumber gives 0 for nil or non-numbers, and the pop
  // keeps the Lua stack balanced.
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
    // lua_tostring returns null for nil, and "<nil>" makes a missing global readable in a failed
    // check.
    const char* value = lua_tostring(L, -1);
    std::string result = value ? value : "<nil>";
    lua_pop(L, 1);
    return result;
  }
  // Scripts hold widgets as numeric ids, which the window system turns back into widgets.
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

// Every type name a script can create, each made under a panel (or at the top) with its text
// argument, and checked for the class and the arguments it was given.
TEST_F(TextLua, EveryTypeNameMakesItsWidgetWithItsArguments) {
  // A 2 by 2 texture whose numeric id is passed as the ImageButton's argument.
  LATexture picture(2, 2);
  struct Case {
    const char* type;
    bool underPanel;
    std::string argument;  // empty: createWidget gets two arguments only
    std::function<void(Widget* made, Widget* panel)> check;
  };
  const std::vector<Case> cases = {
      {"Widget", true, "", [](Widget* w, Widget* panel) { EXPECT_EQ(w->getParent(), panel); }},
      {"Button", true, "Go",
       [](Widget* w, Widget*) {
         auto* button = dynamic_cast<Button*>(w);
         ASSERT_NE(button, nullptr);
         EXPECT_EQ(button->getTextDisplay()->getText(), "Go");
       }},
      {"ImageButton", false, std::to_string(picture.numericId),
       [&picture](Widget* w, Widget*) {
         auto* button = dynamic_cast<ImageButton*>(w);
         ASSERT_NE(button, nullptr);
         EXPECT_EQ(button->getParent(), nullptr);
         EXPECT_EQ(button->getTexture(), &picture);
       }},
      {"TextDisplay", true, "shown",
       [](Widget* w, Widget*) {
         auto* display = dynamic_cast<TextDisplay*>(w);
         ASSERT_NE(display, nullptr);
         EXPECT_EQ(display->getText(), "shown");
       }},
      {"DropDownMenu", true, "",
       [](Widget* w, Widget* panel) {
         EXPECT_NE(dynamic_cast<DropDownMenu*>(w), nullptr);
         EXPECT_EQ(w->getParent(), panel);
       }},
      {"CheckBox", true, "Loud",
       [](Widget* w, Widget*) {
         auto* box = dynamic_cast<CheckBox*>(w);
         ASSERT_NE(box, nullptr);
         ASSERT_NE(box->label, nullptr);
         EXPECT_EQ(box->label->getText(), "Loud");
       }},
      {"TextInput", true, "typed",
       [](Widget* w, Widget* panel) {
         auto* input = dynamic_cast<TextInput*>(w);
         ASSERT_NE(input, nullptr);
         EXPECT_EQ(input->getText(), "typed");
         EXPECT_EQ(input->getParent(), panel);
         EXPECT_TRUE(input->acceptsFocus()) << "an editable field";
       }},
      {"ListWidget", true, "",
       [](Widget* w, Widget* panel) {
         EXPECT_NE(dynamic_cast<ListWidget*>(w), nullptr);
         EXPECT_EQ(w->getParent(), panel);
       }},
      {"ScrollBar", true, " vERTICAL ",
       [](Widget* w, Widget* panel) {
         ASSERT_NE(dynamic_cast<ScrollBar*>(w), nullptr);
         EXPECT_EQ(w->getParent(), panel);
         EXPECT_EQ(w->layoutOrientation, VerticalScrollBar);
       }},
      {"WindowBar", true, "CloseButton MaximizeButton",
       [](Widget* w, Widget*) {
         auto* bar = dynamic_cast<WindowBar*>(w);
         ASSERT_NE(bar, nullptr);
         EXPECT_EQ(bar->buttons, CloseButton | MaximizeButton);
       }},
      {"ColorPicker", false, "",
       [](Widget* w, Widget*) {
         ASSERT_NE(dynamic_cast<ColorPicker*>(w), nullptr);
         // Without size arguments a picker is 15.5 by 12.
         EXPECT_FLOAT_EQ(w->getWidth(), 15.5f);
         EXPECT_FLOAT_EQ(w->getHeight(), 12);
       }},
      {"OrvelWindow", true, "",
       [](Widget* w, Widget* panel) {
         ASSERT_NE(dynamic_cast<OrvelWindow*>(w), nullptr);
         EXPECT_EQ(w->getParent(), panel);
         EXPECT_FLOAT_EQ(w->getWidth(), 5);
       }},
      {"Window", false, "",
       [](Widget* w, Widget*) {
         ASSERT_NE(dynamic_cast<OrvelWindow*>(w), nullptr);
         EXPECT_EQ(w->getParent(), nullptr);
       }},
      {"TextLabel", true, "name",
       [](Widget* w, Widget* panel) {
         auto* label = dynamic_cast<TextLabel*>(w);
         ASSERT_NE(label, nullptr);
         EXPECT_EQ(label->getParent(), panel);
         EXPECT_EQ(label->getText(), "name");
         EXPECT_EQ(label->relativePosition, Above);
         EXPECT_EQ(label->alignment, Centered);
       }},
      {"TabbedWidget", true, "",
       [](Widget* w, Widget* panel) {
         EXPECT_NE(dynamic_cast<TabbedWidget*>(w), nullptr);
         EXPECT_EQ(w->getParent(), panel);
       }},
      {"Tooltip", true, "hint",
       [](Widget* w, Widget* panel) {
         auto* tip = dynamic_cast<Tooltip*>(w);
         ASSERT_NE(tip, nullptr);
         // The parent argument becomes the tooltip's target.
         EXPECT_EQ(tip->target, panel);
         EXPECT_EQ(tip->display->getText(), "hint");
       }},
  };
  Capture errors(errorPrinter);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each case runs a script such as: panel = createWidget("OrvelWindow", 0) made =
    // createWidget("Button", panel, "Go"), so every type gets a new panel.
    std::string script = std::string("panel = createWidget(\"OrvelWindow\", 0) made = createWidget(\"") + c.type +
                         "\", " + (c.underPanel ? "panel" : "0");
    if (!c.argument.empty()) script += ", \"" + c.argument + "\"";
    ASSERT_TRUE(run(script + ")"));
    Widget* made = widget("made");
    ASSERT_NE(made, nullptr);
    c.check(made, widget("panel"));
  }
  // Not one of the types may print an error.
  EXPECT_EQ(errors.text(), "");
}

TEST_F(TextLua, ALabelWithoutAParentIsRefused) {
  Capture errors(errorPrinter);
  ASSERT_TRUE(run(R"(orphan = createWidget("TextLabel", 0, "name"))"));
  // The refused label's id comes back as 0, and an error names the missing widget.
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
  // The tooltip takes its first argument as its target and is itself made at the top level.
  EXPECT_EQ(tooltip->getParent(), nullptr) << "a top-level window";
  EXPECT_EQ(tooltip->display->getText(), "hint");
  auto* picker = dynamic_cast<ColorPicker*>(widget("picker"));
  ASSERT_NE(picker, nullptr);
  EXPECT_FLOAT_EQ(picker->getWidth(), 15.5f);
  EXPECT_FLOAT_EQ(picker->getHeight(), 12.0f);
}

}  // namespace

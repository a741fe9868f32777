// Scripts creating the folding menu, the side menu and the file chooser through createWidget,
// and filling the side menu with its commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "TextControlsSupport.h"
#include "widgets/FileChooser.h"
#include "widgets/ImageButton.h"
#include "widgets/ListItem.h"
#include "widgets/ListWidget.h"
#include "widgets/Menu.h"
#include "widgets/SideMenu.h"
#include "widgets/TextDisplay.h"

namespace fs = std::filesystem;

namespace {

class FoldingWidgetsLua : public TextControlsFixture {
 protected:
  // Every top-level widget dies and takes its kept animations along; the base deletes them.
  void TearDown() override {
    // The loop runs over a copy of the widget set, so changes made while widgets die do not
    // disturb it.
    for (Widget* w : std::set<Widget*>(ws->widgets))
      if (w->parent == nullptr) w->die();
    TextControlsFixture::TearDown();
  }
};

TEST_F(FoldingWidgetsLua, ScriptsMakeMenusWithTheirTitlesAndFillSideMenusByCommand) {
  // A parent of 0 means none, and command returns the id of the widget it adds; "menu" is written
  // in lower case on purpose.
  ASSERT_TRUE(lua(R"(
    top = createWidget("Menu", 0, "Tools")
    inner = createWidget("Menu", top, "Inner")
    side = createWidget("SideMenu", top)
    picture = command(side, "addTextureItem", 0)
    button = createWidget("Button", 0, "go")
    held = command(side, "addWidgetItem", button)
    command(side, "setRaiseOnMouseOver", "true")
    wrong = createWidget("menu", 0, "x")
  )"));
  auto* top = dynamic_cast<Menu*>(luaWidget("top"));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->nameDisplay->getText(), "Tools");
  EXPECT_EQ(top->parent, nullptr);
  // The top-level menu can be dragged; the nested one cannot.
  EXPECT_TRUE(top->hasUsageFlag(Draggable));
  auto* inner = dynamic_cast<Menu*>(luaWidget("inner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->parent, top);
  EXPECT_FALSE(inner->hasUsageFlag(Draggable));

  auto* side = dynamic_cast<SideMenu*>(luaWidget("side"));
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->parent, top);
  ASSERT_EQ(side->items.size(), 2u);
  EXPECT_EQ(side->items[0], luaWidget("picture"));
  EXPECT_EQ(side->items[1], luaWidget("button"));
  // addWidgetItem returns the id of the widget it was given.
  EXPECT_EQ(luaNumber("held"), luaNumber("button"));
  // The string "true" turns the flag on.
  EXPECT_TRUE(side->raiseOnMouseOver);
  // The lower-case "menu" matches no type, so createWidget returns 0.
  EXPECT_EQ(luaNumber("wrong"), 0) << "type names are compared exactly";
}

TEST_F(FoldingWidgetsLua, AScriptedFileChooserIsATopLevelDialogOnTheGivenFolder) {
  // The process id in the name keeps concurrent runs from sharing a folder.
  const fs::path folder = fs::temp_directory_path() / ("luachooser" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "only.txt") << "x";
  ASSERT_TRUE(lua("parent = createWidget('Widget', 0)\n"
                  "chooser = createWidget('FileChooser', parent, '" +
                  folder.string() + "')\nhere = createWidget('FileChooser', 0)"));
  auto* chooser = dynamic_cast<FileChooser*>(luaWidget("chooser"));
  ASSERT_NE(chooser, nullptr);
  // A parent was passed, yet the chooser stands at the top level.
  EXPECT_EQ(chooser->parent, nullptr);
  EXPECT_EQ(chooser->currentFolder, folder.string());
  ASSERT_EQ(chooser->list->getItems().size(), 1u);
  EXPECT_EQ(chooser->list->getItems()[0]->getText(), "only.txt");
  auto* here = dynamic_cast<FileChooser*>(luaWidget("here"));
  ASSERT_NE(here, nullptr);
  // Without a folder argument, the current folder is ".".
  EXPECT_EQ(here->currentFolder, ".") << "without a folder: the working folder";
  fs::remove_all(folder);
}

}  // namespace

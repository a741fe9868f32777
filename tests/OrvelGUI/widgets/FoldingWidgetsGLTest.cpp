// The folding menu, the side menu and the file chooser drawn with the real widget textures and
// shader of the resource folder, and the demonstration script's scene, read back from the frame
// buffer.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrvelGUI/gui/BehaviourTestSupport.h"
#include "OrvelGUI/gui/GuiTestSupport.h"
#include "core/LuaInterface_t.h"
#include "support/WidgetSceneGL.h"
#include "widgets/FileChooser.h"
#include "widgets/Menu.h"
#include "widgets/OrvelWindow.h"
#include "widgets/SideMenu.h"

namespace {

class FoldingWidgetsGL : public WidgetSceneGL {
 protected:
  void SetUp() override {
    WidgetSceneGL::SetUp();
    // If the base SetUp failed fatally, the checks below are skipped.
    if (HasFatalFailure()) return;
    ASSERT_NE(compositor->guiShader, nullptr);
    ASSERT_NE(compositor->widgetTextureBlock, nullptr);
  }
  // The share of pixels in a GUI rectangle that are not black.
  float litShare(float x, float y, float w, float h) {
    int lit = 0, all = 0;
    forEachPixelIn(x, y, w, h, [&](const unsigned char* p) {
      ++all;
      // A pixel counts as lit when any of its first three channels is above 16 out of 255.
      if (p[0] > 16 || p[1] > 16 || p[2] > 16) ++lit;
    });
    // A rectangle that covers no pixels yields 0 instead of a division by zero.
    return all == 0 ? 0.0f : static_cast<float>(lit) / all;
  }
  float litShare(Widget* w) { return litShare(w->getX(), w->getY(), w->getWidth(), w->getHeight()); }
};

TEST_F(FoldingWidgetsGL, AMenuDrawsItsPanelAndItsOpenContentOutsideIt) {
  // The GUI must be wider than 30 units so that every rectangle sampled below lies on screen.
  ASSERT_GT(ws->guiWidth, 30.0);
  Menu* menu = new Menu(nullptr, "Menu");
  menu->addButton("One");
  auto* content = new OrvelWindow(nullptr);
  content->setDimensions(6, 4, 0);
  // "Two" is the second entry, entries[1], and carries the folded window.
  menu->addFoldingButton("Two", content);
  menu->setPosition(14, 4, 0);
  render();
  EXPECT_GT(litShare(menu), 0.8f) << "the panel";
  // x 7 to 13 lies just left of the menu at 14, where the content will open.
  EXPECT_EQ(litShare(7, 4, 6, 4), 0.0f) << "left of it, nothing yet";
  EXPECT_EQ(litShare(0, 20, 10, 4), 0.0f);

  // Five frames let the entry's opening run before the frame is drawn.
  menu->toggleEntry(1);
  runFrames(app, 5);
  render();
  // The sampled area, x 8.5 to 13.5, lies left of the menu at 14; it starts half a unit below the
  // entry's top and is 3 high, inside the content's height of 4.
  EXPECT_GT(litShare(8.5f, menu->getY() + menu->entries[1]->getY() + 0.5f, 5, 3), 0.8f)
      << "the content, beside the menu and outside its rectangle";
}

TEST_F(FoldingWidgetsGL, ASideMenuAndAFileChooserDraw) {
  SideMenu* side = new SideMenu(nullptr);
  side->setPosition(2, 2, 0);
  side->addTextureItem(nullptr);
  render();
  EXPECT_GT(litShare(side), 0.8f);
  EXPECT_EQ(litShare(20, 2, 10, 4), 0.0f);
  // One frame after die, the side menu is gone before the chooser is drawn.
  side->die();
  runFrames(app, 1);

  FileChooser* chooser = new FileChooser(ORVEL_TEST_STAGED_RESOURCES);
  render();
  EXPECT_GT(litShare(chooser), 0.8f);
  // The title bar is the one-unit strip just above the dialog's top edge.
  EXPECT_GT(litShare(chooser->getX(), chooser->getY() - 1, chooser->getWidth(), 1), 0.8f) << "its title bar";
  // The strip starts 16.5 below the dialog's top, past its height of 15.
  EXPECT_EQ(litShare(0, chooser->getY() + 16.5f, static_cast<float>(ws->guiWidth), 2), 0.0f) << "below it";
}

TEST_F(FoldingWidgetsGL, TheDemonstrationScriptBuildsItsSceneOnScreen) {
  const std::string script = std::string(ORVEL_TEST_SOURCE_DIR) + "/Resources/Resources/Scripts/widgetsDemo.lua";
  ASSERT_TRUE(luaInterface->runFile(script));
  lua_State* L = luaInterface->getState();
  // Each global holds a widget id, which the windowing system turns back into the widget.
  auto global = [&](const char* name) {
    lua_getglobal(L, name);
    const auto id = static_cast<uint32_t>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return ws->getWidget(id);
  };
  auto* menu = dynamic_cast<Menu*>(global("menu"));
  auto* side = dynamic_cast<SideMenu*>(global("side"));
  auto* chooser = dynamic_cast<FileChooser*>(global("chooser"));
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(side, nullptr);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(side->items.size(), 6u);
  // Drawn one at a time, since the dialog stands over the window.
  chooser->hide(false);
  render();
  // The menu's and side menu's positions are relative to their parent, so offsets of 1 and 2 are
  // added to reach GUI coordinates.
  const float windowX = 1, windowY = 2;
  EXPECT_GT(litShare(windowX + menu->getX(), windowY + menu->getY(), menu->getWidth(), menu->getHeight()), 0.8f);
  EXPECT_GT(litShare(windowX + side->getX(), windowY + side->getY(), side->getWidth(), side->getHeight()), 0.8f);
  chooser->show(false);
  render();
  EXPECT_GT(litShare(chooser), 0.8f);
}

}  // namespace

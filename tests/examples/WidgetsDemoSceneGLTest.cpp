// The widget demonstration's scene drawn with the real resources: the script's window with the
// folding menu that the program fills, its entries unfolding and folding beside it, a hint that
// fits where it stands, and the end of the program when the window closes.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrvelGUI/gui/BehaviourTestSupport.h"
#include "OrvelGUI/gui/GuiTestSupport.h"
#include "WidgetsDemoScene.h"
#include "core/LuaInterface_t.h"
#include "support/WidgetSceneGL.h"
#include "widgets/Menu.h"
#include "widgets/TextDisplay.h"

namespace {

class WidgetsDemoSceneGL : public WidgetSceneGL {
 protected:
  void SetUp() override {
    WidgetSceneGL::SetUp();
    if (HasFatalFailure()) return;
    scene = new WidgetsDemoScene([this] { ++programEnds; });
    ASSERT_TRUE(
        scene->build(std::string(ORVEL_TEST_SOURCE_DIR) + "/Resources/Resources/Scripts/widgetsDemo.lua"));
  }
  void TearDown() override {
    destroyWidgets();
    delete scene;
    WidgetSceneGL::TearDown();
  }
  // Mean of the red, green and blue of the pixels in a GUI rectangle, 0 to 255.
  float brightness(float x, float y, float w, float h) {
    double sum = 0;
    int n = 0;
    forEachPixelIn(x, y, w, h, [&](const unsigned char* p) {
      sum += (p[0] + p[1] + p[2]) / 3.0;
      ++n;
    });
    return n == 0 ? -1.0f : static_cast<float>(sum / n);
  }
  // Where a widget's own rectangle starts on the screen, in GUI units.
  V3f screenCorner(Widget* w) {
    compositor->composite();
    V3f at = w->getBoundsInParent().minimum;
    for (Widget* up = w->getParent(); up != nullptr; up = up->getParent())
      at += up->getBoundsInParent().minimum + up->getSubPosition();
    return at;
  }
  Widget* scriptWidget(const char* name) {
    lua_State* L = luaInterface->getState();
    lua_getglobal(L, name);
    const auto id = static_cast<uint32_t>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return ws->getWidget(id);
  }

  WidgetsDemoScene* scene = nullptr;
  int programEnds = 0;
};

TEST_F(WidgetsDemoSceneGL, TheProgramGivesTheMenuEntriesAPanelAndNestedSubmenus) {
  Menu* menu = scene->menu;
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->entries.size(), 3u);
  EXPECT_EQ(menu->contents[0], scene->foldingPanel);
  EXPECT_EQ(menu->contents[1], scene->submenu);
  EXPECT_EQ(menu->contents[2], nullptr) << "a plain entry opens nothing";
  ASSERT_NE(scene->submenu, nullptr);
  ASSERT_EQ(scene->submenu->entries.size(), 3u);
  EXPECT_NE(dynamic_cast<Menu*>(scene->submenu->contents[2]), nullptr) << "a submenu of the submenu";
  for (Widget* content : {scene->foldingPanel, static_cast<Widget*>(scene->submenu)})
    EXPECT_FALSE(content->showing) << "folded at the start";
}

TEST_F(WidgetsDemoSceneGL, TheHintFitsInTheWindowAndClaimsNoDragging) {
  auto* hint = dynamic_cast<TextDisplay*>(scriptWidget("hint"));
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->getParent(), scene->window) << "a menu in a window cannot be dragged: no hint on it";
  EXPECT_EQ(hint->getText().find("drag"), std::string::npos);
  const TextBounds text = hint->getTextBounds();
  EXPECT_LE(text.width, hint->getWidth()) << "the whole line shows";
  EXPECT_LE(text.height, hint->getHeight() + 0.01f);
  EXPECT_LE(hint->getX() + hint->getWidth(), scene->window->getWidth());
  EXPECT_LE(hint->getY() + hint->getHeight(), scene->window->getHeight());
  // The open submenus, reaching down the window, stay above the hint.
  Menu* inner = dynamic_cast<Menu*>(scene->submenu->contents[2]);
  ASSERT_NE(inner, nullptr);
  const float innerBottom = screenCorner(inner)[1] + inner->getHeight();
  EXPECT_LT(innerBottom, screenCorner(hint)[1]);
}

TEST_F(WidgetsDemoSceneGL, EntriesUnfoldBesideTheMenuAndFoldAgain) {
  ASSERT_GT(ws->guiWidth, 36.0);
  Menu* menu = scene->menu;
  Widget* shapes = menu->entries[1];
  // A strip left of the menu, level with the entry: the window's light background while folded,
  // the submenu's darker panel while open.
  const V3f entry = screenCorner(shapes);
  const float left = screenCorner(menu)[0];
  auto strip = [&] { return brightness(left - 4, entry[1] + 0.3f, 3, 1); };
  render();
  const float folded = strip();
  ASSERT_GT(folded, 150.0f);

  menu->toggleEntry(1);
  runFrames(app, 60);
  EXPECT_EQ(menu->entryStates[1], Unfolded);
  render();
  EXPECT_LT(strip(), folded - 40) << "the submenu shows beside the menu";

  menu->toggleEntry(1);
  runFrames(app, 60);
  EXPECT_EQ(menu->entryStates[1], Folded);
  render();
  EXPECT_NEAR(strip(), folded, 2.0f) << "and is gone again";
}

TEST_F(WidgetsDemoSceneGL, ClosingTheWindowEndsTheProgramOnce) {
  EXPECT_EQ(programEnds, 0);
  scene->window->windowClose();
  runFrames(app, 120);
  EXPECT_EQ(programEnds, 1);
  EXPECT_EQ(scene->window, nullptr);
  EXPECT_EQ(scene->menu, nullptr);
}

}  // namespace

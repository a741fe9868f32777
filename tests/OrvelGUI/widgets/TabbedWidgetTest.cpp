// The tabbed widget: tabs and their pages, the button row, choosing a tab by button, command and
// shortcut, and the limits of its sizes.
#include <gtest/gtest.h>

#include "TextControlsSupport.h"
#include "widgets/Button.h"
#include "widgets/TabbedWidget.h"

namespace {

// Every test starts with a tabbed widget of default size at (1, 1).
class Tabs : public TextControlsFixture {
 protected:
  void SetUp() override {
    TextControlsFixture::SetUp();
    tabs = new TabbedWidget(nullptr);
    tabs->setPosition(1, 1, 0);
  }
  std::string run(const std::string& line) { return tabs->runCommand(line); }
  TabbedWidget* tabs = nullptr;
};

TEST_F(Tabs, TheFirstTabIsActiveAndItsButtonDarker) {
  EXPECT_EQ(tabs->getDimensions(), V3f(5, 5, 1));
  EXPECT_EQ(tabs->activeIndex, -1);
  // The first tab added becomes active. Its page sits under the 1-high button bar, at y 1 with
  // height 5 - 1 = 4.
  Widget* first = tabs->addTab("One", 'o');
  EXPECT_TRUE(first->isVisible());
  EXPECT_FLOAT_EQ(first->getY(), 1);
  EXPECT_FLOAT_EQ(first->getWidth(), 5);
  EXPECT_FLOAT_EQ(first->getHeight(), 4);
  // The active tab's button is grey (0.5) and the other buttons are white.
  EXPECT_EQ(tabs->tabButtons[0]->getPersonalColor(), V4f(0.5f, 0.5f, 0.5f, 1));
  Widget* second = tabs->addTab("Two", 't');
  EXPECT_EQ(tabs->activeIndex, 0);
  EXPECT_FALSE(second->isVisible());
  EXPECT_EQ(tabs->tabButtons[1]->getPersonalColor(), V4f(1, 1, 1, 1));

  tabs->makeActiveTab(1);
  EXPECT_FALSE(first->isVisible());
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(tabs->tabButtons[0]->getPersonalColor(), V4f(1, 1, 1, 1));
  SignalCounter recoloured(tabs->tabButtons[1], "personal color changed");
  tabs->makeActiveTab(1);
  EXPECT_EQ(recoloured.emissions, 0) << "the active tab again changes nothing";
}

TEST_F(Tabs, ButtonsShareTheWidthUpToTheirMaximum) {
  // At width 30 each of the three buttons could have 10 units, but they are capped at the maximum
  // of 8, so they sit 8 apart.
  tabs->setWidth(30);
  for (const char* title : {"a", "b", "c"}) tabs->addTab(title, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tabs->tabButtons[i]->getDimensions(), V3f(8, 1, 1));
    EXPECT_FLOAT_EQ(tabs->tabButtons[i]->getX(), 8.0f * i);
  }
  // At width 12 each button gets 12 / 3 = 4, which is under the cap.
  tabs->setWidth(12);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(tabs->tabButtons[i]->getWidth(), 4);
    EXPECT_FLOAT_EQ(tabs->tabButtons[i]->getX(), 4.0f * i);
  }
  run("setMaxButtonWidth 3");
  // With the maximum at 3, the third button sits at 2 x 3 = 6.
  EXPECT_FLOAT_EQ(tabs->tabButtons[2]->getX(), 6);
}

TEST_F(Tabs, PressingATabsButtonShowsItsPage) {
  tabs->setWidth(12);
  tabs->addTab("a", 0);
  Widget* page = tabs->addTab("b", 0);
  // x 10 falls in the second button, which spans 6 to 12 after the widget's offset of 1. y 1.5
  // lies inside the bar.
  press(1 + 6 + 3, 1.5f);
  EXPECT_EQ(tabs->activeIndex, 1);
  EXPECT_TRUE(page->isVisible());
}

TEST_F(Tabs, TheCommandChoosesByTitleOrIndex) {
  tabs->addTab("1", 0);
  tabs->addTab("second", 0);
  tabs->addTab("third", 0);
  run("makeTabActive third");
  EXPECT_EQ(tabs->activeIndex, 2);
  run("makeTabActive 1");
  // A title match is checked before the index, so "1" picks the tab titled "1".
  EXPECT_EQ(tabs->activeIndex, 0) << "a tab titled 1 wins over the index";
  run("makeTabActive 2");
  // "2" names no tab, so it is taken as an index.
  EXPECT_EQ(tabs->activeIndex, 2);
  EXPECT_EQ(run("getTabIndex second"), "1");
  EXPECT_EQ(run("getTabIndex fourth"), "-1");

  Captured errors(errorPrinter);
  run("makeTabActive 3");
  EXPECT_EQ(errors.count("makeActiveTab() called with an invalid index of 3, # tabs is 3"), 1)
      << errors.text();
  run("makeTabActive nothing");
  run("makeTabActive");
  // A shortcut longer than one character, as in "yz", is refused like the two malformed calls
  // above it.
  run("addTab x,yz");
  EXPECT_EQ(errors.count("incorrect arguments"), 3) << errors.text();
  EXPECT_EQ(tabs->activeIndex, 2);
  EXPECT_EQ(tabs->pages.size(), 3u);
  // An unknown command gets an empty reply and prints no "unrecognized" error.
  EXPECT_EQ(run("noSuchCommand"), "") << "every name counts as handled";
  EXPECT_EQ(errors.count("unrecognized"), 0);

  // addTab replies with the new page's id and stores the single character as its shortcut.
  const std::string page = run("addTab fourth,f");
  EXPECT_EQ(page, std::to_string(tabs->pages[3]->id));
  EXPECT_EQ(tabs->shortcuts[3], 'f');
}

TEST_F(Tabs, TheBarSizeMovesThePagesWithinItsLimits) {
  tabs->addTab("a", 0);
  tabs->addTab("b", 0);
  Captured errors(errorPrinter);
  // All three sizes are refused, and the bar and pages keep their 1-unit layout.
  run("setTabBarSize 12");
  run("setTabBarSize -1");
  run("setTabBarSize big");
  EXPECT_EQ(errors.count("setTabBarSize() called with illegal value "), 3) << errors.text();
  EXPECT_EQ(errors.count(", please advise"), 3);
  EXPECT_FLOAT_EQ(tabs->pages[0]->getY(), 1);
  EXPECT_FLOAT_EQ(tabs->tabButtons[0]->getHeight(), 1);

  // With a bar of 2, each page starts at y 2 and is 5 - 2 = 3 high; at height 9 a page is 9 - 2 =
  // 7 high.
  run("setTabBarSize 2");
  for (Widget* page : tabs->pages) {
    EXPECT_FLOAT_EQ(page->getY(), 2);
    EXPECT_FLOAT_EQ(page->getHeight(), 3);
  }
  EXPECT_FLOAT_EQ(tabs->tabButtons[1]->getHeight(), 2);
  tabs->setHeight(9);
  EXPECT_FLOAT_EQ(tabs->pages[1]->getHeight(), 7);

  // 41 is refused and the maximum stays at its default of 8.
  run("setMaxButtonWidth 41");
  EXPECT_EQ(errors.count("setMaxButtonWidth() called with illegal value "), 1);
  EXPECT_FLOAT_EQ(tabs->maxButtonWidth, 8);
}

TEST_F(Tabs, TypedShortcutsChooseTheFirstMatchingTab) {
  tabs->addTab("plain", 0);
  tabs->addTab("first b", 'b');
  tabs->addTab("second b", 'b');
  // Focus is given first so that the typed keys reach the tabbed widget.
  ws->giveFocusTo(tabs);
  // Two tabs share 'b', and the first of them, at index 1, wins.
  EXPECT_TRUE(key('b').handled);
  EXPECT_EQ(tabs->activeIndex, 1);
  EXPECT_FALSE(key('z').handled);
  EXPECT_FALSE(key(0).handled) << "a tab without a shortcut is never chosen by a key";
  EXPECT_EQ(tabs->activeIndex, 1);

  tabs->addUsageFlag(CloseOnEscape);
  // Even with CloseOnEscape set, Escape does not start the window closing animation on the tabbed
  // widget.
  key(EscapeKey);
  EXPECT_FALSE(tabs->hasAnimation(Widget::windowClosingAnimationName));
}

TEST_F(Tabs, LuaMakesTabbedWidgets) {
  // From Lua, the addTab command returns the new page's id as a number.
  ASSERT_TRUE(lua(R"(t = createWidget("TabbedWidget", 0); p = command(t, "addTab", "One", "o"))"));
  auto* made = dynamic_cast<TabbedWidget*>(luaWidget("t"));
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->pages.size(), 1u);
  EXPECT_EQ(luaNumber("p"), made->pages[0]->id);
}

}  // namespace

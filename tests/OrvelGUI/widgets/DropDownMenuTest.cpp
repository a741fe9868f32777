// The drop-down menu: opening and closing the popup by presses on the field and elsewhere,
// choosing an item, selection by code and the popup's layout.
#include <gtest/gtest.h>

#include "TextControlsSupport.h"
#include "widgets/DropDownMenu.h"
#include "widgets/DropDownMenuItem.h"
#include "widgets/TextDisplay.h"

namespace {

// Records the (menu id, index) pairs of "selection changed".
class SelectionLog : public Principis {
 public:
  void heard(int menu, int index) { choices.emplace_back(menu, index); }
  std::vector<std::pair<int, int>> choices;
};

class DropDowns : public TextControlsFixture {
 protected:
  void SetUp() override {
    TextControlsFixture::SetUp();
    // The menu is made without a parent, so it stands at the top level; at (2, 2) with its 5 by 1
    // field, the field covers x 2 to 7 and y 2 to 3, and (4, 2.5) is the middle of its height.
    menu = new DropDownMenu(nullptr);
    menu->setPosition(2, 2, 0);
  }
  // One press and its release, then the frame ends.
  void click(float x, float y) {
    // press composes first, so picking finds the menu where it is drawn; the frame after the
    // release lets work queued at the end of a frame run before the checks.
    press(x, y);
    release(x, y);
    frames(1);
  }
  DropDownMenu* menu = nullptr;
};

TEST_F(DropDowns, ANewMenuIsAClosedEmptyField) {
  EXPECT_EQ(menu->getDimensions(), V3f(5, 1, 1));
  EXPECT_EQ(menu->header->getText(), "");
  EXPECT_FALSE(menu->popupOpen);
  EXPECT_FALSE(menu->popup->showing);
  EXPECT_FLOAT_EQ(menu->popup->getHeight(), 1);
  EXPECT_EQ(menu->selectedIndex, -1);
  EXPECT_EQ(menu->getSelectedText(), "");
  EXPECT_EQ(menu->getSelectedInt(), 0);
}

TEST_F(DropDowns, ItemsStackDownThePopup) {
  for (const char* text : {"a", "b", "c"}) menu->addItem(text, false);
  // The expected tops step by 1.1 per item (0.2, 1.3, 2.4), and each item is 0.5 narrower than the
  // popup: 4.5 for the default width 5 and 7.5 after setWidth(8).
  EXPECT_FLOAT_EQ(menu->items[0]->getY(), 0.2f);
  EXPECT_FLOAT_EQ(menu->items[1]->getY(), 1.3f);
  EXPECT_FLOAT_EQ(menu->items[2]->getY(), 2.4f);
  // With three items the popup's height of 3.6 leaves 1.2 below the last item's top.
  EXPECT_FLOAT_EQ(menu->popup->getHeight(), 3.6f);
  EXPECT_FLOAT_EQ(menu->items[0]->getWidth(), 4.5f);
  menu->setWidth(8);
  EXPECT_FLOAT_EQ(menu->popup->getWidth(), 8);
  EXPECT_FLOAT_EQ(menu->items[2]->getWidth(), 7.5f);
}

TEST_F(DropDowns, TwoPressesOnTheFieldOpenAndCloseThePopup) {
  click(4, 2.5f);
  EXPECT_TRUE(menu->popupOpen);
  EXPECT_TRUE(menu->popup->isVisible());
  click(4, 2.5f);
  EXPECT_FALSE(menu->popupOpen) << "the field's own toggle does not reopen it";
  click(4, 2.5f);
  EXPECT_TRUE(menu->popupOpen);
  // (30, 30) lies far outside both the field and the open popup.
  click(30, 30);
  EXPECT_FALSE(menu->popupOpen) << "a press elsewhere closes it";
  // A press elsewhere while the popup is closed leaves it closed; it must not toggle it open.
  click(30, 30);
  EXPECT_FALSE(menu->popupOpen);
  click(4, 2.5f);
  EXPECT_TRUE(menu->popupOpen);
}

TEST_F(DropDowns, PressingAChoiceSelectsItAndClosesThePopup) {
  menu->addItem("10", false);
  menu->addItem("20", false);
  SelectionLog log;
  // The log receives the menu's id and the chosen index for each signal, in order.
  getSignalRegistry()->connect(menu, "selection changed", &log, &SelectionLog::heard);
  click(4, 2.5f);
  ASSERT_TRUE(menu->popupOpen);
  // The second choice: popup at 3.05, the item 1.3 further down.
  click(4, 2 + 1.05f + 1.3f + 0.5f);
  EXPECT_FALSE(menu->popupOpen);
  EXPECT_EQ(menu->selectedIndex, 1);
  EXPECT_EQ(menu->header->getText(), "20");
  EXPECT_EQ(menu->getSelectedInt(), 20);
  EXPECT_FLOAT_EQ(menu->getSelectedFloat(), 20);
  ASSERT_EQ(log.choices.size(), 1u);
  // The signal's first argument is the menu's own id, cast here to int to match the log's pair.
  EXPECT_EQ(log.choices[0], std::make_pair(static_cast<int>(menu->id), 1));
}

TEST_F(DropDowns, SelectionByCodeIsSilent) {
  SelectionLog log;
  getSignalRegistry()->connect(menu, "selection changed", &log, &SelectionLog::heard);
  menu->addItem("Low", false);
  // Passing true selects the new item at once, so the header shows its text without any signal.
  menu->addItem("High Quality", true);
  EXPECT_EQ(menu->header->getText(), "High Quality");
  // " low" matches "Low" and "highquality\n" matches "High Quality", so the match ignores case,
  // spaces and line feeds.
  menu->selectItemByText(" low");
  EXPECT_EQ(menu->selectedIndex, 0);
  menu->selectItemByText("highquality\n");
  EXPECT_EQ(menu->selectedIndex, 1);
  // An unmatched text and the out-of-range index 5 both leave the selection at 1.
  menu->selectItemByText("none");
  menu->selectItem(5);
  EXPECT_EQ(menu->selectedIndex, 1);
  EXPECT_TRUE(log.choices.empty());
}

TEST_F(DropDowns, ChoicesLightUpUnderTheMouse) {
  DropDownMenuItem* item = menu->addItem("x", false);
  EXPECT_EQ(item->getPersonalColor(), V4f(1, 1, 1, 1));
  click(4, 2.5f);
  // y 3.75 is 0.7 below the popup's top at 3.05, inside the only item, which begins 0.2 down.
  move(4, 2 + 1.05f + 0.7f);
  EXPECT_EQ(item->getPersonalColor(), V4f(0.1f, 0.1f, 0.7f, 0.5f));
  // Leaving the item sets the alpha to 0, not back to the alpha of 1 it had before the first
  // hover.
  move(40, 30);
  EXPECT_EQ(item->getPersonalColor(), V4f(1, 1, 1, 0));
}

}  // namespace

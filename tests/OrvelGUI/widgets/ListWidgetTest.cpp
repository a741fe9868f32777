// The list widget: stacking and the scroll bar, selection by mouse, keys and commands, the
// signals it emits, removal, clearing and keeping the selection in view.
#include <gtest/gtest.h>

#include "TextControlsSupport.h"
#include "gui/VerticalArranger.h"
#include "widgets/ListItem.h"
#include "widgets/ListWidget.h"
#include "widgets/ScrollBar.h"
#include "widgets/TextDisplay.h"

namespace {

// Notes the list's selection each time the list announces "list enter".
class EnterProbe : public Principis {
 public:
  // Connects at construction and reads list->selectedItem at the moment the signal fires, so a
  // test can see the selection a confirm acted on even after a later press changes it.
  explicit EnterProbe(ListWidget* list) : list(list) {
    getSignalRegistry()->connect(list, "list enter", this, &EnterProbe::heard);
  }
  void heard() { selectionAtEnter.push_back(list->selectedItem); }
  ListWidget* list;
  std::vector<ListItem*> selectionAtEnter;
};

// Notes the items announced by "selected item changed".
class ChangeProbe : public Principis {
 public:
  // Records the argument of each emission in order; a deselection arrives as nullptr.
  explicit ChangeProbe(ListWidget* list) {
    getSignalRegistry()->connect(list, "selected item changed", this, &ChangeProbe::heard);
  }
  void heard(ListItem* item) { items.push_back(item); }
  std::vector<ListItem*> items;
};

class Lists : public TextControlsFixture {
 protected:
  void SetUp() override {
    TextControlsFixture::SetUp();
    list = new ListWidget(nullptr);
    list->setPosition(2, 2, 0);
  }
  void fill(int n) {
    for (int i = 0; i < n; ++i) list->addListItem("item " + std::to_string(i));
  }
  // A point on row i while the list is not scrolled.
  float rowY(int i) { return 2 + 0.15f + static_cast<float>(i) + 0.5f; }
  std::string run(const std::string& line) { return list->runCommand(line); }

  ListWidget* list = nullptr;
};

// The list is 4 wide and its bottom edge sits at 2 (see the scroll test below): items are inset
// 0.15 on each side, so the first is 4 - 0.3 = 3.7 wide and starts at y 0.15.
TEST_F(Lists, ItemsStackFromTheTopAndTheSecondRowBringsTheScrollBar) {
  ListItem* first = list->addListItem("one");
  EXPECT_FLOAT_EQ(first->getY(), 0.15f);
  EXPECT_FLOAT_EQ(first->getX(), 0.15f);
  EXPECT_FLOAT_EQ(first->getHeight(), 1);
  EXPECT_FLOAT_EQ(first->getWidth(), 3.7f);
  EXPECT_EQ(list->scrollBar, nullptr) << "the first row ends at 1.15";
  EXPECT_EQ(list->selectedItem, nullptr) << "a new list allows no selection";

  // The second row ends at 2.15, past the bottom edge at 2, which brings the vertical bar; the
  // bar's 0.8 replaces the right inset, so widths become 4 - 0.15 - 0.8 = 3.05.
  ListItem* second = list->addListItem("two");
  EXPECT_FLOAT_EQ(second->getY(), 1.15f);
  ASSERT_NE(list->scrollBar, nullptr);
  EXPECT_EQ(list->scrollBar->layoutOrientation, VerticalScrollBar);
  EXPECT_FLOAT_EQ(list->getItemWidth(), 4 - 0.15f - 0.8f);
  EXPECT_FLOAT_EQ(first->getWidth(), 3.05f);
  EXPECT_FLOAT_EQ(second->getWidth(), 3.05f);
  EXPECT_EQ(first->getPersonalColor(), V4f(1, 1, 1, 0));

  // Narrower with the list; wider again only as far as the items allow.
  list->setWidth(3);
  EXPECT_FLOAT_EQ(first->getWidth(), 3 - 0.95f);
  list->setWidth(6);
  EXPECT_FLOAT_EQ(first->getWidth(), 3 - 0.95f);
}

// With allowNoSelection false the first item added is selected at once and announced once; later
// additions and presses on that item leave both the selection and the count alone.
TEST_F(Lists, WithoutEmptySelectionTheFirstItemIsSelectedAtOnce) {
  SignalCounter changed(list, "selected item changed");
  run("allowNoSelection false");
  ListItem* first = list->addListItem("a");
  EXPECT_EQ(list->selectedItem, first);
  EXPECT_EQ(changed.emissions, 1);
  EXPECT_EQ(first->getPersonalColor(), V4f(0.05f, 0.05f, 0.7f, 0.7f));
  list->addListItem("b");
  EXPECT_EQ(list->selectedItem, first);
  EXPECT_EQ(changed.emissions, 1);

  // A press on the selection does nothing at all.
  press(4, rowY(0));
  EXPECT_EQ(list->selectedItem, first);
  EXPECT_EQ(changed.emissions, 1);
  // Nor does a press beside the items.
  list->setHeight(5);
  // At height 5 the list reaches y 7, so row 3's point at 5.65 is inside the list but below the
  // two items.
  press(4, rowY(3));
  EXPECT_EQ(list->selectedItem, first);
}

TEST_F(Lists, PressesSelectAndASecondPressDeselects) {
  fill(2);
  ListItem* first = list->items[0];
  ListItem* second = list->items[1];
  SignalCounter selected(second, "selected");
  SignalCounter deselected(first, "deselected");
  ChangeProbe changes(list);
  press(3, rowY(0));
  release(3, rowY(0));
  // rowY(1) - 0.2 is 3.45, still inside row 1, which spans 3.15 to 4.15 on screen; the press moves
  // the selection, so first is deselected and second selected, each once.
  press(3, rowY(1) - 0.2f);
  EXPECT_EQ(list->selectedItem, second);
  EXPECT_EQ(selected.emissions, 1);
  EXPECT_EQ(deselected.emissions, 1);
  EXPECT_EQ(first->getPersonalColor(), V4f(1, 1, 1, 0));
  release(3, rowY(1) - 0.2f);
  press(3, rowY(1) - 0.2f);
  EXPECT_EQ(list->selectedItem, nullptr);
  // The second press on the same row toggles it off, which the probe records as nullptr.
  EXPECT_EQ(changes.items, std::vector<ListItem*>({first, second, nullptr}));
}

TEST_F(Lists, APressBelowTheLastItemClearsTheSelection) {
  list->setHeight(6);
  fill(2);
  list->selectItem(1, true);
  press(3, rowY(3));
  EXPECT_EQ(list->selectedItem, nullptr);
}

TEST_F(Lists, ADoubleClickSelectsConfirmsAndItsRepeatedPressDeselects) {
  fill(2);
  EnterProbe enter(list);
  // The item's own double-click signal selects without toggling.
  list->selectItem(0, true);
  // Emits the item's signal directly with its own id: the already selected item stays selected and
  // the list announces "list enter" once.
  getSignalRegistry()->callSignal(list->items[0], "mouse double clicked", InputEvent(), list->items[0]->id);
  EXPECT_EQ(list->selectedItem, list->items[0]);
  ASSERT_EQ(enter.selectionAtEnter.size(), 1u);

  // Through the windowing system: the press selects, the unhandled double click confirms and is
  // delivered again as a press, which deselects.
  list->selectItem(-1, true);
  press(3, rowY(1) - 0.2f);
  release(3, rowY(1) - 0.2f);
  EXPECT_EQ(list->selectedItem, list->items[1]);
  // The double click lands on the row already selected; the probe sees items[1] at "list enter",
  // and the repeated press that follows toggles the selection off.
  doubleClick(3, rowY(1) - 0.2f);
  ASSERT_EQ(enter.selectionAtEnter.size(), 2u);
  EXPECT_EQ(enter.selectionAtEnter[1], list->items[1]);
  EXPECT_EQ(list->selectedItem, nullptr);
}

TEST_F(Lists, UpAndDownMoveTheSelectionWithoutWrapping) {
  fill(3);
  ws->giveFocusTo(list);
  // Up with nothing selected picks the first item; neither arrow wraps, and with Shift held the
  // arrows are not handled and move nothing.
  InputEvent e = key(UpArrowKey);
  EXPECT_TRUE(e.handled);
  EXPECT_EQ(list->selectedItem, list->items[0]) << "nothing selected: the first item";
  key(UpArrowKey);
  EXPECT_EQ(list->selectedItem, list->items[0]);
  key(DownArrowKey);
  key(DownArrowKey);
  key(DownArrowKey);
  EXPECT_EQ(list->selectedItem, list->items[2]);
  EXPECT_FALSE(key(UpArrowKey, ShiftModifier).handled);
  EXPECT_EQ(list->selectedItem, list->items[2]);
  key(DownArrowKey, ShiftModifier);
  key(UpArrowKey);
  EXPECT_EQ(list->selectedItem, list->items[1]);

  SignalCounter entered(list, "list enter");
  EXPECT_TRUE(key(ReturnKey).handled);
  EXPECT_EQ(entered.emissions, 1);
  EXPECT_FALSE(key('x').handled);
}

TEST_F(Lists, ASingleItemIgnoresUpAndDown) {
  fill(1);
  ws->giveFocusTo(list);
  EXPECT_TRUE(key(DownArrowKey).handled);
  EXPECT_TRUE(key(UpArrowKey).handled);
  EXPECT_EQ(list->selectedItem, nullptr);
}

TEST_F(Lists, RemovingItemsClosesTheGapAndDropsTheSelectionSilently) {
  fill(4);
  list->selectItem(1, true);
  ListItem* selected = list->items[1];
  SignalCounter changed(list, "selected item changed");
  SignalCounter deselected(selected, "deselected");
  // Removal by index through a command: the selection is dropped without "selected item changed"
  // or "deselected", and later items move up one row, item 2 now at 1.15.
  run("removeItem 1");
  EXPECT_EQ(list->selectedItem, nullptr);
  EXPECT_EQ(changed.emissions, 0);
  EXPECT_EQ(deselected.emissions, 0);
  ASSERT_EQ(list->items.size(), 3u);
  EXPECT_FLOAT_EQ(list->items[1]->getY(), 1.15f);
  EXPECT_EQ(list->items[1]->getText(), "item 2");

  // A negative index counts from the end: of item 0, item 2 and item 3, -2 removes item 2.
  run("removeItem -2");
  EXPECT_EQ(list->items[0]->getText(), "item 0");
  EXPECT_EQ(list->items[1]->getText(), "item 3");
  // Without an argument the last item goes; indexes 5 and -3 then lie outside the single remaining
  // item and are ignored.
  run("removeListItem");
  ASSERT_EQ(list->items.size(), 1u);
  EXPECT_EQ(list->items[0]->getText(), "item 0");
  run("removeItem 5");
  run("removeItem -3");
  EXPECT_EQ(list->items.size(), 1u);
  frames(1);
}

TEST_F(Lists, CommandsAnswerAboutTheSelection) {
  EXPECT_EQ(run("getSelectedItemIndex"), "-1");
  EXPECT_EQ(run("getSelectedItem"), "0");
  EXPECT_EQ(run("getSelectedItemText"), "");
  // addItem answers with the new item's id; selectListItem takes an item id, selectListItemByIndex
  // an index and an optional flag that defaults to toggling.
  const std::string id = run("addItem first");
  run("addListItem \"second one\"");
  EXPECT_EQ(id, std::to_string(list->items[0]->id));
  run("selectListItem " + std::to_string(list->items[1]->id));
  EXPECT_EQ(run("getSelectedItemIndex"), "1");
  EXPECT_EQ(run("getSelectedItem"), std::to_string(list->items[1]->id));
  EXPECT_EQ(run("getSelectedItemText"), "second one");
  run("selectListItemByIndex 0, false");
  EXPECT_EQ(run("getSelectedItemIndex"), "0");
  run("selectListItemByIndex 0,false");
  EXPECT_EQ(run("getSelectedItemIndex"), "0") << "without toggling it stays selected";
  run("selectListItemByIndex 0");
  EXPECT_EQ(run("getSelectedItemIndex"), "-1");
  run("selectListItemByIndex 1");
  run("selectListItemByIndex -1");
  EXPECT_EQ(run("getSelectedItemIndex"), "-1");
  run("selectListItemByIndex 7");
  EXPECT_EQ(run("getSelectedItemIndex"), "-1") << "an index past the end is ignored";

  // An id that is not an item of this list clears the selection.
  run("selectListItem 0");
  run("selectListItem " + std::to_string(list->items[0]->id));
  // The list's own id is the last one selected, so the item selected just before is dropped.
  run("selectListItem " + std::to_string(list->id));
  EXPECT_EQ(list->selectedItem, nullptr);

  Captured errors(errorPrinter);
  // Each of the nine lines has a missing, extra or unparsable argument: each reports "incorrect
  // arguments" once, none is unrecognized, and none adds or removes an item.
  for (const char* bad :
       {"addItem", "addItem a,b", "selectListItem", "selectListItemByIndex", "setSizeModifier",
        "setSizeModifier big", "allowNoSelection", "removeItem 1,2", "clearList now"})
    run(bad);
  EXPECT_EQ(errors.count("incorrect arguments"), 9) << errors.text();
  EXPECT_EQ(errors.count("unrecognized"), 0);
  EXPECT_EQ(list->items.size(), 2u);
}

TEST_F(Lists, TheSizeModifierSizesLaterItemsOnly) {
  fill(1);
  // The modifier 2 sets both the height and the font size of items added afterwards; the existing
  // 1-high item is not resized, so the big one starts right under it at 1.15.
  run("setSizeModifier 2");
  ListItem* big = list->addListItem("big");
  EXPECT_FLOAT_EQ(big->getHeight(), 2);
  EXPECT_FLOAT_EQ(big->textDisplay->format.fontSize, 2);
  EXPECT_FLOAT_EQ(list->items[0]->getHeight(), 1);
  EXPECT_FLOAT_EQ(big->getY(), 1.15f);
}

TEST_F(Lists, TheSelectionIsScrolledIntoViewAndHiddenRowsFollowTheScroll) {
  fill(6);
  list->selectItem(4, true);
  // Row 4 spans 4.15 to 5.15: its bottom goes 0.1 above the bottom edge at 2.
  EXPECT_NEAR(list->getSubY(), 2 - 1 - 0.1f - 4.15f, 1e-5);
  // With subY at 2 - 0.1 - 5.15 = -3.25, row 0 lies at -3.1 to -2.1 and is hidden, while row 3 at
  // 0.9 to 1.9 is showing.
  EXPECT_FALSE(list->items[0]->showing);
  EXPECT_TRUE(list->items[4]->showing);
  EXPECT_TRUE(list->items[3]->showing);
  list->selectItem(1, true);
  // Scrolling up puts row 1's top 0.1 below the top edge: subY = 0.1 - 1.15 = -1.05, which leaves
  // row 5 at 4.1 to 5.1, out of view.
  EXPECT_NEAR(list->getSubY(), 0.1f - 1.15f, 1e-5);
  EXPECT_TRUE(list->items[1]->showing);
  EXPECT_FALSE(list->items[5]->showing);
  list->selectItem(1, false);
  EXPECT_NEAR(list->getSubY(), 0.1f - 1.15f, 1e-5) << "an item in view leaves the scroll alone";
}

TEST_F(Lists, ClearingEmptiesTheListAndKeepsTheScrollBar) {
  fill(5);
  list->selectItem(4, true);
  ScrollBar* bar = list->scrollBar;
  run("clearList");
  EXPECT_TRUE(list->items.empty());
  EXPECT_EQ(list->selectedItem, nullptr);
  // clearList resets the scroll to 0 but keeps the bar, so a new first item is still only 3.05
  // wide.
  EXPECT_EQ(list->getSubY(), 0);
  EXPECT_EQ(list->scrollBar, bar);
  frames(1);
  ListItem* again = list->addListItem("again");
  EXPECT_FLOAT_EQ(again->getY(), 0.15f);
  EXPECT_FLOAT_EQ(again->getWidth(), 3.05f);
}

TEST_F(Lists, ChangingTheSelectionRuleLateIsReportedButApplied) {
  fill(1);
  Captured said(standardPrinter);
  list->setAllowNoSelection(false);
  // The late call is reported through the standard printer, not the error printer, and the flag is
  // still set.
  EXPECT_EQ(said.count("setAllowNoSelection() should probably be called prior to creating list items"), 1);
  EXPECT_FALSE(list->allowNoSelection);
}

TEST_F(Lists, LuaMakesLists) {
  ASSERT_TRUE(lua(R"(l = createWidget("ListWidget", 0); command(l, "addItem", "x"))"));
  auto* made = dynamic_cast<ListWidget*>(luaWidget("l"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->items.size(), 1u);
}

}  // namespace

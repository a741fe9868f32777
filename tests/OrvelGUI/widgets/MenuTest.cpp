// The folding menu: its column layout, opening and closing entries with the mouse, one fold or
// unfold at a time, the input lock while a submenu turns, Escape, and the state a folded
// submenu is left in.
#include <gtest/gtest.h>

#include "TextControlsSupport.h"
#include "gui/Transition.h"
#include "widgets/Button.h"
#include "widgets/Menu.h"
#include "widgets/TextDisplay.h"

namespace {

// Long enough for any chain of this file's folds and unfolds to have run out.
constexpr int kSettle = 80;

class Menus : public TextControlsFixture {
 protected:
  void SetUp() override {
    TextControlsFixture::SetUp();
    menu = new Menu(nullptr, "Main");
    menu->setPosition(12, 2, 0);
  }
  // Every top-level widget dies and takes its kept animations along; the base deletes them.
  void TearDown() override {
    for (Widget* w : std::set<Widget*>(ws->widgets))
      if (w->parent == nullptr) w->die();
    TextControlsFixture::TearDown();
  }
  // The centre of an entry in GUI coordinates.
  V3f centreOf(Widget* entry) {
    return V3f(menu->getX() + entry->getX() + entry->getWidth() / 2,
               menu->getY() + entry->getY() + entry->getHeight() / 2, 0);
  }
  void click(Widget* entry) {
    const V3f c = centreOf(entry);
    press(c[0], c[1]);
    release(c[0], c[1]);
  }
  // A press delivered straight to a widget, as the windowing system would after picking it.
  bool pressOn(Widget* widget) {
    InputEvent e = eventAt(MousePress, 0, 0);
    e.button = LeftButton;
    widget->dispatchEvent(e, true);
    return e.handled;
  }
  bool escape() {
    InputEvent e = keyEvent(KeyPress, EscapeKey);
    ws->giveFocusTo(menu);
    ws->handleEvent(e);
    return e.handled;
  }
  Menu* menu = nullptr;
};

TEST_F(Menus, EntriesStandCentredInAColumnBelowTheTitle) {
  // The fixture's glyphs are 1 unit square: the title is 4 x 1, a caption of n letters makes a
  // button n + 1 wide.
  EXPECT_EQ(menu->getDimensions(), V3f(5, 2, 0));
  Button* wide = menu->addButton("Longer");
  EXPECT_EQ(menu->getDimensions(), V3f(8, 3, 0));
  Button* narrow = menu->addButton("ok");
  EXPECT_FLOAT_EQ(narrow->getWidth(), 7) << "the column has one width";
  EXPECT_FLOAT_EQ(wide->getX(), 0.5f);
  EXPECT_FLOAT_EQ(wide->getY(), 1.5f);
  EXPECT_FLOAT_EQ(narrow->getY(), 2.6f);
  EXPECT_FLOAT_EQ(menu->getHeight(), 1.5f + 2.1f + 0.5f);
  EXPECT_EQ(menu->entryStates, (std::vector<int32_t>{Static, Static}));

  Widget* plain = new Widget(nullptr);
  EXPECT_EQ(menu->addWidget(plain), plain);
  EXPECT_EQ(plain->parent, menu) << "the menu adopts a widget it is given";
  EXPECT_TRUE(menu->hasUsageFlag(Draggable));
}

TEST_F(Menus, ASubmenuOpensAndClosesWithItsButtonAndLocksItselfWhileItTurns) {
  Menu* sub = menu->addSubmenu("Sub");
  sub->addButton("Deep entry");
  Button* subButton = sub->addButton("x");
  Widget* subContent = sub->addFoldingButton("More", new Widget(nullptr));
  const V3f full = sub->getDimensions();
  EXPECT_FALSE(sub->showing);
  EXPECT_FALSE(sub->hasUsageFlag(Draggable));
  EXPECT_TRUE(sub->hasDrawingFlag(ClippingIndependent));
  EXPECT_EQ(sub->orientationFromPersonal, TopRight);
  EXPECT_FLOAT_EQ(sub->getY(), menu->entries[0]->getY()) << "level with its button";

  click(menu->entries[0]);
  EXPECT_EQ(menu->entryStates[0], Unfolding);
  EXPECT_TRUE(sub->showing);
  EXPECT_GT(sub->lockCount, 0);
  EXPECT_GT(subButton->lockCount, 0);
  frames(6);
  // Half-way through the turn: still edge-on-ish, transparent-ish, at most 2 high.
  EXPECT_LT(sub->rotations[1], -10.0f);
  EXPECT_LT(sub->getFamilyAlpha(), 1.0f);
  EXPECT_LE(sub->getHeight(), 2.0f);
  const int entryButton = 2;
  EXPECT_FALSE(pressOn(sub->entries[entryButton])) << "the locked submenu ignores presses";
  EXPECT_EQ(sub->entryStates[entryButton], Folded);

  frames(kSettle);
  EXPECT_EQ(menu->entryStates[0], Unfolded);
  EXPECT_EQ(sub->getDimensions(), full);
  EXPECT_FLOAT_EQ(sub->getFamilyAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(sub->rotations[1], 0.0f);
  EXPECT_EQ(sub->lockCount, 0);
  EXPECT_EQ(subButton->lockCount, 0);
  EXPECT_TRUE(pressOn(sub->entries[entryButton])) << "unlocked again";
  frames(kSettle);
  EXPECT_EQ(sub->entryStates[entryButton], Unfolded);
  EXPECT_TRUE(subContent->showing);

  // Closing the submenu closes its own open entry first, then folds it away.
  click(menu->entries[0]);
  EXPECT_EQ(menu->entryStates[0], Folding);
  frames(kSettle);
  EXPECT_EQ(menu->entryStates[0], Folded);
  EXPECT_EQ(sub->entryStates[entryButton], Folded);
  EXPECT_FALSE(subContent->showing);
  EXPECT_FALSE(sub->showing);
  // Hidden, but at full size and alpha and without rotation.
  EXPECT_EQ(sub->getDimensions(), full);
  EXPECT_FLOAT_EQ(sub->getFamilyAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(sub->rotations[1], 0.0f);
  EXPECT_EQ(sub->lockCount, 0);

  // A second opening starts from the key values again.
  click(menu->entries[0]);
  frames(1);
  EXPECT_LT(sub->rotations[1], -80.0f);
  EXPECT_LT(sub->getWidth(), full[0]);
  frames(kSettle);
  EXPECT_EQ(menu->entryStates[0], Unfolded);
  EXPECT_EQ(sub->getDimensions(), full);
}

TEST_F(Menus, OneFoldOrUnfoldAtATimeAndOpeningOneEntryClosesTheOther) {
  Widget* first = menu->addFoldingButton("A", new Widget(nullptr));
  Menu* second = menu->addSubmenu("B");
  second->addButton("b1");
  EXPECT_TRUE(first->hasDrawingFlag(ClippingIndependent));

  click(menu->entries[1]);
  ASSERT_EQ(menu->entryStates[1], Unfolding);
  click(menu->entries[0]);
  EXPECT_EQ(menu->entryStates[0], Folded) << "ignored while the submenu opens";
  frames(kSettle);
  ASSERT_EQ(menu->entryStates[1], Unfolded);

  // One chain: the submenu folds, then the content shows.
  click(menu->entries[0]);
  EXPECT_EQ(menu->entryStates[1], Folding);
  EXPECT_EQ(menu->entryStates[0], Unfolding);
  EXPECT_FALSE(first->showing) << "the content waits for the submenu to close";
  frames(kSettle);
  EXPECT_EQ(menu->entryStates[1], Folded);
  EXPECT_EQ(menu->entryStates[0], Unfolded);
  EXPECT_FALSE(second->showing);
  EXPECT_TRUE(first->showing);

  click(menu->entries[0]);
  frames(2);
  EXPECT_EQ(menu->entryStates[0], Folded);
  EXPECT_FALSE(first->showing);
}

TEST_F(Menus, EscapeFoldsEveryOpenEntryAndIsHandledOnlyThen) {
  Menu* sub = menu->addSubmenu("Sub");
  Widget* inner = sub->addFoldingButton("Inner", new Widget(nullptr));
  EXPECT_FALSE(escape()) << "nothing is open: Escape passes on";

  click(menu->entries[0]);
  frames(kSettle);
  ASSERT_EQ(menu->entryStates[0], Unfolded);
  ASSERT_TRUE(pressOn(sub->entries[0]));
  frames(kSettle);
  ASSERT_EQ(sub->entryStates[0], Unfolded);
  ASSERT_TRUE(inner->showing);

  EXPECT_TRUE(escape());
  frames(kSettle);
  EXPECT_EQ(menu->entryStates[0], Folded);
  EXPECT_EQ(sub->entryStates[0], Folded);
  EXPECT_FALSE(sub->showing);
  EXPECT_FALSE(inner->showing);
  EXPECT_TRUE(menu->showing) << "Escape closes the entries, not the menu";
  EXPECT_FALSE(escape());
}

TEST_F(Menus, EscapeWhileAnEntryMovesIsNotHandled) {
  menu->addSubmenu("Sub")->addButton("s");
  menu->addFoldingButton("Other", new Widget(nullptr));
  click(menu->entries[1]);
  frames(2);
  ASSERT_EQ(menu->entryStates[1], Unfolded);
  click(menu->entries[0]);
  ASSERT_EQ(menu->entryStates[0], Unfolding);
  EXPECT_FALSE(escape());
  frames(kSettle);
  EXPECT_EQ(menu->entryStates[0], Unfolded);
}

TEST_F(Menus, OnlyATopLevelMenuIsDraggedByTheMouse) {
  Menu* sub = menu->addSubmenu("Sub");
  const V3f before = menu->getPosition();
  const float x = menu->getX() + 0.3f, y = menu->getY() + 0.2f;
  press(x, y);
  drag(x + 1, y, 40, 0);
  release(x + 1, y);
  EXPECT_NEAR(menu->getX(), before[0] + 40 * unitsPerPixelX(), 1e-4);
  const V3f subBefore = sub->getPosition();
  InputEvent e = eventAt(MouseDrag, 0, 0);
  e.deltaX = 40;
  sub->dispatchEvent(e, false);
  EXPECT_EQ(sub->getPosition(), subBefore);
}

TEST_F(Menus, AContentThatDiesLeavesAnEntryThatOpensNothing) {
  Widget* content = menu->addFoldingButton("A", new Widget(nullptr));
  content->die();
  EXPECT_EQ(menu->entryStates[0], Static);
  click(menu->entries[0]);
  frames(2);
  EXPECT_EQ(menu->entryStates[0], Static);
}

}  // namespace

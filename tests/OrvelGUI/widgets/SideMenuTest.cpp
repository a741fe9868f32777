// The side menu: its panel, strip and arrows, the text commands that fill it, scrolling and
// clipping of the strip, items rising under the mouse, and folding at normal and slow speed.
#include <gtest/gtest.h>

#include "TextControlsSupport.h"
#include "core/Printer_t.h"
#include "gui/AnimationChain.h"
#include "gui/Transition.h"
#include "widgets/ImageButton.h"
#include "widgets/SideMenu.h"

namespace {

class SideMenus : public TextControlsFixture {
 protected:
  void SetUp() override {
    TextControlsFixture::SetUp();
    // The menu has no parent, so the sweep in TearDown is what removes it at the end of each test.
    side = new SideMenu(nullptr);
    side->setPosition(2, 2, 0);
  }
  // Every top-level widget dies and takes its kept animations along; the base deletes them.
  void TearDown() override {
    // The loop walks a copy of ws->widgets, so the set can change while widgets die without
    // upsetting the iteration.
    for (Widget* w : std::set<Widget*>(ws->widgets))
      if (w->parent == nullptr) w->die();
    TextControlsFixture::TearDown();
  }
  // The centre of a child of the menu, or of a widget in the strip, in GUI coordinates.
  V3f centreOf(Widget* w) {
    // Composing first brings the bounds up to date, including any scrolling of the strip.
    compose();
    const WidgetBounds b = w->getBoundsInParent();
    V3f c = b.minimum + b.extent / 2;
    // A strip item's bounds are relative to the container, so the container's offset and its
    // scroll sub-position are added. For example, an item at x 0 in a strip at x 1.5 that is
    // scrolled by -6.5 lands at -5 before the menu's own position.
    if (w->parent == side->container) c += side->container->getPosition() + side->container->getSubPosition();
    return c + side->getPosition();
  }
  std::string run(const std::string& line) { return side->runCommand(line); }
  // A texture item with a null texture comes out as a 3 x 3 picture in the strip; the commands
  // test checks this.
  ImageButton* addPicture() { return side->addTextureItem(nullptr); }
  // Runs the menu's fold or unfold in a chain of its own and counts the frames until it ends.
  int foldFrames(const char* slot) {
    auto* chain = new AnimationChain();
    chain->killMembersOnDie = false;
    // The slot's name chooses fold or unfold, and the chain is passed as its argument before the
    // chain is started.
    getSignalRegistry()->triggerSlot(side, slot, chain);
    chain->start();
    int n = 0;
    // Frames are counted only while the menu's fold transition is active. The cap of 500 makes a
    // transition that never ends give a large count instead of hanging the test.
    while (side->foldTransition->active && n < 500) {
      frames(1);
      ++n;
    }
    // Two more frames pass after the transition ends, and these are not counted in the result.
    frames(2);
    return n;
  }
  SideMenu* side = nullptr;
};

// The 15-wide panel keeps a 12-wide strip at x 1.5, which leaves 1.5 on each side for the arrows.
// The arrows are one unit less tall than the panel.
TEST_F(SideMenus, ANewMenuIsAWidePanelWithAClippedStripBetweenTwoArrows) {
  EXPECT_EQ(side->getDimensions(), V3f(15, 4, 0));
  EXPECT_FLOAT_EQ(side->container->getWidth(), 12);
  EXPECT_FLOAT_EQ(side->container->getHeight(), 4);
  EXPECT_FLOAT_EQ(side->container->getX(), 1.5f);
  EXPECT_FLOAT_EQ(side->leftArrow->getHeight(), 3);
  EXPECT_FLOAT_EQ(side->rightArrow->getHeight(), 3);
  EXPECT_FLOAT_EQ(side->getFamilyAlpha(), 0.9f);
  EXPECT_TRUE(side->showing);
  // Growing to 20 x 6 keeps the same 3-unit margin: the strip becomes 20 - 3 = 17 wide and the
  // arrows 6 - 1 = 5 tall.
  side->setDimensions(20, 6, 0);
  EXPECT_FLOAT_EQ(side->container->getWidth(), 17) << "the strip follows the panel";
  EXPECT_FLOAT_EQ(side->rightArrow->getHeight(), 5);
}

TEST_F(SideMenus, CommandsFillTheStripAndSetItsOptions) {
  const std::string reply = run("addTextureItem 0");
  ASSERT_EQ(side->items.size(), 1u);
  Widget* picture = side->items[0];
  // The reply to an add command is the new item's id as text.
  EXPECT_EQ(reply, std::to_string(picture->id));
  EXPECT_EQ(picture->getDimensions(), V3f(3, 3, 0));
  EXPECT_EQ(picture->getTexture(), nullptr);
  EXPECT_EQ(picture->parent, side->container);
  // A 3-high item sits half a unit down in the 4-high strip, which centres it: (4 - 3) / 2 = 0.5.
  EXPECT_EQ(picture->getPosition(), V3f(0, 0.5f, 0));

  Widget* loose = new Widget(nullptr);
  loose->setWidth(5);
  EXPECT_EQ(run("addWidgetItem " + std::to_string(loose->id)), std::to_string(loose->id));
  EXPECT_EQ(loose->parent, side->container);
  // Adding gives it the pictures' height of 3 but leaves its width alone.
  EXPECT_FLOAT_EQ(loose->getHeight(), 3);
  EXPECT_FLOAT_EQ(loose->getWidth(), 5) << "its width stays";
  // 3.1 is the first item's width of 3 plus the default spacing of 0.1.
  EXPECT_FLOAT_EQ(loose->getX(), 3.1f);

  run("setItemSpacing 0.5");
  // With spacing 0.5 the second item moves to 3 + 0.5 = 3.5.
  EXPECT_FLOAT_EQ(loose->getX(), 3.5f) << "items already there are re-spaced";

  // Refused: an id that names nothing, or the menu itself.
  {
    Captured errors(errorPrinter);
    // Each refusal gives an empty reply and prints one error, and the item count stays at two.
    EXPECT_EQ(run("addWidgetItem 999999"), "");
    EXPECT_EQ(run("addWidgetItem " + std::to_string(side->id)), "");
    EXPECT_EQ(errors.count("cannot add widget"), 2) << errors.text();
  }
  EXPECT_EQ(side->items.size(), 2u);

  // Blanks around the word and upper case letters are both accepted.
  run("setRaiseOnMouseOver  TRUE ");
  EXPECT_TRUE(side->raiseOnMouseOver);
  {
    Captured errors(errorPrinter);
    run("setRaiseOnMouseOver yes");
    EXPECT_EQ(errors.count("incorrect arguments"), 1) << errors.text();
  }
  EXPECT_TRUE(side->raiseOnMouseOver) << "a wrong word changes nothing";
  run("setRaiseOnMouseOver false");
  EXPECT_FALSE(side->raiseOnMouseOver);
}

TEST_F(SideMenus, HoldingAnArrowScrollsTheStripAndTheStripClipsItsItems) {
  std::vector<ImageButton*> pictures;
  // The items sit at x 0, 3.1, 6.2, 9.3, 12.4 and 15.5, so the last one ends at 18.5.
  for (int i = 0; i < 6; ++i) pictures.push_back(addPicture());
  // Six 3-wide items 0.1 apart: 18.5 units in a 12-unit strip.
  ImageButton* straddling = pictures[3];
  ASSERT_FLOAT_EQ(straddling->getX(), 9.3f);
  const V3f menuAt = side->getPosition();
  const float y = menuAt[1] + 2;
  // 11.9 into the strip lies on pictures[3], which spans 9.3 to 12.3. 12.2 also lies on that item
  // but beyond the strip's 12 units.
  move(menuAt[0] + 1.5f + 11.9f, y);
  EXPECT_EQ(ws->mousedOverWidget, straddling) << "inside the strip";
  move(menuAt[0] + 1.5f + 12.2f, y);
  EXPECT_NE(ws->mousedOverWidget, straddling) << "its part beyond the strip is clipped away";

  const V3f right = centreOf(side->rightArrow);
  press(right[0], right[1]);
  frames(5);
  // Scrolling shows as a negative sub-x of the container.
  const float moved = side->container->getSubX();
  EXPECT_LT(moved, -0.5f);
  EXPECT_GT(moved, -6.5f);
  release(right[0], right[1]);
  frames(10);
  EXPECT_FLOAT_EQ(side->container->getSubX(), moved) << "releasing stops the strip where it is";

  press(right[0], right[1]);
  frames(60);
  release(right[0], right[1]);
  // -6.5 is 12 - 18.5, the point where the last item's right edge meets the strip's right edge.
  EXPECT_NEAR(side->container->getSubX(), -6.5f, 1e-4) << "the far end of the items";
  move(menuAt[0] + 1.5f + 11.9f, y);
  // Scrolled by -6.5, pictures[5] spans 9 to 12, so 11.9 into the strip now falls on it.
  EXPECT_EQ(ws->mousedOverWidget, pictures[5]);

  const V3f left = centreOf(side->leftArrow);
  press(left[0], left[1]);
  frames(60);
  release(left[0], left[1]);
  EXPECT_NEAR(side->container->getSubX(), 0.0f, 1e-4);
}

TEST_F(SideMenus, ItemsRiseUnderTheMouseOnlyWhileRaisingIsOn) {
  ImageButton* a = addPicture();
  ImageButton* b = addPicture();
  const V3f overA = centreOf(a);
  // (1, 30) lies well outside the menu, which is at (2, 2) and only 4 units high.
  const V3f outside(1, 30, 0);

  move(overA[0], overA[1]);
  frames(15);
  EXPECT_FLOAT_EQ(a->getZ(), 0) << "raising is off";
  move(outside[0], outside[1]);

  side->setRaiseOnMouseOver(true);
  move(overA[0], overA[1]);
  frames(5);
  // Five frames into the rise, z is part way; ten more frames bring z to 1 and alpha to 1.1.
  EXPECT_GT(a->getZ(), 0.1f);
  EXPECT_LT(a->getZ(), 0.9f);
  frames(10);
  EXPECT_FLOAT_EQ(a->getZ(), 1);
  EXPECT_FLOAT_EQ(a->getPersonalAlpha(), 1.1f);
  // Only the item under the mouse rises.
  EXPECT_FLOAT_EQ(b->getZ(), 0);

  move(outside[0], outside[1]);
  frames(15);
  EXPECT_FLOAT_EQ(a->getZ(), 0);
  EXPECT_FLOAT_EQ(a->getPersonalAlpha(), 1);
  EXPECT_FALSE(a->hasAnimation(SideMenu::raisingAnimationName)) << "the sunk item loses its animation";

  // Leaving and coming back at once turns the running animation round.
  move(overA[0], overA[1]);
  // Six frames in, the rise is still running, so the same animation object can be checked after
  // the mouse leaves and returns.
  frames(6);
  AnimationBase* rising = a->getAnimation(SideMenu::raisingAnimationName);
  ASSERT_NE(rising, nullptr);
  move(outside[0], outside[1]);
  frames(2);
  move(overA[0], overA[1]);
  // Coming back within two frames reuses the running animation and sets it Forward, rather than
  // making a new one.
  EXPECT_EQ(a->getAnimation(SideMenu::raisingAnimationName), rising);
  EXPECT_EQ(rising->direction, AnimationBase::Forward);
  frames(15);
  EXPECT_FLOAT_EQ(a->getZ(), 1);
  EXPECT_TRUE(a->hasAnimation(SideMenu::raisingAnimationName));

  // Turning raising off leaves a raised item where it is.
  side->setRaiseOnMouseOver(false);
  // With raising switched off, leaving the item does not sink it.
  move(outside[0], outside[1]);
  frames(15);
  EXPECT_FLOAT_EQ(a->getZ(), 1);
}

TEST_F(SideMenus, FoldingTakesTwentyFramesOrEightyWithShiftAndLeavesTheMenuHiddenAtFullSize) {
  const int quick = foldFrames("fold");
  // A normal fold or unfold takes 20 frames; the bounds allow up to two frames of slack.
  EXPECT_GE(quick, 20);
  EXPECT_LE(quick, 22);
  EXPECT_FALSE(side->showing);
  EXPECT_FLOAT_EQ(side->getWidth(), 15);
  EXPECT_FLOAT_EQ(side->getFamilyAlpha(), 0.9f);
  EXPECT_FLOAT_EQ(side->rotations[1], 89) << "the rotation has no pre-condition";

  const int opening = foldFrames("unfold");
  EXPECT_GE(opening, 20);
  EXPECT_LE(opening, 22);
  EXPECT_TRUE(side->showing);
  EXPECT_FLOAT_EQ(side->getWidth(), 15);
  EXPECT_FLOAT_EQ(side->rotations[1], 0);
  EXPECT_FLOAT_EQ(side->getFamilyAlpha(), 0.9f);

  // Holding Shift makes the fold four times slower: 80 frames instead of 20.
  app->modifierState = ShiftModifier;
  const int slow = foldFrames("fold");
  EXPECT_GE(slow, 80);
  EXPECT_LE(slow, 82);
  EXPECT_FALSE(side->showing);
  // Clearing the modifier makes the following unfold run at normal speed.
  app->modifierState = 0;
  foldFrames("unfold");
  EXPECT_TRUE(side->showing);
}

}  // namespace

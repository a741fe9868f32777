// Tooltips following their target's pointer and showing after a rest; paragraphs laid out by the
// rich text display with their marks and scroll bar; the colour picker window's layout and colour.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "widgets/ColorPicker.h"
#include "widgets/ColorPickerDisplay.h"
#include "widgets/GrayscaleSlider.h"
#include "widgets/RichTextDisplay.h"
#include "widgets/Tooltip.h"

namespace {

class TooltipTest : public TextFixture {
 protected:
  void TearDown() override {
    // The default threshold is static and shared across tests; one test changes it by command, so
    // it is reset to 60 before the fixture's own teardown.
    Tooltip::defaultMouseOverThreshold = 60.0f;
    TextFixture::TearDown();
  }
  Tooltip* tooltip(Widget* target, const std::string& text) {
    // The display gets the test face before the text is set, so the tooltip sizes itself with it.
    Tooltip* t = new Tooltip(target, "");
    useFace(t->display);
    t->setText(text);
    return t;
  }
  void pointer(Widget* target, int32_t kind, float x, float y) {
    InputEvent e;
    e.kind = kind;
    // Pointer events carry their position as a hit point in GUI units.
    e.hitPoint = Vertex<3, float>(x, y, 0);
    target->dispatchEvent(e, true);
  }
  // Updates until the tooltip shows; the number of updates it took.
  int updatesUntilShown(Tooltip* t) {
    // Gives up after 1000 updates and returns -1 if the tooltip never shows.
    for (int n = 1; n <= 1000; ++n) {
      t->update(1);
      if (t->showing) return n;
    }
    return -1;
  }
};

TEST_F(TooltipTest, ShowsAfterTheThresholdAndHidesWhenThePointerLeaves) {
  Widget* slot = new Widget(nullptr);
  slot->setDimensions(4, 4, 1);
  Tooltip* t = tooltip(slot, "stone");
  EXPECT_FALSE(t->showing);
  // Draw priority 1000 puts the tooltip over ordinary widgets.
  EXPECT_EQ(t->getDrawPriority(), 1000);
  t->update(1);
  EXPECT_FALSE(t->showing) << "no count while the pointer is away";

  pointer(slot, MouseEnter, 2, 3);
  // The tooltip sits half a unit right of the pointer at its height: (2.5, 3) for a pointer at (2,
  // 3).
  EXPECT_FLOAT_EQ(t->getX(), 2.5f);
  EXPECT_FLOAT_EQ(t->getY(), 3.0f);
  // Each update of 1 adds to the count, and the default threshold of 60 shows it on the 60th.
  EXPECT_EQ(updatesUntilShown(t), 60);

  pointer(slot, MouseMove, 3, 1);
  EXPECT_FLOAT_EQ(t->getX(), 3.5f);
  EXPECT_TRUE(t->showing) << "moving does not restart the count";
  pointer(slot, MouseExit, 3, 1);
  EXPECT_FALSE(t->showing);
  // Leaving hides the tooltip and resets the count to 0.
  EXPECT_EQ(t->mouseOverTime, 0.0f);
}

TEST_F(TooltipTest, TheDefaultThresholdAppliesToLaterTooltipsOnly) {
  Widget* slot = new Widget(nullptr);
  Tooltip* before = tooltip(slot, "a");
  // Changes the default for tooltips made later; `before` keeps its 60, `after` gets 30.
  before->runCommand("setDefaultMouseOverTime 30");
  Tooltip* after = tooltip(slot, "b");
  EXPECT_FLOAT_EQ(before->mouseOverThreshold, 60.0f);
  EXPECT_FLOAT_EQ(after->mouseOverThreshold, 30.0f);
  pointer(slot, MouseEnter, 0, 0);
  EXPECT_EQ(updatesUntilShown(after), 30);
  after->runCommand("setMouseOverThreshold 5");
  EXPECT_FLOAT_EQ(after->mouseOverThreshold, 5.0f);
  Capture errors(errorPrinter);
  // Without its number the command fails and prints one error.
  after->runCommand("setMouseOverTime");
  EXPECT_EQ(errors.count("failed, incorrect arguments"), 1u);
}

TEST_F(TooltipTest, ItFitsShortTextsAndKeepsItsSizeForLongOnes) {
  Widget* slot = new Widget(nullptr);
  Tooltip* t = tooltip(slot, "abcd");
  // "abcd" is 4 wide and 1 tall; the tooltip adds 1 to the width and 0.75 to the height.
  EXPECT_FLOAT_EQ(t->getWidth(), 5.0f);
  EXPECT_FLOAT_EQ(t->getHeight(), 1.75f);
  // Longer texts wrap inside the 9-unit display, and the tooltip fits the wrapped lines.
  t->setText("abcdefghijkl");
  EXPECT_FLOAT_EQ(t->getWidth(), 9.5f) << "\"abcdefghi\" on the first line, the i half a unit wide";
  EXPECT_FLOAT_EQ(t->getHeight(), 1 + 0.8f + 0.75f);
  // Only a glyph wider than the display itself makes the text 9 or wider: then the size stays.
  t->display->format.fontSize = 4;
  t->setText("W");
  EXPECT_FLOAT_EQ(t->getWidth(), 9.5f);
  EXPECT_FLOAT_EQ(t->getHeight(), 1 + 0.8f + 0.75f);
  t->display->format.fontSize = 1;
  // Back at size 1, "ab" set by command gives 2 + 1 = 3.
  t->runCommand("setText ab");
  EXPECT_FLOAT_EQ(t->getWidth(), 3.0f);
}

TEST_F(TooltipTest, NearTheRightEdgeItFlipsToThePointersLeft) {
  Widget* slot = new Widget(nullptr);
  Tooltip* t = tooltip(slot, "abcd");
  // Two units from the right edge there is no room on the pointer's right, so the tooltip ends 0.5
  // left of it.
  const float right = static_cast<float>(ws->guiWidth) - 2;
  pointer(slot, MouseMove, right, 5);
  EXPECT_FLOAT_EQ(t->getX(), right - t->getWidth() - 0.5f);
}

// The pointer cannot rest on a target that is no longer seen, whatever took it out of sight: no
// "mouse exited" comes until the pointer moves, yet the tooltip goes at once and does not come
// back by itself when the window is shown again.
TEST_F(TooltipTest, ItGoesWhenItsTargetOrAWindowAroundItIsHidden) {
  struct Case {
    const char* how;
    std::function<void(Widget* window, Widget* slot)> takeAway;
    std::function<void(Widget* window, Widget* slot)> bringBack;
  } cases[] = {
      {"window hidden", [](Widget* w, Widget*) { w->hide(false); }, [](Widget* w, Widget*) { w->show(false); }},
      {"window's shown flag cleared directly", [](Widget* w, Widget*) { w->showing = false; },
       [](Widget* w, Widget*) { w->showing = true; }},
      {"target hidden", [](Widget*, Widget* s) { s->hide(false); }, [](Widget*, Widget* s) { s->show(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Each pass gets its own window and target so one case cannot affect the next.
    Widget* window = new Widget(nullptr);
    Widget* slot = new Widget(window);
    Tooltip* t = tooltip(slot, "stone");
    pointer(slot, MouseEnter, 2, 3);
    ASSERT_GT(updatesUntilShown(t), 0);
    c.takeAway(window, slot);
    // One update after the target goes out of sight hides the tooltip and clears the count.
    t->update(1);
    EXPECT_FALSE(t->showing);
    EXPECT_EQ(t->mouseOverTime, 0.0f);
    c.bringBack(window, slot);
    for (int i = 0; i < 100; ++i) t->update(1);
    EXPECT_FALSE(t->showing) << "only a pointer entering again starts the count";
    pointer(slot, MouseEnter, 2, 3);
    EXPECT_EQ(updatesUntilShown(t), 60);

    // Taken away while the count runs, it never shows.
    pointer(slot, MouseExit, 2, 3);
    pointer(slot, MouseEnter, 2, 3);
    for (int i = 0; i < 30; ++i) t->update(1);
    c.takeAway(window, slot);
    for (int i = 0; i < 100; ++i) t->update(1);
    EXPECT_FALSE(t->showing);
    // Removes this pass's window, with its target and tooltip.
    window->die();
  }
}

TEST_F(TooltipTest, ItDiesWithItsTarget) {
  Widget* slot = new Widget(nullptr);
  Tooltip* t = tooltip(slot, "x");
  slot->die();
  // When the target dies, its tooltip is queued for deletion with it.
  EXPECT_TRUE(app->pendingDeletions.count(t));
}

class RichTextTest : public TextFixture {
 protected:
  RichTextDisplay* page(float width, float height) {
    RichTextDisplay* r = new RichTextDisplay(nullptr);
    r->setDimensions(width, height, 1);
    return r;
  }
  // Gives every paragraph display the test typeface before laying out again.
  void layOut(RichTextDisplay* r, std::vector<std::string> paragraphs) {
    // The first layout creates one display per paragraph; these get the test face and the text is
    // laid out again so sizes use it. A copy is passed first because setParagraphs strips the
    // marks from the strings it is given.
    std::vector<std::string> copy = paragraphs;
    r->setParagraphs(copy);
    for (TextDisplay* d : r->paragraphDisplays) useFace(d);
    r->setParagraphs(paragraphs);
  }
};

TEST_F(RichTextTest, HeadingsGapsAndCentredParagraphs) {
  RichTextDisplay* r = page(20, 30);
  // Five strings give four displays: "<b>" makes a heading, the empty string makes no display,
  // "<c>" centres, and only the first mark of "<c><b>kept" is read.
  std::vector<std::string> paragraphs = {"<b>Title", "", "body text", "<c>middle", "<c><b>kept"};
  std::vector<std::string> shown = paragraphs;
  layOut(r, paragraphs);
  r->setParagraphs(shown);
  EXPECT_EQ(shown[0], "Title") << "the marks leave the caller's strings";
  ASSERT_EQ(r->paragraphDisplays.size(), 4u);
  TextDisplay* title = r->paragraphDisplays[0];
  EXPECT_FLOAT_EQ(title->format.fontSize, 1.6f);
  // The heading sits at (1, 1) and spans 20 - 2 = 18.
  EXPECT_FLOAT_EQ(title->getY(), 1.0f);
  EXPECT_FLOAT_EQ(title->getX(), 1.0f);
  EXPECT_FLOAT_EQ(title->getWidth(), 18.0f);
  TextDisplay* body = r->paragraphDisplays[1];
  EXPECT_FLOAT_EQ(body->format.fontSize, 1.2f);
  // The body starts below the heading's text height plus 1.2.
  EXPECT_FLOAT_EQ(body->getY(), 1.0f + title->getTextBounds().height + 1.2f);
  EXPECT_EQ(r->paragraphDisplays[2]->horizontalAlignment, Centered);
  EXPECT_EQ(r->paragraphDisplays[3]->getText(), "<b>kept");
  EXPECT_FLOAT_EQ(r->paragraphDisplays[3]->format.fontSize, 1.2f);
  EXPECT_EQ(r->scrollBar, nullptr);

  std::vector<std::string> bare = {"<b>"};
  r->setParagraphs(bare);
  // A mark with nothing after it leaves empty text.
  EXPECT_EQ(r->paragraphDisplays[0]->getText(), "");
}

TEST_F(RichTextTest, AScrollBarComesAndGoesWithTheTextsHeight) {
  RichTextDisplay* r = page(20, 5);
  std::string tall;
  // Eighty words cannot fit in 5 units of height, so a scroll bar appears.
  for (int i = 0; i < 20; ++i) tall += "word word word word ";
  layOut(r, {tall});
  ASSERT_NE(r->scrollBar, nullptr);
  // With the bar present, the paragraph narrows to 20 - 2 - 0.8 = 17.2.
  EXPECT_FLOAT_EQ(r->paragraphDisplays[0]->getWidth(), 20 - 2 - 0.8f);
  layOut(r, {"short"});
  EXPECT_EQ(r->scrollBar, nullptr);

  RichTextDisplay* flat = page(20, 1);
  layOut(flat, {tall});
  // A page only 1 tall gets no scroll bar even for the tall text.
  EXPECT_EQ(flat->scrollBar, nullptr) << "a height of 1 never scrolls";
}

class ColorPickerWindowTest : public TextFixture {};

TEST_F(ColorPickerWindowTest, ShrinkingByTheCornerKeepsEveryPartOnThePicker) {
  ColorPicker* picker = new ColorPicker(nullptr, 15.5f, 12);
  struct Case {
    float dx, dy;
  };
  // Far up and left, then tall and narrow, then back to a plain size.
  for (const Case& c : {Case{-100, -100}, Case{0, 30}, Case{10, -20}}) {
    // Resizes by the corner, first far past zero, then tall and narrow, then back to a plain size;
    // every part must keep a positive size.
    picker->resizeBy(c.dx, c.dy);
    EXPECT_GT(picker->getStoredWidth(), 0) << c.dx << "," << c.dy;
    EXPECT_GT(picker->getStoredHeight(), 0);
    EXPECT_GT(picker->display->getStoredWidth(), 0);
    EXPECT_GT(picker->slider->getStoredHeight(), 0);
    for (TextDisplay* line : {picker->redText, picker->greenText, picker->blueText}) {
      EXPECT_GT(line->getStoredWidth(), 0) << "a line never spans the picker from its left edge";
      // Each text line must end within the picker's width plus 1.
      EXPECT_LE(line->getX() + line->getWidth(), picker->getWidth() + 1.0f + 1e-4f);
    }
  }
}

TEST_F(ColorPickerWindowTest, LaysOutItsPartsAndReportsTheMixedColour) {
  ColorPicker* picker = new ColorPicker(nullptr, 15.5f, 12);
  // On a 15.5 by 12 picker, the colour field is 9.3 wide at x 0.5, the slider at x 10.3 and the
  // swatch at y 10.3.
  EXPECT_NEAR(picker->display->getWidth(), 9.3f, 1e-4);
  EXPECT_FLOAT_EQ(picker->display->getX(), 0.5f);
  EXPECT_NEAR(picker->slider->getX(), 10.3f, 1e-4);
  EXPECT_NEAR(picker->swatch->getY(), 10.3f, 1e-4);
  EXPECT_NEAR(picker->redText->getX(), 12.0f, 1e-4);
  // The text lines start at x 12 and fill the remaining 15.5 - 12 = 3.5; there is no alpha line.
  EXPECT_NEAR(picker->redText->getWidth(), 3.5f, 1e-4);
  EXPECT_NEAR(picker->blueText->getY(), 3.5f, 1e-4);
  EXPECT_EQ(picker->redText->getText(), "R: 0.5");
  EXPECT_EQ(picker->alphaText, nullptr);

  std::vector<Vertex<4, float>> reported;
  // Derives from Principis so the signal registry can connect it, and records each colour the
  // picker reports.
  struct Recorder : Principis {
    std::vector<Vertex<4, float>>* out;
    void color(Vertex<4, float> c) { out->push_back(c); }
  } recorder;
  recorder.out = &reported;
  getSignalRegistry()->connect(picker, "selection changed", &recorder, &Recorder::color);
  // Hue 0 at full saturation with the slider at 0.25 should report red 0.5 and green 0, and the
  // swatch shows that same colour.
  picker->display->setHueSaturation(0, 1);
  picker->slider->setValue(0.25f);
  ASSERT_FALSE(reported.empty());
  const Vertex<4, float> c = picker->getColor();
  EXPECT_NEAR(c[0], 0.5f, 1e-5);
  EXPECT_NEAR(c[1], 0.0f, 1e-5);
  EXPECT_TRUE((picker->swatch->getPersonalColor() == c));
  picker->display->setColor(Vertex<4, float>(1.0f / 3, 0, 0, 1));
  picker->slider->setValue(0.5f);
  // Red 1/3 prints to three decimals as "R: 0.333".
  EXPECT_EQ(picker->redText->getText(), "R: 0.333");

  picker->setWidth(20);
  picker->setHeight(20);
  // At 20 by 20 the field is 20 - 1.5 - 1.2 = 17.3 wide.
  EXPECT_NEAR(picker->display->getWidth(), 20 - 1.5f - 1.2f, 1e-4) << "resizing lays the parts out again";
}

}  // namespace

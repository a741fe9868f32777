// The widget text commands, run as command lines through runCommand: each case gives the line,
// the reply, the state it leaves and how many wrong-argument messages it prints.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BehaviourTestSupport.h"
#include "GuiTestSupport.h"
#include "graphics/LATexture.h"

namespace {

class WidgetCommands : public GuiFixture {};

// One row of the command table. It holds the command line, the exact reply expected, how many
// wrong-argument messages the run must print, a check run afterwards and an optional setup run
// before the command.
struct CommandCase {
  std::string line;
  std::string reply;
  int wrongArguments;  // "failed, incorrect arguments" messages
  std::function<void(Widget&)> check;
  std::function<void(Widget&)> prepare = nullptr;
};

// Substring counted in the captured error output for each wrong-argument failure.
const char* const kWrong = "failed, incorrect arguments";

void expectV3(const Vertex<3, float>& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v[0], x);
  EXPECT_FLOAT_EQ(v[1], y);
  EXPECT_FLOAT_EQ(v[2], z);
}

void expectV4(const Vertex<4, float>& v, float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(v[0], r);
  EXPECT_FLOAT_EQ(v[1], g);
  EXPECT_FLOAT_EQ(v[2], b);
  EXPECT_FLOAT_EQ(v[3], a);
}

TEST_F(WidgetCommands, LinesChangeTheWidgetOrAnswerAsTheTableSays) {
  // Notable rows: position takes two or three values, with z defaulting to 0, while one or four
  // are rejected and leave it at 0. Two dimensions keep depth 1, and three colour values keep
  // alpha 1. A draw priority of 3.9 is stored as 3. A numeric texture id that names nothing leaves
  // the texture null without an error, but a non-number counts as one. Flag and orientation names
  // must match case exactly, while setOrientation accepts quotes, spaces and any case.
  const std::vector<CommandCase> cases = {
      {"setPosition 1,2", "", 0, [](Widget& w) { expectV3(w.position, 1, 2, 0); }},
      {"setPosition 1,2,3", "", 0, [](Widget& w) { expectV3(w.position, 1, 2, 3); }},
      {"setPosition 1", "", 1, [](Widget& w) { expectV3(w.position, 0, 0, 0); }},
      {"setPosition 1,2,3,4", "", 1, [](Widget& w) { expectV3(w.position, 0, 0, 0); }},
      {"setY 2.5", "", 0, [](Widget& w) { expectV3(w.position, 0, 2.5f, 0); }},
      {"setZ", "", 1, [](Widget& w) { expectV3(w.position, 0, 0, 0); }},
      {"translate 1,1", "", 0, [](Widget& w) { expectV3(w.position, 2, 3, 0); },
       [](Widget& w) { w.setPosition(1, 2, 0); }},
      {"setSubPosition 0,-3", "", 0, [](Widget& w) { expectV3(w.subPosition, 0, -3, 0); }},
      {"subTranslate 1,2,3", "", 0, [](Widget& w) { expectV3(w.subPosition, 1, 2, 3); }},
      {"setRotations 90,0,45", "", 0, [](Widget& w) { expectV3(w.rotations, 90, 0, 45); }},
      {"setRotations 90,0", "", 1, [](Widget& w) { expectV3(w.rotations, 0, 0, 0); }},
      {"rotate 0,0,10", "", 0, [](Widget& w) { expectV3(w.rotations, 0, 0, 10); }},
      {"setDimensions 4,3", "", 0, [](Widget& w) { expectV3(w.dimensions, 4, 3, 1); }},
      {"setDimensions 4,3,2", "", 0, [](Widget& w) { expectV3(w.dimensions, 4, 3, 2); }},
      {"setWidth 7", "", 0, [](Widget& w) { expectV3(w.dimensions, 7, 1, 1); }},
      {"setPersonalColor 1,0,0", "", 0, [](Widget& w) { expectV4(w.personalColor, 1, 0, 0, 1); }},
      {"setFamilyColor 0.5,0.5,0.5,0.25", "", 0,
       [](Widget& w) { expectV4(w.familyColor, 0.5f, 0.5f, 0.5f, 0.25f); }},
      {"setFamilyColor 1,1", "", 1, [](Widget& w) { expectV4(w.familyColor, 1, 1, 1, 1); }},
      {"setDrawPriority 3.9", "", 0, [](Widget& w) { EXPECT_EQ(w.drawPriority, 3); }},
      {"setTexture 0", "", 0, [](Widget& w) { EXPECT_EQ(w.texture, nullptr); }},
      {"setTexture 4000000", "", 0, [](Widget& w) { EXPECT_EQ(w.texture, nullptr); }},
      {"setTexture brick", "", 1, [](Widget& w) { EXPECT_EQ(w.texture, nullptr); }},
      {"setTextureByName no-such-texture", "", 1, [](Widget& w) { EXPECT_EQ(w.texture, nullptr); }},
      {"setMouseOverCursorByName no-such-texture", "", 1,
       [](Widget& w) { EXPECT_EQ(w.mouseOverCursor, nullptr); }},
      {"orientFrom Center", "", 0,
       [](Widget& w) {
         // orientFrom sets both the parent and the personal anchor.
         EXPECT_EQ(w.orientationFromParent, Center);
         EXPECT_EQ(w.orientationFromPersonal, Center);
       }},
      {"orientFromParent BottomRight", "", 0,
       [](Widget& w) {
         // orientFromParent changes only the parent anchor; the personal anchor keeps its TopLeft
         // default.
         EXPECT_EQ(w.orientationFromParent, BottomRight);
         EXPECT_EQ(w.orientationFromPersonal, TopLeft);
       }},
      {"orientFrom center", "", 1, [](Widget& w) { EXPECT_EQ(w.orientationFromParent, TopLeft); }},
      {"addDrawingFlag FlipHorizontal", "", 0, [](Widget& w) { EXPECT_EQ(w.drawingFlags, 0x2000u); }},
      {"addDrawingFlag fliphorizontal", "", 1, [](Widget& w) { EXPECT_EQ(w.drawingFlags, 0u); }},
      {"addDrawingFlag", "", 1, [](Widget& w) { EXPECT_EQ(w.drawingFlags, 0u); }},
      {"removeDrawingFlag ExternalBorder", "", 0, [](Widget& w) { EXPECT_EQ(w.drawingFlags, 0x1u); },
       [](Widget& w) { w.addDrawingFlag(0x1E0001); }},
      {"addUsageFlag Draggable", "", 0, [](Widget& w) { EXPECT_EQ(w.usageFlags, 1u); }},
      {"addUsageFlag FlipHorizontal", "", 1, [](Widget& w) { EXPECT_EQ(w.usageFlags, 0u); }},
      {"removeUsageFlag HideOnEscape", "", 0, [](Widget& w) { EXPECT_EQ(w.usageFlags, 2u); },
       [](Widget& w) { w.addUsageFlag(6); }},
      {"setOrientation \" vertiCAL \"", "", 0, [](Widget& w) { EXPECT_EQ(w.layoutOrientation, Vertical); }},
      {"setOrientation diagonal", "", 1, [](Widget& w) { EXPECT_EQ(w.layoutOrientation, Horizontal); }},
      {"makeProportional x,Depth,Height", "", 1, [](Widget& w) { EXPECT_EQ(w.proportionalFlags, 1 | 16); }},
      {"makeProportional", "", 0, [](Widget& w) { EXPECT_EQ(w.proportionalFlags, 0); }},
      {"hide false", "", 0,
       [](Widget& w) {
         // "hide false" hides at once and starts no fade child.
         EXPECT_FALSE(w.showing);
         EXPECT_TRUE(w.children.empty()) << "no fade";
       }},
      {"hide True", "", 0, [](Widget& w) { EXPECT_FALSE(w.showing); }},
      {"hide true", "", 0,
       [](Widget& w) {
         // Only the exact "true" asks for the fade: the "hide True" row above hides at once. Here
         // the widget stays showing while the one fade child runs.
         EXPECT_TRUE(w.showing) << "fading out";
         EXPECT_EQ(w.children.size(), 1u);
       }},
      {"show", "", 0, [](Widget& w) { EXPECT_TRUE(w.showing); }, [](Widget& w) { w.hide(false); }},
      {"getDimensions", "1,1,1", 0, nullptr},
      {"getDimensions", "-2,3,1", 0, nullptr, [](Widget& w) { w.setDimensions(-2, 3, 1); }},
      {"getPosition", "1.5,-2,0", 0, nullptr, [](Widget& w) { w.setPosition(1.5f, -2, 0); }},
      {"getX", "0.25", 0, nullptr, [](Widget& w) { w.setX(0.25f); }},
      {"getWidth", "3", 0, nullptr, [](Widget& w) { w.setWidth(3); }},
      {"getShowing", "true", 0, nullptr},
      {"getShowing", "false", 0, nullptr, [](Widget& w) { w.hide(false); }},
      {"getHasMouseOverCursor", "false", 0, nullptr},
      {"getNeedsVerticalScrollBar", "false", 0, nullptr},
      {"getNeedsHorizontalScrollBar", "false", 0, nullptr},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.line);
    Widget* w = new Widget(nullptr);
    // Setup runs before errors are captured, so its output never counts against the row.
    if (c.prepare) c.prepare(*w);
    Captured errors(errorPrinter);
    const std::string reply = w->runCommand(c.line);
    EXPECT_EQ(reply, c.reply);
    EXPECT_EQ(errors.count(kWrong), c.wrongArguments) << errors.text();
    if (c.check) c.check(*w);
    // Each row gets a fresh widget, which is removed afterwards so rows cannot affect one another.
    w->die();
  }
}

TEST_F(WidgetCommands, ScrollBarQueriesFollowTheChildrenThatStickOut) {
  Widget* box = new Widget(nullptr);
  box->setDimensions(10, 10, 1);
  Widget* child = new Widget(box);
  child->setDimensions(4, 4, 1);
  // The 4 x 4 child at y -1 sticks one unit above the 10 x 10 box but lies within it horizontally
  // (2 to 6).
  child->setPosition(2, -1, 0);
  EXPECT_EQ(box->runCommand("getNeedsVerticalScrollBar"), "true")
      << "the child lies partly above the top edge";
  EXPECT_EQ(box->runCommand("getNeedsHorizontalScrollBar"), "false");
  // At x 8 the child reaches 12, past the width of 10, while y 2 to 6 fits.
  child->setPosition(8, 2, 0);
  EXPECT_EQ(box->runCommand("getNeedsVerticalScrollBar"), "false");
  EXPECT_EQ(box->runCommand("getNeedsHorizontalScrollBar"), "true");
  child->addDrawingFlag(SubPositionIndependent);
  EXPECT_EQ(box->runCommand("getNeedsHorizontalScrollBar"), "false") << "independent children are left out";
}

TEST_F(WidgetCommands, TextureIdsNameNumberedTextures) {
  LATexture* texture = new LATexture(2, 2);
  Widget* w = new Widget(nullptr);
  // The argument is the texture's numericId in decimal; the command resolves it back to the same
  // texture object.
  w->runCommand("setTexture " + std::to_string(texture->numericId));
  EXPECT_EQ(w->texture, texture);
  w->runCommand("setAltTexture " + std::to_string(texture->numericId));
  EXPECT_EQ(w->altTexture, texture);
  delete texture;
}

TEST_F(WidgetCommands, ParentAndArrangeAfterReachOnlyExistingWidgets) {
  Widget* parent = new Widget(nullptr);
  Widget* child = new Widget(parent);
  EXPECT_EQ(child->runCommand("getParent"), std::to_string(parent->id));
  EXPECT_EQ(child->runCommand("getParentWidget"), std::to_string(parent->id));
  {
    Captured errors(errorPrinter);
    // A top-level widget answers "0" and writes a message marked "<!>" to the error output.
    EXPECT_EQ(parent->runCommand("getParent"), "0");
    EXPECT_NE(errors.text().find("<!>"), std::string::npos) << "a top-level widget is told it has no parent";
  }

  Widget* left = new Widget(nullptr);
  left->setPosition(2, 3, 5);
  left->setWidth(4);
  Widget* right = new Widget(nullptr);
  right->runCommand("arrangeAfter " + std::to_string(left->id) + ",0.5");
  // left ends at 2 + 4 = 6, and the gap of 0.5 puts right at x 6.5. y is copied from left (3), but
  // z is not: it stays 0, not left's 5.
  expectV3(right->position, 6.5f, 3, 0);
  right->runCommand("placeAfter " + std::to_string(left->id) + ",1");
  // The same rule with gap 1 gives 6 + 1 = 7.
  expectV3(right->position, 7, 3, 0);
  // An unknown id and a non-numeric id both report that no widget has the id, and both leave the
  // position at 7.
  for (const char* line : {"arrangeAfter 99999,1", "placeAfter nonsense,1"}) {
    Captured errors(errorPrinter);
    right->runCommand(line);
    EXPECT_NE(errors.text().find("no widget has that id"), std::string::npos) << line;
    expectV3(right->position, 7, 3, 0);
  }
  Captured errors(errorPrinter);
  // A single argument, with the gap missing, counts as one wrong-argument failure.
  right->runCommand("arrangeAfter 1");
  EXPECT_EQ(errors.count(kWrong), 1);
}

TEST_F(WidgetCommands, DestroyAllChildrenTakesWidgetsAndAnimations) {
  Widget* box = new Widget(nullptr);
  Widget* a = new Widget(box);
  new Widget(box);
  // a's fade becomes a's child; box's own fade makes box's third child, next to a and the unnamed
  // widget.
  a->hide(true);  // a fade: an animation child of a
  box->hide(true);
  ASSERT_EQ(box->children.size(), 3u);
  SignalCounter dying(a, "dying");
  // The command removes the fade animation as well as the two widgets. The dying counter shows a
  // is killed exactly once.
  box->runCommand("destroyAllChildren");
  EXPECT_TRUE(box->children.empty());
  EXPECT_EQ(dying.emissions, 1);
  Captured errors(errorPrinter);
  // The command takes no argument, so any extra one is rejected.
  box->runCommand("destroyAllChildren now");
  EXPECT_EQ(errors.count(kWrong), 1);
}

TEST_F(WidgetCommands, DieAndUnknownNamesFallThroughToTheEntity) {
  Widget* w = new Widget(nullptr);
  std::string reply;
  // command() matches the command name exactly, so the capitalised name is left unhandled and it
  // returns false.
  EXPECT_FALSE(w->command("SetPosition", {"1", "2"}, reply)) << "names are compared exactly";
  // Names the widget does not handle reach the entity's own commands, such as lock.
  EXPECT_TRUE(w->command("lock", {}, reply)) << "entity commands still work";
  EXPECT_EQ(w->lockCount, 1);
  SignalCounter dying(w, "dying");
  w->runCommand("die");
  EXPECT_EQ(dying.emissions, 1);
  // The "die" command removes the widget from the registry right away.
  EXPECT_EQ(ws->getWidget(w->id), nullptr);
}

}  // namespace

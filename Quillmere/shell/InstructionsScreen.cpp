/*
 * Builds the controls page from controlLines, one TextDisplay per line, stacked downward from
 * layoutCursor. A line may start with "<b>" for the larger size and then "<c>" for centring, and
 * both prefixes are stripped before display. The modal form is an inset window whose Continue
 * button hides it and gives focus to the game. The embedded form fills its parent with no
 * background and gets a scroll bar.
 */
#include "shell/InstructionsScreen.h"

#include "core/SignalRegistry_t.h"
#include "gui/WindowingSystem_t.h"
#include "shell/ArsTalpinis.h"
#include "widgets/Button.h"
#include "widgets/ScrollBar.h"
#include "widgets/TextDisplay.h"

namespace Quillmere {

namespace {

const char* const controlLines[] = {
    "<b><c>Controls",
    "<c>Press '?' in game at any time to show this menu",
    "<b>Mouse:",
    "Move the mouse to look around or steer your glider",
    "Press the left mouse button to use your selected tool, hold it down to dig",
    "Right click or Ctrl-left click to place blocks and interact with mechanisms",
    "When wiring, Shift click while over a mechanism to change the input/output target",
    "<b>Keys:",
    "<c>('key' action while walking / action while gliding)",
    "'w' move forward / accelerate",
    "'a' move left (not while gliding)",
    "'s' move backward / slow down",
    "'d' move right (not while gliding)",
    "'space bar' jump (holding space bar can help when moving up uneven terrain)",
    "'arrow keys' left/right choose the item, up/down the tool / also steer the glider",
    "'i' inventory",
    "'b' increase supply of blocks",
    "'g' toggle between gliding and walking",
    "<c>(While gliding you gain speed when aiming downward and lose speed when aiming upward)",
    "'t' throw object (only works for torches right now)",
    "'e' interact with mechanism, as with Right click (open/close door, toggle lever on/off)",
    "'esc' save and show menu, exit inventory, or cancel wiring (as appropriate)",
    "'tab' toggle block placement mode (out from clicked face / along view direction)",
    "'m' teleport to starting location",
    "'r' magical fix button, if graphics are being weird, try pressing this",
};

}  // namespace

InstructionsScreen::InstructionsScreen(Widget* parent, bool modal) : OrvelWindow(parent), modal(modal) {
  if (modal) {
    setPosition(2.0f, 2.0f, 0.0f);
    setDimensions(-4.0f, -4.0f, 1.0f);
    setPersonalColor(0.5f, 0.5f, 0.5f, 0.9f);
    setDrawPriority(100);
  } else {
    setDimensions(1.0f, 1.0f, 1.0f);
    makeProportional(ProportionalSize);
    addDrawingFlag(NoBackground);
  }
  // The lines are first copied into the lines member and are laid out from there.
  for (const char* line : controlLines) lines.emplace_back(line);
  for (const std::string& source : lines) {
    std::string line = source;
    bool bold = false, centred = false;
    // The prefixes are checked in this order, so "<b><c>" is recognised but "<c><b>" would leave
    // "<b>" in the text.
    if (line.rfind("<b>", 0) == 0) {
      line.erase(0, 3);
      bold = true;
    }
    if (line.rfind("<c>", 0) == 0) {
      line.erase(0, 3);
      centred = true;
    }
    // Height and font size take the same value, and the cursor advances by it: the first line is
    // bold (1.6), so the second starts at 1.0 + 1.6 = 2.6.
    const float size = bold ? 1.6f : 1.2f;
    auto* text = new TextDisplay(this, line);
    if (centred) {
      text->setPosition(0.0f, layoutCursor, 0.0f);
      text->setWidth(-0.01f);
      text->setHorizontalTextAlignment(Centered);
    } else {
      text->setPosition(1.0f, layoutCursor, 0.0f);
      text->setWidth(-1.0f);
    }
    text->setHeight(size);
    text->setFontSize(size);
    layoutCursor += size;
  }
  if (modal) {
    auto* next = new Button(this, "Continue");
    next->getTextDisplay()->setFontSize(2.0f);
    next->setY(2.5f);
    next->orientFromParent(BottomLeft);
    next->centerHorizontally();
    // Continue gets two handlers: the first hides this window and the second gives focus to the
    // game entity. The second is connected only when both the windowing system and the game exist.
    getSignalRegistry()->connect(next, "mouse pressed", static_cast<Widget*>(this), &Widget::hide, true);
    if (windowingSystem != nullptr && theGame != nullptr)
      getSignalRegistry()->connect(next, "mouse pressed", windowingSystem, &WindowingSystem_t::giveFocusTo,
                                   static_cast<Entity*>(theGame));
  } else {
    // Only the embedded form gets a scroll bar.
    scrollBar = new ScrollBar(this, 1);
  }
}

InstructionsScreen::~InstructionsScreen() = default;

// hide and show call Widget's own versions directly, which skips any OrvelWindow override of them.
void InstructionsScreen::hide(bool animate) { Widget::hide(animate); }
void InstructionsScreen::show(bool animate) { Widget::show(animate); }

}  // namespace Quillmere

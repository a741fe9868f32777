/*
 * Shows a text in a window with no parent, beside the pointer while it rests on a target widget.
 * The constructor builds the inner text display, starts hidden and connects the target's mouse and
 * dying signals to the target handlers. Those handlers place the window and start or clear the
 * rest counter. update advances the counter and shows the window once the counter passes the
 * threshold.
 */
#include "widgets/Tooltip.h"

#include "core/OrvelToString.h"
#include "core/SignalRegistry_t.h"
#include "gui/WindowingSystem_t.h"
#include "widgets/TextDisplay.h"

// The constructor copies this into each tooltip, so changing it affects only tooltips made
// afterwards.
float Tooltip::defaultMouseOverThreshold = 60.0f;

Tooltip::Tooltip(Widget* watched, const std::string& text)
    : OrvelWindow(nullptr), mouseOverThreshold(defaultMouseOverThreshold), target(watched) {
  display = new TextDisplay(this, "");
  addOwnPart(display);
  setDrawPriority(1000);
  setDimensions(10, 5, 1);
  setPosition(0, 0, 0);
  display->addTextStyle(MultiLine);
  display->setDimensions(9, 5, 1);
  display->setPosition(0.5f, 0.25f, 0);
  display->setText(text);
  fitToText();
  if (target != nullptr) setEventRedirect(target);
  hide(false);
  if (target != nullptr) {
    if (SignalRegistry_t* registry = getSignalRegistry()) {
      registry->connect(target, "mouse entered", this, &Tooltip::targetEntered);
      registry->connect(target, "mouse exited", this, &Tooltip::targetExited);
      registry->connect(target, "mouse moved", this, &Tooltip::targetMoved);
      registry->connect(target, "dying", this, &Tooltip::targetDying);
    }
  }
}

Tooltip::~Tooltip() = default;

void Tooltip::fitToText() {
  const TextBounds bounds = display->getTextBounds();
  // Only text narrower than the display's 9 units refits the window: text 4 wide gives a window 5
  // wide, with half a unit on each side of the display at x 0.5. Wider text keeps the current
  // size.
  if (bounds.width < 9) setDimensions(1 + bounds.width, bounds.height + 0.75f, 1);
}

void Tooltip::setText(const std::string& text) {
  display->setText(text);
  fitToText();
}

void Tooltip::targetEntered(InputEvent& event, uint32_t) {
  // Starting at 1 rather than 0 marks the pointer as resting, since update only counts while the
  // time is above 0.
  mouseOverTime = 1.0f;
  setPosition(event.hitPoint[0] + 0.5f, event.hitPoint[1], event.hitPoint[2]);
}

void Tooltip::targetMoved(InputEvent& event, uint32_t) {
  float x = event.hitPoint[0] + 0.5f;
  // With a GUI 100 wide, a tooltip 10 wide and the pointer at 95, x would be 105.5, so it becomes
  // 84.5.
  const float screenWidth = windowingSystem != nullptr ? static_cast<float>(windowingSystem->guiWidth) : 0.0f;
  // Past the right edge it flips to the pointer's left.
  if (windowingSystem != nullptr && x + getWidth() > screenWidth) x = event.hitPoint[0] - getWidth() - 0.5f;
  setPosition(x, event.hitPoint[1], event.hitPoint[2]);
}

void Tooltip::targetExited(InputEvent&, uint32_t) {
  mouseOverTime = 0;
  hide(false);
}

void Tooltip::targetDying() {
  // Cleared first so that update stops reading the dying target.
  target = nullptr;
  die();
}

void Tooltip::update(float dt) {
  OrvelWindow::update(dt);
  // A target taken out of sight (its window closed by a key, say) hears of no "mouse exited" until
  // the pointer moves, however that happened; the pointer no longer rests on it all the same.
  if ((showing || mouseOverTime > 0) && target != nullptr && !target->isVisible()) {
    mouseOverTime = 0;
    hide(false);
    // Returning skips the counting, so the time stays 0 until the pointer enters again.
    return;
  }
  if (mouseOverTime > 0) mouseOverTime += dt;
  // With the default threshold of 60 and a dt of 1, the counter starts at 1 and passes 60 on the
  // 60th update.
  if (mouseOverTime > mouseOverThreshold && !showing) show(false);
}

bool Tooltip::command(const std::string& name, const std::vector<std::string>& arguments,
                      std::string& result) {
  float* setting = nullptr;
  if (name == "setDefaultMouseOverThreshold" || name == "setDefaultMouseOverTime")
    setting = &defaultMouseOverThreshold;
  else if (name == "setMouseOverThreshold" || name == "setMouseOverTime")
    setting = &mouseOverThreshold;
  if (setting != nullptr) {
    if (arguments.size() != 1)
      printCommandError();
    else
      *setting = stringToFloat(arguments[0]);
    return true;
  }
  if (name == "setText") {
    if (arguments.size() != 1)
      printCommandError();
    else
      setText(arguments[0]);
    return true;
  }
  return OrvelWindow::command(name, arguments, result);
}

/*
 * Builds a checkbox from a box widget and an optional caption, and toggles it through setChecked,
 * which swaps the box texture and emits the new state.
 */
#include "widgets/CheckBox.h"

#include "core/SignalRegistry_t.h"
#include "gui/GuiResources.h"
#include "widgets/TextDisplay.h"

CheckBox::CheckBox(Widget* parent, const std::string& text) : Widget(parent) {
  // While state is 2, setChecked swaps the texture without emitting the signal.
  state = 2;
  box = new Widget(this);
  addOwnPart(box);
  checkedTexture = findWidgetTexture("checked box");
  uncheckedTexture = findWidgetTexture("unchecked box");
  // Only the box and the caption show.
  setPersonalAlpha(0);
  if (!text.empty()) {
    label = new TextDisplay(this, text);
    addOwnPart(label);
    label->setX(1.2f);
    // The caption starts 1.2 units in, past the one-unit box and a 0.2 gap, so the width is the
    // text width plus 1.2.
    setDimensions(label->getTextBounds().width + 1.2f, 1, 1);
  } else {
    setDimensions(1, 1, 1);
  }
  box->setDimensions(1, 1, 1);
  box->setTexture(uncheckedTexture);
  state = 0;
}

CheckBox::~CheckBox() = default;

bool CheckBox::mousePressed(InputEvent&) {
  // Any state other than 1 becomes 1.
  setChecked(state == 1 ? 0 : 1);
  return true;
}

void CheckBox::setChecked(int32_t s) {
  box->setTexture(s == 1 ? checkedTexture : uncheckedTexture);
  // The signal goes out before state is assigned, so handlers that read getState still see the old
  // state.
  if (state != 2) getSignalRegistry()->callSignal(this, "checked state changed", s);
  state = s;
}

/*
 * Builds a push button whose centred caption keeps it sized through the caption's "text changed"
 * signal, and handles the caption's commands before passing other names to ImageButton.
 */
#include "widgets/Button.h"

#include "core/OrvelString.h"
#include "core/OrvelToString.h"
#include "core/SignalRegistry_t.h"
#include "gui/GuiResources.h"
#include "widgets/TextDisplay.h"

Button::Button(Widget* parent, const std::string& text)
    : ImageButton(parent, findWidgetTexture("button"), findWidgetTexture("alt button")) {
  matchTextSize = true;
  addDrawingFlag(Segmented);
  textDisplay = new TextDisplay(this, text);
  addOwnPart(textDisplay);
  textDisplay->setHorizontalTextAlignment(Centered);
  textDisplay->setVerticalTextAlignment(Centered);
  textDisplay->setEventRedirect(this);
  // The button is sized to the text before the caption is made to fill it, so the caption covers
  // the final size.
  textChanged();
  textDisplay->fillParent();
  getSignalRegistry()->connect(textDisplay, "text changed", this, &Button::textChanged);
}

Button::~Button() = default;

void Button::textChanged() {
  if (!matchTextSize || textDisplay == nullptr) return;
  const TextBounds bounds = textDisplay->getTextBounds();
  // The width is the text width plus one text height: a caption 4 units wide and 1 high gives a
  // button 5 by 1.
  setDimensions(bounds.width + bounds.height, bounds.height, 0);
}

bool Button::command(const std::string& name, const std::vector<std::string>& arguments,
                     std::string& result) {
  if (name == "setFontSize") {
    if (arguments.size() != 1)
      printCommandError();
    else
      textDisplay->setFontSize(stringToFloat(arguments[0]));
    // The command counts as handled even after a wrong argument count, so it never reaches
    // ImageButton.
    return true;
  }
  if (name == "setText") {
    if (arguments.size() != 1)
      printCommandError();
    else
      textDisplay->setText(arguments[0]);
    return true;
  }
  if (name == "getTextDisplay") {
    // The caption's id is returned as text, so callers can address the caption directly.
    result = std::to_string(textDisplay->id);
    return true;
  }
  if (name == "setMatchTextSize") {
    if (arguments.empty())
      printCommandError();
    else
      matchTextSize = equalsIgnoringCaseAndSpace(arguments[0], "true");
    return true;
  }
  return ImageButton::command(name, arguments, result);
}

/*
 * A drop-down row whose TextDisplay fills it and centres the caption over the item background. The
 * mouse handlers only change the row's tint and report each event as handled.
 */
#include "widgets/DropDownMenuItem.h"

#include "gui/GuiResources.h"
#include "widgets/TextDisplay.h"

DropDownMenuItem::DropDownMenuItem(Widget* parent, const std::string& text) : Widget(parent) {
  textDisplay = new TextDisplay(this, text);
  addOwnPart(textDisplay);
  textDisplay->fillParent();
  textDisplay->setHorizontalTextAlignment(Centered);
  setTexture(findWidgetTexture("drop down menu item background"));
  addDrawingFlag(DoubleSegmented);
  setPersonalColor(1, 1, 1, 1);
}

DropDownMenuItem::~DropDownMenuItem() = default;

bool DropDownMenuItem::mousePressed(InputEvent&) { return true; }

bool DropDownMenuItem::mouseEntered(InputEvent&) {
  setPersonalColor(0.1f, 0.1f, 0.7f, 0.5f);
  return true;
}

bool DropDownMenuItem::mouseExited(InputEvent&) {
  // Alpha 0 hides the tint, where construction set opaque white.
  setPersonalColor(1, 1, 1, 0);
  return true;
}

std::string DropDownMenuItem::getText() { return textDisplay->getText(); }

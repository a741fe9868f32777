/*
 * Builds a list row: its caption is kept as an own part, and the background texture has zero
 * alpha, so it shows only once the list tints the item.
 */
#include "widgets/ListItem.h"

#include "gui/GuiResources.h"
#include "widgets/TextDisplay.h"

ListItem::ListItem(Widget* parent, const std::string& text) : Widget(parent) {
  textDisplay = new TextDisplay(this, text);
  addOwnPart(textDisplay);
  setPersonalColor(1, 1, 1, 0);
  setTexture(findWidgetTexture("list item background"));
  addDrawingFlag(Segmented);
}

ListItem::~ListItem() = default;

bool ListItem::mousePressed(InputEvent&) { return true; }

std::string ListItem::getText() { return textDisplay->getText(); }

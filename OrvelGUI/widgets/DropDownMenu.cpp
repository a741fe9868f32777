/*
 * The drop-down menu. A header TextDisplay shows the selection, a hidden popup child holds one
 * DropDownMenuItem per choice, and a VerticalArranger stacks the items. A press on the menu
 * toggles the popup. A press on an item both toggles the popup and selects that item. A press
 * reported by the windowing system closes the popup and sets justClosed, which stops a toggle
 * later in the same frame from reopening it; update clears that flag.
 */
#include "widgets/DropDownMenu.h"

#include <cstdlib>

#include "core/OrvelString.h"
#include "core/OrvelToString.h"
#include "core/SignalRegistry_t.h"
#include "gui/GuiResources.h"
#include "gui/VerticalArranger.h"
#include "gui/WindowingSystem_t.h"
#include "widgets/DropDownMenuItem.h"
#include "widgets/TextDisplay.h"

DropDownMenu::DropDownMenu(Widget* parent) : Widget(parent) {
  setDrawPriority(1);
  setDimensions(5, 1, 1);
  setTexture(findWidgetTexture("window background"));
  addDrawingFlag(DoubleSegmented);

  popup = new Widget(this);
  addOwnPart(popup);
  popup->setPosition(0, 1.05f, 0);
  popup->setDimensions(5, 1, 1);
  popup->setTexture(findWidgetTexture("window background"));
  popup->addDrawingFlag(DoubleSegmented | ClippingIndependent);
  popup->hide(false);

  header = new TextDisplay(this, "");
  addOwnPart(header);
  header->setHorizontalTextAlignment(Centered);

  arranger = std::make_unique<VerticalArranger>();
  arranger->setPosition(0.5f * margin, 0.2f, 0);
  arranger->setSpacing(0.1f);

  SignalRegistry_t* registry = getSignalRegistry();
  // Resizing the menu sets new widths for the popup, every item and the header.
  registry->connect(this, "dimensions changed", this, &DropDownMenu::layoutPopup);
  registry->connect(this, "mouse pressed", this, &DropDownMenu::togglePopup);
  if (windowingSystem != nullptr)
    registry->connect(windowingSystem, "mouse pressed", this, &DropDownMenu::closePopup);
}

DropDownMenu::~DropDownMenu() = default;

bool DropDownMenu::destroyAddedChildren() { return refuseToDestroyChildren("items"); }

void DropDownMenu::update(float dt) {
  Widget::update(dt);
  // Cleared once per frame, so justClosed only guards presses within the frame that closed the
  // popup.
  justClosed = false;
}

void DropDownMenu::togglePopup() {
  if (popupOpen) {
    popup->hide(false);
    popupOpen = false;
  } else if (!justClosed) {
    popup->show(false);
    popupOpen = true;
  }
  // Cleared here too, so the next press after the guarded one opens the popup normally.
  justClosed = false;
}

void DropDownMenu::closePopup() {
  if (!popupOpen) return;
  popup->hide(false);
  popupOpen = false;
  justClosed = true;
}

DropDownMenuItem* DropDownMenu::addItem(const std::string& text, bool select) {
  auto* item = new DropDownMenuItem(popup, text);
  popup->addOwnPart(item);
  arranger->insertWidget(item, -1);
  // The arranger gives its column one width; the choices span the popup.
  for (DropDownMenuItem* each : items) each->setWidth(getItemWidth());
  item->setWidth(getItemWidth());
  // The popup grows to the new item's bottom plus 0.2 and never shrinks. An item at y 2.4 with
  // height 1 needs 3.6.
  const float reach = item->getY() + item->getHeight() + 0.2f;
  if (popup->getHeight() < reach) popup->setHeight(reach);
  items.push_back(item);
  const int index = static_cast<int>(items.size()) - 1;
  SignalRegistry_t* registry = getSignalRegistry();
  // Both slots receive each press on an item: one toggles the popup, and the other selects with
  // the index bound here.
  registry->connect(item, "mouse pressed", this, &DropDownMenu::togglePopup);
  registry->connect(item, "mouse pressed", this, &DropDownMenu::itemPressed, index);
  if (select) selectItem(index);
  return item;
}

void DropDownMenu::selectItem(int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  selectedIndex = index;
  // The header copies the text at selection time; later changes to the item's text do not reach
  // it.
  header->setText(items[index]->getText());
}

void DropDownMenu::selectItemByText(const std::string& text) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (equalsIgnoringCaseAndSpace(items[i]->getText(), text)) {
      selectItem(static_cast<int>(i));
      return;
    }
  }
}

std::string DropDownMenu::getSelectedText() {
  if (selectedIndex < 0 || selectedIndex >= static_cast<int>(items.size())) return std::string();
  return items[selectedIndex]->getText();
}

float DropDownMenu::getSelectedFloat() { return stringToFloat(getSelectedText()); }

int DropDownMenu::getSelectedInt() {
  const std::string text = getSelectedText();
  // strtol reads only the leading digits: "12px" gives 12, and "abc" or an empty text gives 0.
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// With the arranger starting at half the margin, half the margin shows on each side. A menu 5 wide
// with a margin of 0.5 gives items 4.5 wide.
float DropDownMenu::getItemWidth() { return getWidth() - margin; }

void DropDownMenu::layoutPopup() {
  popup->setWidth(getWidth());
  for (DropDownMenuItem* item : items) item->setWidth(getItemWidth());
  header->setWidth(getItemWidth());
}

void DropDownMenu::itemPressed(int index) {
  selectItem(index);
  // The menu's id is sent as an int together with the index.
  getSignalRegistry()->callSignal(this, "selection changed", static_cast<int>(id), index);
}

/*
 * Keeps the items vector, the arranger that stacks them and the selection in step. addListItem
 * makes a row, wires its press and double click to selectItem, stacks it, and adds the scroll bar
 * once a row passes the bottom. Scrolling fires "sub position changed", which hides the rows out
 * of view. Presses, keys and commands all go through selectItem, which sets the tint and emits the
 * selection signals. command maps text commands onto these methods and returns ids or texts in
 * result.
 */
#include "widgets/ListWidget.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "core/OrvelString.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "gui/GuiResources.h"
#include "gui/VerticalArranger.h"
#include "widgets/ListItem.h"
#include "widgets/ScrollBar.h"
#include "widgets/TextDisplay.h"

namespace {

// A whole text that is a number; false for an empty text or trailing characters.
bool readFloat(const std::string& text, float& out) {
  const char* start = text.c_str();
  char* end = nullptr;
  const float value = std::strtof(start, &end);
  // No characters were read as a number, as for an empty text.
  if (end == start) return false;
  while (*end == ' ' || *end == '\t' || *end == '\n') ++end;
  if (*end != '\0') return false;
  out = value;
  return true;
}

bool readInt(const std::string& text, long& out) {
  const char* start = text.c_str();
  char* end = nullptr;
  // errno is cleared first, so that only strtol's own out-of-range report fails the read.
  errno = 0;
  const long value = std::strtol(start, &end, 10);
  if (end == start || errno != 0) return false;
  out = value;
  return true;
}

}  // namespace

ListWidget::ListWidget(Widget* parent) : Widget(parent) {
  setDimensions(4, 2, 0);
  // The arranger must exist before any item is added. With the width of 4 and no scroll bar, its
  // first cap is 4 - 2 * 0.15 = 3.7.
  makeArranger();
  SignalRegistry_t* registry = getSignalRegistry();
  // A resize recomputes the item-width cap, and scrolling recomputes which rows are visible.
  registry->connect(this, "dimensions changed", this, &ListWidget::relayout);
  registry->connect(this, "sub position changed", this, &ListWidget::updateItemVisibility);
  setTexture(findWidgetTexture("list background"));
  addDrawingFlag(DoubleSegmented);
}

ListWidget::~ListWidget() = default;

bool ListWidget::destroyAddedChildren() {
  clearList();
  return true;
}

void ListWidget::makeArranger() {
  // The arranger's cap gives every item one width: the widest it has held, at most the cap.
  arranger = std::make_unique<VerticalArranger>();
  arranger->setPosition(margin, margin, 0);
  arranger->setSpacing(0);
  arranger->setMaximumWidth(getItemWidth());
}

float ListWidget::getItemWidth() {
  // Once a scroll bar exists, it takes the place of the right margin.
  if (scrollBar != nullptr) return getWidth() - margin - scrollBar->getWidth();
  return getWidth() - 2 * margin;
}

ListItem* ListWidget::addListItem(const std::string& text) {
  auto* item = new ListItem(this, text);
  addOwnPart(item);
  items.push_back(item);
  SignalRegistry_t* registry = getSignalRegistry();
  registry->connect(item, "mouse pressed", this, &ListWidget::itemPressed, item);
  registry->connect(item, "mouse double clicked", this, &ListWidget::itemDoubleClicked, item);
  // Each item starts at the full item width and is sizeModifier tall; the arranger then caps its
  // width.
  item->setDimensions(getItemWidth(), sizeModifier, 0);
  item->textDisplay->setFontSize(sizeModifier);
  arranger->insertWidget(item, -1);
  // Only the first overflowing item makes the bar. The cap is then narrowed to leave room for it.
  if (item->getY() + item->getHeight() > getHeight() && scrollBar == nullptr) {
    scrollBar = new ScrollBar(this, VerticalScrollBar);
    addOwnPart(scrollBar);
    arranger->setMaximumWidth(getItemWidth());
  }
  // In a list that must have a selection, the item just added is selected whenever nothing else
  // is.
  if (selectedItem == nullptr && !allowNoSelection) selectItem(static_cast<int>(items.size()) - 1, true);
  return item;
}

int ListWidget::indexOfItem(ListItem* item) {
  auto found = std::find(items.begin(), items.end(), item);
  return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

void ListWidget::selectItem(int index, bool toggle) {
  // -1 is the only index outside the list that is accepted, and it means no selection.
  if (index < -1 || index >= static_cast<int>(items.size())) return;
  ListItem* old = selectedItem;
  // Without allowNoSelection, clearing or reselecting the current item returns here, so the
  // selection stays and no signal fires.
  if ((index == -1 || items[index] == old) && !allowNoSelection) return;
  const bool toggles = toggle && allowNoSelection;
  // The old tint is cleared even when the same item is chosen again; it is repainted below.
  if (old != nullptr) old->setPersonalColor(1, 1, 1, 0);
  ListItem* chosen = index == -1 ? nullptr : items[index];
  // Pressing the selected item again, in a list that allows no selection, deselects it.
  if (chosen != nullptr && chosen == old && toggles) chosen = nullptr;
  if (chosen != nullptr) chosen->setPersonalColor(0.05f, 0.05f, 0.7f, 0.7f);

  SignalRegistry_t* registry = getSignalRegistry();
  // Only a real change emits the per-item signals, but "selected item changed" below fires on
  // every call that reaches this point.
  if (chosen != old) {
    if (old != nullptr) registry->callSignal(old, "deselected");
    if (chosen != nullptr) registry->callSignal(chosen, "selected");
  }
  selectedItem = chosen;
  scrollToSelection();
  registry->callSignal(this, "selected item changed", chosen);
}

// indexOfItem gives -1 for an item no longer in the list, and selectItem reads that as no
// selection.
void ListWidget::itemPressed(ListItem* item) { selectItem(indexOfItem(item), true); }

void ListWidget::itemDoubleClicked(ListItem* item) {
  // Without toggle, the double-clicked item ends up selected before "list enter" is sent.
  selectItem(indexOfItem(item), false);
  getSignalRegistry()->callSignal(this, "list enter");
}

bool ListWidget::mousePressed(InputEvent&) {
  // With -1 there is no item to compare, so the selection is simply cleared.
  if (allowNoSelection) selectItem(-1, true);
  return true;
}

bool ListWidget::keyPressed(InputEvent& event) {
  const int count = static_cast<int>(items.size());
  switch (event.keyCode) {
    case ReturnKey:
      getSignalRegistry()->callSignal(this, "list enter");
      return true;
    case UpArrowKey:
    case DownArrowKey: {
      // Up with a modifier is returned unhandled; the file chooser uses command-Up to go up a
      // folder.
      if (event.keyCode == UpArrowKey && event.modifiers != 0) return false;
      // With one item or none there is nowhere to move, but the key is still consumed.
      if (count < 2) return true;
      if (selectedItem == nullptr) {
        selectItem(0, true);
        return true;
      }
      const int at = indexOfItem(selectedItem);
      const int next = event.keyCode == UpArrowKey ? at - 1 : at + 1;
      // At either end the selection stays put, with no wrap.
      if (next >= 0 && next < count) selectItem(next, true);
      return true;
    }
    default:
      return Widget::keyPressed(event);
  }
}

void ListWidget::scrollToSelection() {
  if (selectedItem == nullptr) return;
  // Item y is relative to the content and s is the scroll offset. For example, with H = 2, h = 1,
  // y = 3 and s = 0, y + s + h = 4 > 2, so s becomes 2 - 1 - 0.1 - 3 = -2.1 and the item's bottom
  // sits 0.1 above the edge.
  const float s = getSubY();
  const float y = selectedItem->getY();
  const float h = selectedItem->getHeight();
  const float H = getHeight();
  if (y + s < 0)
    setSubY(0.1f - y);
  else if (y + s + h > H)
    setSubY(H - h - 0.1f - y);
}

void ListWidget::updateItemVisibility() {
  const float s = getSubY();
  const float H = getHeight();
  for (ListItem* item : items) {
    const float y = item->getY();
    // An item is hidden only when it is wholly outside the view; a partly visible one stays shown.
    if (y + s > H || y + item->getHeight() + s < 0)
      item->hide(false);
    else
      item->show(true);
  }
}

void ListWidget::relayout() { arranger->setMaximumWidth(getItemWidth()); }

void ListWidget::removeItemAt(int index) {
  const int count = static_cast<int>(items.size());
  // With 3 items, -1 becomes 2, the last item, while -4 becomes -1 and is ignored.
  if (index < 0) index += count;
  if (index < 0 || index >= count) return;
  ListItem* item = items[index];
  // Removing the selected item leaves no selection and sends no signal.
  if (item == selectedItem) selectedItem = nullptr;
  item->die();
  // The arranger holds the items in the same order as the vector, so the same index removes the
  // same widget.
  arranger->removeWidgetAt(index);
  items.erase(items.begin() + index);
}

void ListWidget::clearList() {
  // The new arranger starts empty, with its cap taken from the current width and any scroll bar.
  makeArranger();
  for (ListItem* item : items) item->die();
  items.clear();
  selectedItem = nullptr;
  setSubPosition(0, 0, 0);
}

void ListWidget::setAllowNoSelection(bool allow) {
  allowNoSelection = allow;
  if (!items.empty())
    standardPrinter.newLine()
        << "setAllowNoSelection() should probably be called prior to creating list items";
}

void ListWidget::setSizeModifier(float modifier) {
  sizeModifier = modifier;
  // Existing items keep their height; only addListItem reads sizeModifier.
  markChanged();
}

bool ListWidget::command(const std::string& name, const std::vector<std::string>& arguments,
                         std::string& result) {
  const size_t n = arguments.size();
  // Both spellings of each command are accepted.
  if (name == "addItem" || name == "addListItem") {
    if (n != 1)
      printCommandError();
    else
      result = std::to_string(addListItem(arguments[0])->id);
  } else if (name == "removeListItem" || name == "removeItem") {
    long index = -1;
    // With no argument the index stays -1, so the last item is removed.
    if (n > 1 || (n == 1 && !readInt(arguments[0], index)))
      printCommandError();
    else
      removeItemAt(static_cast<int>(index));
  } else if (name == "selectListItem") {
    long id = 0;
    if (n != 1 || !readInt(arguments[0], id)) {
      printCommandError();
    } else {
      int index = -1;
      // Items are matched by id, not by position. An unknown id gives -1, which clears the
      // selection where that is allowed.
      for (size_t i = 0; i < items.size(); ++i)
        if (static_cast<long>(items[i]->id) == id) index = static_cast<int>(i);
      selectItem(index, true);
    }
  } else if (name == "selectListItemByIndex") {
    if (n < 1 || n > 2) {
      printCommandError();
    } else {
      // Read as an unsigned number and used as an int: "-1" comes back as -1, no item.
      const auto index =
          static_cast<int>(static_cast<uint32_t>(std::strtoul(arguments[0].c_str(), nullptr, 10)));
      // With one argument the selection toggles. A second argument other than "true" selects
      // without toggling.
      selectItem(index, n == 1 || equalsIgnoringCaseAndSpace(arguments[1], "true"));
    }
  } else if (name == "setSizeModifier") {
    float modifier = 0;
    if (n != 1 || !readFloat(arguments[0], modifier))
      printCommandError();
    else
      setSizeModifier(modifier);
  } else if (name == "clearList") {
    if (n != 0)
      printCommandError();
    else
      clearList();
  } else if (name == "allowNoSelection") {
    if (n != 1)
      printCommandError();
    else
      setAllowNoSelection(equalsIgnoringCaseAndSpace(arguments[0], "true"));
  } else if (name == "getSelectedItemIndex") {
    if (n != 0)
      printCommandError();
    else
      result = std::to_string(indexOfItem(selectedItem));
  } else if (name == "getSelectedItem") {
    if (n != 0)
      printCommandError();
    else
      result = selectedItem != nullptr ? std::to_string(selectedItem->id) : "0";
  } else if (name == "getSelectedItemText") {
    if (n != 0)
      printCommandError();
    else if (selectedItem != nullptr)
      result = selectedItem->getText();
  } else {
    // Unknown commands go to Widget, and its answer is returned. Every command handled here
    // returns true, even after an error was printed.
    return Widget::command(name, arguments, result);
  }
  return true;
}

// A scrollable vertical list of text rows with at most one selected row. It stacks its items
// from the top, adds a vertical scroll bar once they reach below its bottom edge, hides the rows
// scrolled out of view and tints the selection. Mouse, the Up, Down and Enter keys and text
// commands drive it; it announces "selected item changed" and "list enter".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/Widget.h"

class ListItem;
class ScrollBar;
class VerticalArranger;

class ListWidget : public Widget {
 public:
  // In display order, top first; each is also a child of the list.
  std::vector<ListItem*> items;
  ListItem* selectedItem = nullptr;
  // The gap between the list's edge and its items on the left, right and top.
  float margin = 0.15f;
  std::unique_ptr<VerticalArranger> arranger;
  // Made by the first item that reaches below the bottom edge; never removed.
  ScrollBar* scrollBar = nullptr;
  // The height of each new item and the font size of its caption.
  float sizeModifier = 1.0f;
  // Whether the list may have no selection; it also lets a press on the selection deselect it.
  bool allowNoSelection = true;

  explicit ListWidget(Widget* parent);
  ~ListWidget() override;
  // The items go as by clearList; the scroll bar stays.
  bool destroyAddedChildren() override;

  bool command(const std::string& name, const std::vector<std::string>& arguments,
               std::string& result) override;
  // Enter announces "list enter"; Up and Down move the selection without wrapping.
  bool keyPressed(InputEvent& event) override;
  // A press beside the items clears the selection when that is allowed.
  bool mousePressed(InputEvent& event) override;

  virtual float getItemWidth();
  // Scrolls so that the selection lies 0.1 inside the view.
  virtual void scrollToSelection();
  // Gives the items the width the list now has room for.
  virtual void relayout();
  // Hides the items scrolled out of view and fades in those coming into it.
  virtual void updateItemVisibility();

  ListItem* addListItem(const std::string& text);
  // -1 selects nothing; toggle lets a second selection of the same item deselect it while no
  // selection is allowed. Indices outside the list are ignored.
  void selectItem(int index, bool toggle);
  // A negative index counts from the end; indices outside the list are ignored.
  void removeItemAt(int index);
  void clearList();
  void setAllowNoSelection(bool allow);
  void setSizeModifier(float modifier);
  int indexOfItem(ListItem* item);
  ListItem* getSelectedItem() { return selectedItem; }
  const std::vector<ListItem*>& getItems() const { return items; }

  void itemPressed(ListItem* item);
  void itemDoubleClicked(ListItem* item);

 private:
  void makeArranger();
};

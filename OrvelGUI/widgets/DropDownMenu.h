// A one-line field showing the selected choice; a press opens a popup list of choices below it.
// A press on a choice selects it, closes the popup and emits "selection changed" (menu id,
// index); a press anywhere else closes the popup.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/Widget.h"

class DropDownMenuItem;
class TextDisplay;
class VerticalArranger;

class DropDownMenu : public Widget {
 public:
  // Children of the popup, top first.
  std::vector<DropDownMenuItem*> items;
  bool popupOpen = false;
  // Set by a press elsewhere that has just closed the popup, so that the same press does not
  // reopen it; cleared every frame.
  bool justClosed = false;
  // Shows the selected choice's text.
  TextDisplay* header = nullptr;
  std::unique_ptr<VerticalArranger> arranger;
  // Holds the items; shown outside the menu's own rectangle.
  Widget* popup = nullptr;
  float margin = 0.5f;
  int selectedIndex = -1;

  explicit DropDownMenu(Widget* parent);
  ~DropDownMenu() override;
  // Refused: the items are listed for selection by index, and none may go alone.
  bool destroyAddedChildren() override;

  void update(float dt) override;
  virtual void togglePopup();
  virtual void closePopup();

  // select makes the new item the selection, without the signal.
  DropDownMenuItem* addItem(const std::string& text, bool select);
  // No signal; an index outside the list is ignored.
  void selectItem(int index);
  // The first item whose text equals the given one ignoring case and blanks.
  void selectItemByText(const std::string& text);
  // Empty (and 0) while nothing is selected or for a text that is not a number.
  std::string getSelectedText();
  float getSelectedFloat();
  int getSelectedInt();
  float getItemWidth();
  void layoutPopup();
  void itemPressed(int index);
};

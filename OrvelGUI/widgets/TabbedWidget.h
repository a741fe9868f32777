// Shows one page out of several, chosen by a row of tab buttons along its top: by pressing a
// tab's button, by the command "makeTabActive" or by typing the tab's one-character shortcut.
// Each page is a plain widget below the bar that the caller fills.
#pragma once

#include <string>
#include <vector>

#include "gui/Widget.h"

class Button;

class TabbedWidget : public Widget {
 public:
  // One entry per tab in each, in the order added; buttons and pages are children.
  std::vector<Button*> tabButtons;
  std::vector<Widget*> pages;
  // 0 for a tab without a shortcut.
  std::vector<char> shortcuts;
  int activeIndex = -1;
  // The height of the buttons and of the bar; accepted from 0 to 10.
  float tabBarSize = 1.0f;
  // The widest a button may be; accepted from 0 to 40.
  float maxButtonWidth = 8.0f;

  explicit TabbedWidget(Widget* parent);
  ~TabbedWidget() override;
  // Refused: each page has its tab button and shortcut, and neither may go alone.
  bool destroyAddedChildren() override;

  // "addTab", "makeTabActive", "setTabBarSize", "setMaxButtonWidth", "getTabIndex"; every name
  // counts as handled, also those passed on to the widget commands.
  bool command(const std::string& name, const std::vector<std::string>& arguments,
               std::string& result) override;
  // A typed shortcut chooses its tab (the first one, when two share it).
  bool keyPressed(InputEvent& event) override;

  // The first tab added becomes the active one. Answers the new page.
  Widget* addTab(const std::string& title, char shortcut);
  void makeActiveTab(int index);
  void setTabBarSize(float size);
  void setMaxButtonWidth(float width);
  // -1 when no tab has that title.
  int getTabIndex(const std::string& title);
  void layoutTabButtons();
};

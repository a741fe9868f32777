/*
 * Shows one of several pages below a row of tab buttons. addTab grows three parallel lists (pages,
 * buttons and shortcut keys) at the same index and binds that index into the button's press. A
 * press, a shortcut key or a command therefore all end in makeActiveTab, which hides the previous
 * page and shows the chosen one. The buttons are laid out again across the width on every resize
 * and whenever the bar size, the button cap or the tab count changes. Text commands parse their
 * numbers with numberIn, whose NaN the setters reject.
 */
#include "widgets/TabbedWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/OrvelToString.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "widgets/Button.h"
#include "widgets/TextDisplay.h"

namespace {

// The number the whole text holds, or NaN.
float numberIn(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  const float value = std::strtof(start, &end);
  // strtof skips leading space, and trailing spaces, tabs and newlines are skipped here: " 3 "
  // gives 3, while "3x" or an empty text gives NaN.
  if (end == start) return NAN;
  while (*end == ' ' || *end == '\t' || *end == '\n') ++end;
  return *end == '\0' ? value : NAN;
}

}  // namespace

TabbedWidget::TabbedWidget(Widget* parent) : Widget(parent) {
  setDimensions(5, 5, 1);
  getSignalRegistry()->connect(this, "dimensions changed", this, &TabbedWidget::layoutTabButtons);
}

TabbedWidget::~TabbedWidget() = default;

// Pages and buttons are the widget's own parts, so this always refuses.
bool TabbedWidget::destroyAddedChildren() { return refuseToDestroyChildren("tabs"); }

Widget* TabbedWidget::addTab(const std::string& title, char shortcut) {
  auto* page = new Widget(this);
  addOwnPart(page);
  page->proportionalFlags |= ProportionalWidth;
  page->setPosition(0, tabBarSize, 0);
  // The page starts below the tab bar and gets -tabBarSize as its height, the same pair of values
  // that setTabBarSize renews on every page.
  page->setDimensions(1, -tabBarSize, 1);
  page->hide(false);
  pages.push_back(page);
  shortcuts.push_back(shortcut);

  auto* button = new Button(this, title);
  addOwnPart(button);
  tabButtons.push_back(button);
  getSignalRegistry()->connect(button, "mouse pressed", this, &TabbedWidget::makeActiveTab,
                               static_cast<int>(pages.size()) - 1);
  layoutTabButtons();
  // The first tab becomes active at once; later tabs stay hidden until chosen.
  if (pages.size() == 1) makeActiveTab(0);
  return page;
}

void TabbedWidget::layoutTabButtons() {
  const size_t n = tabButtons.size();
  if (n == 0) return;
  // Buttons share the width equally up to the cap: a widget 12 wide with 3 tabs and a cap of 3
  // gives buttons 3 wide at x 0, 3 and 6.
  const float width = std::min(getWidth() / static_cast<float>(n), maxButtonWidth);
  for (size_t i = 0; i < n; ++i) {
    tabButtons[i]->setDimensions(width, tabBarSize, 1);
    tabButtons[i]->setPosition(static_cast<float>(i) * width, 0, 0);
  }
}

void TabbedWidget::makeActiveTab(int index) {
  const int count = static_cast<int>(pages.size());
  if (index < 0 || index >= count) {
    errorPrinter.newLine() << std::string("makeActiveTab() called with an invalid index of ") +
                                  std::to_string(index) + ", # tabs is " + std::to_string(count);
    return;
  }
  if (index == activeIndex) return;
  // A negative activeIndex means that no tab is active yet, so there is nothing to hide.
  if (activeIndex >= 0) {
    pages[activeIndex]->hide(false);
    tabButtons[activeIndex]->setPersonalColor(1, 1, 1, 1);
  }
  pages[index]->show(false);
  tabButtons[index]->setPersonalColor(0.5f, 0.5f, 0.5f, 1);
  activeIndex = index;
}

void TabbedWidget::setTabBarSize(float size) {
  // The negated test also rejects NaN, which is how an unreadable number from a command gets
  // reported.
  if (!(size >= 0 && size <= 10)) {
    errorPrinter.newLine() << "setTabBarSize() called with illegal value " + toString(size) +
                                  ", please advise";
    return;
  }
  for (Widget* page : pages) {
    page->setY(size);
    page->setHeight(-size);
  }
  tabBarSize = size;
  layoutTabButtons();
}

void TabbedWidget::setMaxButtonWidth(float width) {
  if (!(width >= 0 && width <= 40)) {
    errorPrinter.newLine() << "setMaxButtonWidth() called with illegal value " + toString(width) +
                                  ", please advise";
    return;
  }
  maxButtonWidth = width;
  layoutTabButtons();
}

int TabbedWidget::getTabIndex(const std::string& title) {
  for (size_t i = 0; i < tabButtons.size(); ++i)
    if (tabButtons[i]->getTextDisplay()->getText() == title) return static_cast<int>(i);
  return -1;
}

bool TabbedWidget::keyPressed(InputEvent& event) {
  for (size_t i = 0; i < shortcuts.size(); ++i) {
    // A tab without a shortcut is never chosen by a key.
    if (shortcuts[i] != 0 && static_cast<int32_t>(static_cast<signed char>(shortcuts[i])) == event.keyCode) {
      makeActiveTab(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

bool TabbedWidget::command(const std::string& name, const std::vector<std::string>& arguments,
                           std::string& result) {
  const size_t n = arguments.size();
  if (name == "addTab") {
    if (n < 1 || n > 2 || (n == 2 && arguments[1].size() != 1))
      printCommandError();
    else
      result = std::to_string(addTab(arguments[0], n == 2 ? arguments[1][0] : '\0')->id);
  } else if (name == "makeTabActive") {
    if (n != 1) {
      printCommandError();
    } else {
      // A title is tried first, so a tab titled 2 is chosen over the tab at index 2; otherwise the
      // text must be a whole number.
      int index = getTabIndex(arguments[0]);
      if (index < 0) {
        const float number = numberIn(arguments[0]);
        if (std::isnan(number) || number != std::floor(number)) {
          printCommandError();
          return true;
        }
        // Numbers too large for an int become -1, which makeActiveTab reports as an invalid index.
        index = number < -1e9f || number > 1e9f ? -1 : static_cast<int>(number);
      }
      makeActiveTab(index);
    }
  } else if (name == "setTabBarSize") {
    if (n != 1)
      printCommandError();
    else
      setTabBarSize(numberIn(arguments[0]));
  } else if (name == "setMaxButtonWidth") {
    if (n != 1)
      printCommandError();
    else
      setMaxButtonWidth(numberIn(arguments[0]));
  } else if (name == "getTabIndex") {
    if (n != 1)
      printCommandError();
    else
      result = std::to_string(getTabIndex(arguments[0]));
  } else {
    Widget::command(name, arguments, result);
  }
  // Every name answers true, including those passed on to the base command, whose own answer is
  // dropped.
  return true;
}

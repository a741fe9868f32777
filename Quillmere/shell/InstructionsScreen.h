// The controls page: every mouse and keyboard control of the game, one line each. It stands
// alone as a window with "Continue" (opened by '?' in the game) or fills a page of the help.
#pragma once

#include <string>
#include <vector>

#include "widgets/OrvelWindow.h"

class ScrollBar;

namespace Quillmere {

class InstructionsScreen : public OrvelWindow {
 public:
  std::vector<std::string> lines;
  ScrollBar* scrollBar = nullptr;
  float layoutCursor = 1.0f;
  bool modal = false;

  InstructionsScreen(Widget* parent, bool modal);
  ~InstructionsScreen() override;

  void hide(bool animate) override;
  void show(bool animate) override;
};

}  // namespace Quillmere

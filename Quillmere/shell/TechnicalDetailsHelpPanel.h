// Page 2 of the help: how the game works inside, for readers who program, as scrolling rich text.
#pragma once

#include "shell/HelpPanel.h"

namespace Quillmere {

class TechnicalDetailsHelpPanel : public HelpPanel {
 public:
  explicit TechnicalDetailsHelpPanel(Widget* parent);
  ~TechnicalDetailsHelpPanel() override;
};

}  // namespace Quillmere

// Page 1 of the help: how wiring works, then the long description of every mechanism type that
// has one, as scrolling rich text.
#pragma once

#include "shell/HelpPanel.h"

namespace Quillmere {

class MechanismsHelpPanel : public HelpPanel {
 public:
  explicit MechanismsHelpPanel(Widget* parent);
  ~MechanismsHelpPanel() override;
};

}  // namespace Quillmere

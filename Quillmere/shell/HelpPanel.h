// A page of the help that is only text: scrolling rich text over the whole page area, on the
// window background. Each page of that kind gives its paragraphs to this one look.
#pragma once

#include <string>
#include <vector>

#include "widgets/RichTextDisplay.h"

namespace Quillmere {

class HelpPanel : public RichTextDisplay {
 public:
  HelpPanel(Widget* parent, std::vector<std::string> paragraphs);
  ~HelpPanel() override;
};

}  // namespace Quillmere

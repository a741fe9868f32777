#include "shell/MechanismsHelpPanel.h"

#include <string>
#include <vector>

#include "gui/GuiResources.h"
#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismFactory.h"

namespace Quillmere {

MechanismsHelpPanel::MechanismsHelpPanel(Widget* parent) : RichTextDisplay(parent) {
  setDimensions(1.0f, 1.0f, 1.0f);
  setTexture(findWidgetTexture("window background"));
  addDrawingFlag(DoubleSegmented);
  makeProportional(ProportionalSize);
  setPersonalColor(0.5f, 0.5f, 0.5f, 1.0f);
  std::vector<std::string> paragraphs = {
      "<b>General Information:",
      "Mechanisms in Quillmere include such items as doors, variable torches, logic gates, timers, moving "
      "platforms and levers. Each has inputs, outputs or both and can be wired together to change the way "
      "they "
      "act.",
      "Wiring is done by means of the Wire tool. When it is in the active tool slot, you can wire inputs on "
      "one "
      "mechanism to outputs on another by left clicking on them in succession. To detach an input, simply "
      "wire a "
      "mechanism to itself.",
      "",
      "<b>Mechanisms:",
  };
  for (int64_t type = 0; type < 16; ++type) {
    Mechanism* prototype = mechanismPrototypes[type];
    if (prototype == nullptr) continue;
    const std::string description = prototype->getDescription();
    if (description.empty()) continue;
    paragraphs.push_back(description);
    paragraphs.emplace_back();
  }
  setParagraphs(paragraphs);
}

MechanismsHelpPanel::~MechanismsHelpPanel() = default;

}  // namespace Quillmere

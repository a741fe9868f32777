/*
 * Builds the text of the mechanisms help page and hands it to HelpPanel. It starts with fixed
 * paragraphs on mechanisms and wiring, then adds the description of each mechanism type that has
 * one, each followed by an empty paragraph.
 */
#include "shell/MechanismsHelpPanel.h"

#include <string>
#include <vector>

#include "mechanisms/Mechanism.h"
#include "mechanisms/MechanismFactory.h"
#include "mechanisms/MechanismTypes.h"

namespace Quillmere {

namespace {

std::vector<std::string> mechanismParagraphs() {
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
  // Descriptions follow the order of mechanismTypes(); types with no prototype or an empty
  // description are skipped.
  for (const MechanismDescriptor& type : mechanismTypes()) {
    Mechanism* prototype = mechanismPrototype(type.code);
    if (prototype == nullptr) continue;
    const std::string description = prototype->getDescription();
    if (description.empty()) continue;
    paragraphs.push_back(description);
    // An empty paragraph separates each description from the next, as after the introduction.
    paragraphs.emplace_back();
  }
  return paragraphs;
}

}  // namespace

// The paragraphs are built anew for each panel, before the HelpPanel base is constructed.
MechanismsHelpPanel::MechanismsHelpPanel(Widget* parent) : HelpPanel(parent, mechanismParagraphs()) {}

MechanismsHelpPanel::~MechanismsHelpPanel() = default;

}  // namespace Quillmere

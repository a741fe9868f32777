/*
 * Gives every text-only help page the same look: full size in proportion to its parent, the window
 * background, double-segmented drawing and a grey tint, then its paragraphs.
 */
#include "shell/HelpPanel.h"

#include "gui/GuiResources.h"

namespace Quillmere {

HelpPanel::HelpPanel(Widget* parent, std::vector<std::string> paragraphs) : RichTextDisplay(parent) {
  setDimensions(1.0f, 1.0f, 1.0f);
  setTexture(findWidgetTexture("window background"));
  addDrawingFlag(DoubleSegmented);
  makeProportional(ProportionalSize);
  setPersonalColor(0.5f, 0.5f, 0.5f, 1.0f);
  setParagraphs(paragraphs);
}

HelpPanel::~HelpPanel() = default;

}  // namespace Quillmere

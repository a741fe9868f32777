// A column of wrapping paragraphs, each in its own text display, with two marks at a paragraph's
// start: "<b>" for a larger heading and "<c>" for a centred paragraph. Paragraphs taller than the
// widget get a vertical scroll bar.
#pragma once

#include <string>
#include <vector>

#include "gui/Widget.h"

class ScrollBar;
class TextDisplay;

class RichTextDisplay : public Widget {
 public:
  // Reused from one layout to the next.
  std::vector<TextDisplay*> paragraphDisplays;
  ScrollBar* scrollBar = nullptr;
  // Where the next paragraph goes; after a layout, the height used.
  float nextY = 1.0f;
  // The paragraphs' left indent and half their width reduction.
  float margin = 1.0f;

  explicit RichTextDisplay(Widget* parent);
  ~RichTextDisplay() override;

  // Lays the paragraphs out; their marks are taken out of the caller's strings.
  void setParagraphs(std::vector<std::string>& paragraphs);
  void setText(const std::string& text);
};

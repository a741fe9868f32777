/*
 * Lays out paragraphs top to bottom as multi-line text displays, reusing displays from earlier
 * calls by position. It adds or removes a scroll bar as the text's height passes the widget's.
 */
#include "widgets/RichTextDisplay.h"

#include "gui/GuiResources.h"
#include "widgets/ScrollBar.h"
#include "widgets/TextDisplay.h"

RichTextDisplay::RichTextDisplay(Widget* parent) : Widget(parent) {
  setDimensions(5, 5, 5);
  // A child lies on its parent's background; only a window of its own draws one.
  if (parent == nullptr) {
    setTexture(findWidgetTexture("window background"));
    addDrawingFlag(DoubleSegmented);
  }
}

RichTextDisplay::~RichTextDisplay() = default;

void RichTextDisplay::setText(const std::string& text) {
  std::vector<std::string> paragraphs{text};
  setParagraphs(paragraphs);
}

void RichTextDisplay::setParagraphs(std::vector<std::string>& paragraphs) {
  nextY = 1.0f;
  size_t next = 0;
  for (std::string& paragraph : paragraphs) {
    // An empty paragraph leaves a 1.2-unit gap and uses no display.
    if (paragraph.empty()) {
      nextY += 1.2f;
      continue;
    }
    bool bold = false;
    bool centred = false;
    // A leading "<b>" must come before "<c>" to take effect; both tags are erased from the
    // caller's string.
    if (paragraph.compare(0, 3, "<b>") == 0) {
      bold = true;
      paragraph.erase(0, 3);
    }
    if (paragraph.compare(0, 3, "<c>") == 0) {
      centred = true;
      paragraph.erase(0, 3);
    }
    const float scale = bold ? 1.6f : 1.2f;
    // A display is created only when every earlier one is already in use.
    if (next == paragraphDisplays.size()) {
      paragraphDisplays.push_back(new TextDisplay(this, ""));
      addOwnPart(paragraphDisplays.back());
    }
    TextDisplay* display = paragraphDisplays[next++];
    display->setPosition(margin, nextY, 0);
    // A negative width is the parent's width less twice the margin.
    display->setWidth(-2 * margin);
    if (centred) display->setHorizontalTextAlignment(Centered);
    display->setHeight(scale);
    display->setFontSize(scale);
    display->addTextStyle(MultiLine);
    display->setText(paragraph);
    // The next paragraph starts below this one's wrapped text.
    nextY += display->getTextBounds().height;
  }

  const float height = getHeight();
  // A bar is added only when the text overruns a widget taller than 1 unit.
  if (nextY > height && height > 1.0f && scrollBar == nullptr) {
    scrollBar = new ScrollBar(this, 1);
    addOwnPart(scrollBar);
  } else if (nextY < height && scrollBar != nullptr) {
    scrollBar->die();
    scrollBar = nullptr;
  }
  if (scrollBar != nullptr)
    for (TextDisplay* display : paragraphDisplays) display->setWidth(-2 * margin - 0.8f);
}

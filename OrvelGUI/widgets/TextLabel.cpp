/*
 * Shows a caption beside the widget it labels: above, below, left or right of it at a gap of
 * offset, and aligned along that side of the parent. The constructor and textChanged size the
 * label to its text and then call updatePosition to align it. A connection to the parent's
 * "dimensions changed" signal aligns it again whenever the parent resizes. Its own commands change
 * the side, the alignment and the gap, and every other name goes on to the text commands.
 */
#include "widgets/TextLabel.h"

#include "core/OrvelToString.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"

TextLabel::TextLabel(Widget* parent, const std::string& initialText, int32_t where, int32_t align)
    : TextDisplay(parent, initialText), alignment(align), offset(0.3f) {
  if (parent == nullptr) errorPrinter.newLine() << "A text label needs the widget it labels as its parent";
  const TextBounds bounds = getTextBounds();
  setDimensions(bounds.width, bounds.height, 1.0f);
  setRelativePosition(where);
  addDrawingFlag(ParentClippingIndependent | SubPositionIndependent);
  // Without a signal registry the label is not realigned when its parent resizes; only text
  // changes realign it.
  if (parent != nullptr && getSignalRegistry() != nullptr)
    getSignalRegistry()->connect(parent, "dimensions changed", this, &TextLabel::updatePosition);
  updatePosition();
}

TextLabel::~TextLabel() = default;

// Worked example: Above with an offset of 0.3 puts the label's bottom-left corner at the parent's
// top-left, raised by 0.3. Any other value is stored but changes neither orientation nor position.
void TextLabel::setRelativePosition(int32_t where) {
  relativePosition = where;
  // Below and Right measure from the parent's bottom and right edges, where coordinates run
  // outwards when negative: the gap is kept on the outside, as for Above and Left.
  switch (where) {
    case Above:
      orientFromParent(TopLeft);
      orientFromPersonal(BottomLeft);
      setY(-offset);
      break;
    case Below:
      orientFromParent(BottomLeft);
      setY(-offset);
      break;
    case Left:
      orientFromParent(TopLeft);
      orientFromPersonal(TopRight);
      setX(-offset);
      break;
    case Right:
      orientFromParent(TopRight);
      setX(-offset);
      break;
    default:
      break;
  }
}

void TextLabel::updatePosition() {
  if (parent == nullptr) return;
  const TextBounds bounds = getTextBounds();
  const float pw = parentWidth();
  const float ph = parentHeight();
  // Above and Below align along x, while Left and Right align along y, where RightAligned means
  // the parent's bottom. LeftAligned leaves the coordinate as it is. Worked example: a parent 10
  // wide and text 4 wide, Centered, give an x of 3.
  if (relativePosition == Above || relativePosition == Below) {
    if (alignment == Centered)
      setX((pw - bounds.width) * 0.5f);
    else if (alignment == RightAligned)
      setX(pw - bounds.width);
  } else {
    if (alignment == Centered)
      setY((ph - bounds.height) * 0.5f);
    else if (alignment == RightAligned)
      setY(ph - bounds.height);
  }
}

void TextLabel::textChanged() {
  // The base relayout runs first so that the bounds read below belong to the new text.
  TextDisplay::textChanged();
  const TextBounds bounds = getTextBounds();
  setDimensions(bounds.width, bounds.height, 1.0f);
  updatePosition();
}

bool TextLabel::command(const std::string& name, const std::vector<std::string>& arguments,
                        std::string& result) {
  // Words are compared exactly, and the position of the matched word in the list is the value
  // stored.
  auto pick = [&](std::initializer_list<const char*> words, int32_t& out) {
    if (arguments.size() != 1) return false;
    int32_t i = 0;
    for (const char* word : words) {
      if (arguments[0] == word) {
        out = i;
        return true;
      }
      ++i;
    }
    return false;
  };
  if (name == "setRelativePosition") {
    int32_t where = 0;
    if (pick({"Above", "Below", "Left", "Right"}, where))
      setRelativePosition(where);
    else
      printCommandError();
    return true;
  }
  if (name == "setTextAlignment") {
    int32_t align = 0;
    // The new alignment takes effect when updatePosition next runs, at a text change or a parent
    // resize.
    if (pick({"LeftAligned", "RightAligned", "Centered"}, align))
      alignment = align;
    else
      printCommandError();
    return true;
  }
  if (name == "setOffset") {
    // The new gap is used by the next setRelativePosition.
    if (arguments.size() == 1)
      offset = stringToFloat(arguments[0]);
    else
      printCommandError();
    return true;
  }
  return TextDisplay::command(name, arguments, result);
}

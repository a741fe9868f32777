/*
 * Turns the display's string into lines of placed glyphs and draws each glyph as a textured quad.
 * The text commands are looked up by name in a table built once, and each one calls a public
 * setter; names the table lacks go on to the widget commands. Setters that can move glyphs call
 * textChanged, which lays the text out again, signals and marks the display changed. The colour,
 * style and alignment setters only mark it changed, and composePolygons lays the text out again
 * before it draws. An optional owned renderer may take over the layout, the typesetting of a line
 * or the drawing of a character, and each of these is checked on its own.
 */
#include "widgets/TextDisplay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "core/OrvelString.h"
#include "core/OrvelToString.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "graphics/OrvelTypeface.h"
#include "graphics/TextRenderer.h"
#include "gui/Compositor_t.h"

namespace {

using Arguments = std::vector<std::string>;
// Runs one command; false means wrong arguments.
using Handler = std::function<bool(TextDisplay&, const Arguments&, std::string&)>;

// Reads an optional flag argument: when it is absent the answer is false, and "True" or " true "
// both count as true because case and spaces are ignored.
bool looselyTrue(const Arguments& a, size_t index) {
  return a.size() > index && equalsIgnoringCaseAndSpace(a[index], "true");
}

// Builds the handler shared by setText and appendText: one or two arguments, where the second is a
// flag that resizes the display to the new text, as in setText("Hi", "true").
Handler textSetter(void (TextDisplay::*setter)(const std::string&)) {
  return [setter](TextDisplay& d, const Arguments& a, std::string&) {
    if (a.size() != 1 && a.size() != 2) return false;
    (d.*setter)(a[0]);
    if (looselyTrue(a, 1)) d.matchTextDimensions();
    return true;
  };
}

// The index of the matched word becomes the alignment value, so the list must follow the
// TextAlignment order: among the horizontal words "centered" matches at index 2, which is
// Centered.
Handler alignment(void (TextDisplay::*setter)(int32_t), std::initializer_list<const char*> names) {
  std::vector<const char*> words(names);
  return [setter, words](TextDisplay& d, const Arguments& a, std::string&) {
    if (a.size() != 1) return false;
    for (size_t i = 0; i < words.size(); ++i) {
      if (equalsIgnoringCaseAndSpace(a[0], words[i])) {
        (d.*setter)(static_cast<int32_t>(i));
        return true;
      }
    }
    // No word matched, so the alignment stays as it was and the command reports wrong arguments.
    return false;
  };
}

// The table is built on the first call and then shared by every display. A handler that answers
// false makes command print the error.
const std::unordered_map<std::string, Handler>& commandTable() {
  static const std::unordered_map<std::string, Handler> table = {
      {"setText", textSetter(&TextDisplay::setText)},
      {"appendText", textSetter(&TextDisplay::appendText)},
      {"matchTextDimensions",
       [](TextDisplay& d, const Arguments&, std::string&) {
         d.matchTextDimensions();
         return true;
       }},
      {"matchTextHeight",
       [](TextDisplay& d, const Arguments&, std::string&) {
         d.matchTextHeight();
         return true;
       }},
      {"setTextOffsets",
       [](TextDisplay& d, const Arguments& a, std::string&) {
         if (a.size() != 3) return false;
         d.setTextOffsets(stringToFloat(a[0]), stringToFloat(a[1]), stringToFloat(a[2]));
         return true;
       }},
      {"getText",
       [](TextDisplay& d, const Arguments&, std::string& result) {
         result = d.getText();
         return true;
       }},
      {"getTextWidth",
       [](TextDisplay& d, const Arguments&, std::string& result) {
         // The width and height come from the current layout, so they describe the text as it was
         // last laid out.
         result = toString(d.getTextBounds().width);
         return true;
       }},
      {"getTextHeight",
       [](TextDisplay& d, const Arguments&, std::string& result) {
         result = toString(d.getTextBounds().height);
         return true;
       }},
      {"setHorizontalTextAlignment",
       alignment(&TextDisplay::setHorizontalTextAlignment, {"LeftAligned", "RightAligned", "Centered"})},
      {"setVerticalTextAlignment",
       alignment(&TextDisplay::setVerticalTextAlignment, {"TopAligned", "BottomAligned", "Centered"})},
      {"setFontSize",
       [](TextDisplay& d, const Arguments& a, std::string&) {
         if (a.size() != 1) return false;
         d.setFontSize(stringToFloat(a[0]));
         return true;
       }},
      {"setFontColor",
       [](TextDisplay& d, const Arguments& a, std::string&) {
         if (a.size() != 3 && a.size() != 4) return false;
         d.setFontColor(stringToFloat(a[0]), stringToFloat(a[1]), stringToFloat(a[2]),
                        a.size() == 4 ? stringToFloat(a[3]) : 1.0f);
         return true;
       }},
      {"addTextStyle",
       [](TextDisplay& d, const Arguments& a, std::string&) {
         // The style names are compared exactly, unlike the alignment words. Outlined is for the
         // game's own drawing from code; the text commands offer only the two layout styles.
         if (a.size() != 1) return false;
         if (a[0] == "MultiLine")
           d.addTextStyle(MultiLine);
         else if (a[0] == "LineWrap")
           d.addTextStyle(LineWrap);
         else
           return false;
         return true;
       }},
  };
  return table;
}

// The four corners in order around the rectangle, all at z 0.
RegionPolygon rectangle(float x0, float y0, float x1, float y1) {
  return RegionPolygon::fromCorners({Vertex<3, float>(x0, y0, 0), Vertex<3, float>(x1, y0, 0),
                                     Vertex<3, float>(x1, y1, 0), Vertex<3, float>(x0, y1, 0)});
}

}  // namespace

TextDisplay::TextDisplay(Widget* parent, const std::string& initialText) : Widget(parent) {
  addDrawingFlag(NoBackground);
  if (!initialText.empty()) {
    text = initialText;
    textChanged();
  }
  removeUsageFlag(Draggable);
  // The display starts at the size of its laid-out text. An empty initial text leaves no lines, so
  // the display starts with zero width and height.
  const TextBounds bounds = getTextBounds();
  setDimensions(bounds.width, bounds.height, 1.0f);
}

// The display owns its renderer.
TextDisplay::~TextDisplay() { delete renderer; }

void TextDisplay::setRenderer(TextRenderer* newRenderer) {
  // Installing the current renderer again must not delete it, or the stored pointer would point at
  // freed memory.
  if (newRenderer == renderer) return;
  delete renderer;
  renderer = newRenderer;
  markChanged();
}

bool TextDisplay::command(const std::string& name, const std::vector<std::string>& arguments,
                          std::string& result) {
  const auto& table = commandTable();
  auto found = table.find(name);
  // Names the table lacks are passed on. Names it has always count as handled, even when their
  // arguments are wrong.
  if (found == table.end()) return Widget::command(name, arguments, result);
  if (!found->second(*this, arguments, result)) printCommandError();
  return true;
}

// Text and style.

void TextDisplay::setText(const std::string& newText) {
  // Unchanged text skips the relayout and the "text changed" signal.
  if (newText == text) return;
  text = newText;
  textChanged();
}

void TextDisplay::appendText(const std::string& addition) {
  text += addition;
  textChanged();
}

void TextDisplay::setTextOffsets(float x, float y, float z) {
  textOffsets = Vertex<3, float>(x, y, z);
  textChanged();
}

void TextDisplay::textChanged() {
  // The layout comes first so that listeners to "text changed" and getTextBounds see the new
  // lines.
  rebuildGlyphs();
  if (SignalRegistry_t* registry = getSignalRegistry()) registry->callSignal(this, "text changed");
  markChanged();
}

void TextDisplay::setFontSize(float size) {
  format.fontSize = size;
  textChanged();
}

void TextDisplay::setFontColor(float r, float g, float b, float a) {
  format.fontColor = Vertex<4, float>(r, g, b, a);
  // A colour moves no glyph, so there is no relayout and no signal.
  markChanged();
}

void TextDisplay::fillParent() {
  if (parent == nullptr) return;
  // Without the resize relay of makeProportional: the parent's rebuild recomposes its children.
  proportionalFlags |= ProportionalWidth | ProportionalHeight | ProportionalDepth;
  setDimensions(1.0f, 1.0f, 1.0f);
  markChanged();
}

void TextDisplay::matchTextDimensions() {
  const TextBounds bounds = getTextBounds();
  setDimensions(bounds.width, bounds.height, 1.0f);
}

void TextDisplay::matchTextHeight() { setHeight(getTextBounds().height); }

void TextDisplay::addTextStyle(int32_t styles) {
  textStyles |= styles;
  // Styles accumulate and nothing here removes one. A new style takes effect at the next
  // composition, which lays the text out again.
  markChanged();
}

std::string TextDisplay::getText() { return text; }

void TextDisplay::setHorizontalTextAlignment(int32_t alignment) {
  if (alignment == horizontalAlignment) return;
  horizontalAlignment = alignment;
  markChanged();
}

void TextDisplay::setVerticalTextAlignment(int32_t alignment) {
  if (alignment == verticalAlignment) return;
  verticalAlignment = alignment;
  markChanged();
}

// Metrics.

float TextDisplay::lineHeight() const { return format.lineHeight(); }

// A sixteenth of the font size: a rim of one or two pixels at the sizes text is read at.
float TextDisplay::outlineWidth() const { return hasTextStyle(Outlined) ? 0.0625f * format.fontSize : 0.0f; }

float TextDisplay::textHeightUnit() const {
  const float metric = format.typeface != nullptr ? format.typeface->maxGlyphHeight : 0.0f;
  // Without a typeface this is zero, which makes every height in the bounds zero.
  return format.fontSize * metric * 10.0f;
}

Vertex<2, float> TextDisplay::getCharacterDimensions(char c) {
  if (format.typeface == nullptr) return Vertex<2, float>(0.0f, 0.0f);
  // Bytes above 127 reach the arrow glyphs; every code without a glyph answers a zero box.
  const GlyphRect& metric = format.typeface->glyphMetric(static_cast<unsigned char>(c));
  // Both sides scale as the typeface's metric times 10 times the font size: a metric of 0.05 at
  // size 2 gives 1.
  return Vertex<2, float>(metric.width * 10.0f * format.fontSize, metric.height * 10.0f * format.fontSize);
}

// Layout.

void TextDisplay::rebuildGlyphs() {
  // The lines are cleared first, so a layout that stops early leaves none.
  lines.clear();
  layoutText(lines);
}

void TextDisplay::layoutText(std::vector<TextLine>& out) {
  const bool multiLine = hasTextStyle(MultiLine);
  const float width = getWidth();
  const float height = getHeight();
  // A MultiLine text in a display narrower or shorter than 0.2 gets no lines at all once the error
  // is printed, so it draws nothing and its bounds are zero.
  if (multiLine && !text.empty() && (std::fabs(width) < 0.2f || std::fabs(height) < 0.2f)) {
    // Not echoed: the console's own output is such a display, and echoing would recurse into it.
    const bool echo = errorPrinter.echoToConsole;
    errorPrinter.echoToConsole = false;
    errorPrinter.newLine() << "MultiLine Text displays must be provided with dimensions";
    errorPrinter.newLine() << "Text: " + text;
    errorPrinter.newLine() << "Dims: " + toString(width) + " x " + toString(height);
    errorPrinter.echoToConsole = echo;
    return;
  }
  // A renderer that does the layout replaces every step below, alignment included.
  if (renderer != nullptr && renderer->overridesLayout()) {
    renderer->layout(this, out);
    return;
  }

  const int32_t length = static_cast<int32_t>(text.size());
  if (multiLine) {
    int32_t start = 0;
    while (start < length) {
      out.emplace_back();
      const int32_t next = typesetLine(start, out.back());
      // A renderer's typesetting could answer its own start; the layout must still move on.
      start = next > start ? next : start + 1;
    }
    // Worked example: three lines, a line height of 2, a y offset of 0 and a height of 10 give a
    // total of 6. BottomAligned puts the tops at 4, 6 and 8, and Centered puts them at 2, 4 and 6.
    // Otherwise the lines start at the y offset.
    const float LH = lineHeight();
    const float total = static_cast<float>(out.size()) * LH - textOffsets[1];
    float y0 = textOffsets[1];
    if (verticalAlignment == BottomAligned)
      y0 = height - total;
    else if (verticalAlignment == Centered)
      y0 = (height - total) * 0.5f;
    for (size_t i = 0; i < out.size(); ++i) out[i].y = static_cast<float>(i) * LH + y0;
  } else {
    out.emplace_back();
    // A single-line display takes every character in one call, so the returned start is not
    // needed.
    typesetLine(0, out.back());
    out.back().y = textOffsets[1];
  }

  // Left alignment keeps the positions that typesetting gave.
  if (horizontalAlignment != RightAligned && horizontalAlignment != Centered) return;
  for (TextLine& line : out) {
    if (line.glyphs.empty()) continue;
    const PlacedGlyph& last = line.glyphs.back();
    // The line's right edge is its last glyph's left edge plus that glyph's width. Blanks place no
    // glyph, so trailing spaces do not count. With a width of 10 and a right edge of 6, right
    // alignment shifts by 4 and centring by 2.
    const float right = last.x + getCharacterDimensions(text[last.index])[0];
    float shift = width - right;
    if (horizontalAlignment == Centered) shift *= 0.5f;
    for (PlacedGlyph& glyph : line.glyphs) glyph.x += shift;
  }
}

int32_t TextDisplay::typesetLine(int32_t start, TextLine& line) {
  if (renderer != nullptr && renderer->overridesTypesetting())
    return renderer->typesetLine(this, start, line);

  const int32_t length = static_cast<int32_t>(text.size());
  float x = textOffsets[0];
  int32_t lineBreak = -1;
  // Nothing is left to place, so start comes back unchanged and the multi-line loop steps past it.
  if (start >= length) return start;
  const bool multiLine = hasTextStyle(MultiLine);
  const float width = getWidth();
  // The gap added after each glyph, on top of the glyph's width.
  const float advance = format.fontSize * format.letterSpacing;

  for (int32_t i = start; i < length; ++i) {
    const char c = text[i];
    if (c == ' ') {
      // A space is a break candidate: the next line would start just after it, with the index
      // capped at the last character. The space itself places no glyph.
      lineBreak = std::min(i + 1, length - 1);
      x += 0.3f * format.fontSize;
      continue;
    }
    if (c == '\t') {
      x += 1.2f * format.fontSize;
      continue;
    }
    if (c == '\n') {
      // A single-line display shows its text on one line: a line feed there takes no room.
      if (multiLine) return i + 1;
      continue;
    }
    const float w = getCharacterDimensions(c)[0];
    // x already starts at the x offset, and the offset is added once more here, which keeps a
    // right margin of that size.
    if (multiLine && textOffsets[0] + x + w >= width) {
      // Worked example: in "ab cd" with 'd' overflowing, the space set lineBreak to 3, so 'c' is
      // popped and the next line starts at 3 with "cd".
      if (lineBreak > start) {
        while (!line.glyphs.empty() && line.glyphs.back().index >= lineBreak) line.glyphs.pop_back();
        return lineBreak;
      }
      // There is no blank on this line, so the word breaks at the character that overflows.
      if (i > start) return i;
      // The line's first character is wider than the line: it takes the line alone, so that the
      // layout still moves on.
    }
    line.glyphs.push_back(PlacedGlyph{i, x});
    x += advance + w;
  }
  return length;
}

TextBounds TextDisplay::getTextBounds() {
  TextBounds bounds;
  if (lines.empty()) return bounds;
  // The sentinels are replaced by the first glyph found.
  float minX = 10000.0f, minY = 10000.0f;
  float maxX = -10000.0f, maxY = -10000.0f;
  bool found = false;
  for (const TextLine& line : lines) {
    if (line.glyphs.empty()) continue;
    found = true;
    minY = std::min(minY, line.y);
    maxY = std::max(maxY, line.y);
    for (const PlacedGlyph& glyph : line.glyphs) {
      minX = std::min(minX, glyph.x);
      maxX = std::max(maxX, glyph.x + getCharacterDimensions(text[glyph.index])[0]);
    }
  }
  const float HT = textHeightUnit();
  if (!found) {
    // Blanks, tabs and line feeds only: no width, and the height of one line, so that a caption
    // sized from it keeps its place.
    bounds.y = lines.front().y;
    bounds.height = HT;
    return bounds;
  }
  bounds.x = minX;
  bounds.y = minY;
  bounds.width = maxX - minX;
  // A multi-line height runs from the top of the first line that has glyphs to the bottom of the
  // last: tops at 0, 2 and 4 with a unit of 1.5 give 5.5. Single-line text is one unit high.
  bounds.height = hasTextStyle(MultiLine) ? HT + (maxY - minY) : HT;
  return bounds;
}

// Drawing.

void TextDisplay::composePolygons() {
  // DoesNotDraw skips everything, the transform included, so globalTransform keeps its value from
  // the last composition.
  if (hasDrawingFlag(DoesNotDraw)) return;
  compositor->transforms.push();
  // Glyph positions are in widget coordinates, and the local transform places them.
  compositor->transforms.getActive().multiply(getLocalTransform(), false);
  if (!hasDrawingFlag(NoBackground)) drawBorders();
  // Laying out at every composition picks up style, alignment and size changes that only marked
  // the display changed.
  rebuildGlyphs();
  if (const float w = outlineWidth(); w > 0.0f) {
    // The glyph drawn around its place in the outline colour, the text then over it.
    static const float around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    // The eight neighbours, each one rim width away, are drawn before the text so that the text
    // covers the middle.
    polyColor(computeDrawColor().scaledBy(outlineColor));
    for (const auto& step : around)
      for (const TextLine& line : lines)
        for (const PlacedGlyph& glyph : line.glyphs)
          drawCharacter(Vertex<3, float>(glyph.x + step[0] * w, line.y + step[1] * w, 0.0f), glyph.index);
  }
  polyColor(computeDrawColor().scaledBy(format.fontColor));
  for (const TextLine& line : lines)
    for (const PlacedGlyph& glyph : line.glyphs)
      drawCharacter(Vertex<3, float>(glyph.x, line.y, 0.0f), glyph.index);
  // Saved before the pop, while the active transform still includes this widget's local one.
  globalTransform = compositor->transforms.getActive();
  compositor->transforms.pop();
}

void TextDisplay::drawCharacter(const Vertex<3, float>& position, int32_t index) {
  if (renderer != nullptr && renderer->overridesRendering()) {
    renderer->renderCharacter(this, position, index);
    return;
  }
  // Indices outside the text draw nothing.
  if (index < 0 || index >= static_cast<int32_t>(text.size())) return;
  const char c = text[index];
  const Vertex<2, float> size = getCharacterDimensions(c);
  // A character without a glyph takes no room and draws nothing.
  if (!(size[0] > 0.0f) || !(size[1] > 0.0f)) return;
  // One quad per glyph, textured with that glyph's texture from the typeface and sized by
  // getCharacterDimensions.
  polyTexture(format.typeface != nullptr ? format.typeface->glyphTexture(static_cast<unsigned char>(c))
                                         : nullptr);
  drawBackground(0, position[0], position[1], size[0], size[1]);
}

RegionPolygon TextDisplay::getClipRegion() {
  // Worked example: bounds with an x of 0.2 and a width of 3, plus a rim of 0.1, give an x of 0.1
  // and a width of 3.2. With a background the box also covers the widget from its origin to its
  // width and height.
  TextBounds b = getTextBounds();
  const float rim = outlineWidth();
  b.x -= rim;
  b.y -= rim;
  b.width += 2 * rim;
  b.height += 2 * rim;
  if (!hasDrawingFlag(NoBackground)) {
    b.x = std::min(b.x, 0.0f);
    b.y = std::min(b.y, 0.0f);
    b.width = std::max(b.width, getWidth());
    b.height = std::max(b.height, getHeight());
  }
  return rectangle(b.x, b.y, b.x + b.width, b.y + b.height);
}

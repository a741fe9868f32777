// The widget that shows a piece of text: captions, labels, tooltips, help paragraphs, console
// output. It lays the text out into lines of placed glyphs (one line, or several wrapped at its
// width), aligns them and emits one textured quad per glyph into the compositor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Vertex.h"
#include "graphics/TextFormat.h"
#include "gui/Widget.h"

class TextRenderer;

// Vertical and horizontal alignment share their values.
enum TextAlignment : int32_t {
  LeftAligned = 0,
  TopAligned = 0,
  RightAligned = 1,
  BottomAligned = 1,
  Centered = 2,
};

enum TextStyle : int32_t {
  // Accepted and kept; it changes nothing.
  LineWrap = 1,
  // Breaks lines at line feeds and wraps them at the display's width.
  MultiLine = 2,
  // Rims every glyph in the outline colour, so that the text reads over whatever lies behind
  // it, a background of its own colour included: text over the 3-D view.
  Outlined = 4,
};

// One glyph of a laid-out line: the character's index in the text and its quad's left edge.
struct PlacedGlyph {
  int32_t index;
  float x;
};
typedef PlacedGlyph GlyphPlacement;

struct TextLine {
  // The top of the line in widget coordinates (y grows downwards).
  float y = 0.0f;
  std::vector<PlacedGlyph> glyphs;
};

// The box around the laid-out glyphs, in widget coordinates.
struct TextBounds {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

class TextDisplay : public Widget {
 public:
  std::string text;
  TextFormat format{true};
  int32_t verticalAlignment = TopAligned;
  int32_t horizontalAlignment = LeftAligned;
  int32_t textStyles = 0;
  // x: where every line starts, and the right margin wrapping keeps; y: the top of a top-aligned
  // or single-line text; z is kept and unused.
  Vertex<3, float> textOffsets{0.0f, 0.0f, 0.0f};
  // Optional and owned: may take over layout, typesetting and drawing of characters.
  TextRenderer* renderer = nullptr;
  // The layout, rebuilt at every text change and every composition.
  std::vector<TextLine> lines;
  // The colour of the rim of Outlined text.
  Vertex<4, float> outlineColor{0.0f, 0.0f, 0.0f, 1.0f};

  TextDisplay(Widget* parent, const std::string& text);
  ~TextDisplay() override;

  bool command(const std::string& name, const std::vector<std::string>& arguments,
               std::string& result) override;
  // Relays out the text and emits one quad per glyph in the font colour.
  void composePolygons() override;
  // The box of the glyphs, widened to the widget's rectangle when a background is drawn.
  RegionPolygon getClipRegion() override;

  virtual void layoutText(std::vector<TextLine>& lines);
  // Places the glyphs of the line starting at `start`; answers where the next line starts, always
  // past `start` while text remains.
  virtual int32_t typesetLine(int32_t start, TextLine& line);
  virtual void drawCharacter(const Vertex<3, float>& position, int32_t index);
  // The glyph's width (also its advance) and height at the font size; a zero box for a character
  // the typeface has no glyph for.
  virtual Vertex<2, float> getCharacterDimensions(char c);
  virtual void setText(const std::string& newText);
  virtual void appendText(const std::string& addition);
  virtual void setTextOffsets(float x, float y, float z);
  // Relays out, emits "text changed" and asks the compositor to rebuild the display.
  virtual void textChanged();
  virtual void setFontSize(float size);
  virtual void setFontColor(float r, float g, float b, float a);
  // Takes the parent's full size, following it as it resizes.
  virtual void fillParent();
  virtual void matchTextDimensions();
  virtual void matchTextHeight();
  virtual void addTextStyle(int32_t styles);
  virtual std::string getText();
  virtual TextBounds getTextBounds();
  virtual void setHorizontalTextAlignment(int32_t alignment);
  virtual void setVerticalTextAlignment(int32_t alignment);
  virtual void rebuildGlyphs();

  bool hasTextStyle(int32_t style) const { return (textStyles & style) != 0; }
  // Installs a renderer, which the display then owns (null removes and deletes the current one).
  void setRenderer(TextRenderer* newRenderer);
  // The distance between the tops of two lines.
  float lineHeight() const;
  // The height of one line of text for the bounds.
  float textHeightUnit() const;
  // How far the rim of Outlined text reaches beyond the glyphs; 0 for other text.
  float outlineWidth() const;
};

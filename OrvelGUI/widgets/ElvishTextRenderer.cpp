/*
 * ElvishScript fitted to the TextRenderer interface. Layout stays with the display. Typesetting
 * turns the display's placed glyphs into script placements and back. Drawing asks the script for
 * the quads of one character and draws each quad with its glyph texture. describe refreshes one
 * cached script description from the display before each call.
 */
#include "widgets/ElvishTextRenderer.h"

#include "graphics/OrvelTypeface.h"
#include "widgets/TextDisplay.h"

bool ElvishTextRenderer::overridesLayout() { return false; }
bool ElvishTextRenderer::overridesTypesetting() { return true; }
bool ElvishTextRenderer::overridesRendering() { return true; }

void ElvishTextRenderer::layout(TextDisplay*, std::vector<TextLine>&) {}

bool ElvishTextRenderer::isVowel(char c) { return ElvishScript::isVowel(c); }
bool ElvishTextRenderer::isWhitespace(char c) { return ElvishScript::isWhitespace(c); }

const ElvishScript::Display& ElvishTextRenderer::describe(TextDisplay* display, bool newLayout) {
  // The text is copied again only when a pass starts at 0 or the length differs. An edit of the
  // same length therefore shows only after the next layout.
  if (newLayout || script.text.size() != display->text.size()) script.text = display->text;
  script.fontSize = display->format.fontSize;
  script.letterSpacing = display->format.letterSpacing;
  script.multiLine = display->hasTextStyle(MultiLine);
  script.textOffset = display->textOffsets[0];
  script.width = display->getWidth();
  // The lambda holds the raw display pointer, so this description serves only while that display
  // lives.
  script.characterDimensions = [display](char c) { return display->getCharacterDimensions(c); };
  return script;
}

int32_t ElvishTextRenderer::typesetLine(TextDisplay* display, int32_t start, TextLine& line) {
  std::vector<ElvishScript::Placement> placements;
  placements.reserve(line.glyphs.size());
  for (const PlacedGlyph& glyph : line.glyphs) placements.push_back({glyph.index, glyph.x});
  // start == 0 marks the first line of a layout, which refreshes the cached text.
  const int32_t next = ElvishScript::typesetLine(describe(display, start == 0), start, placements);
  line.glyphs.clear();
  for (const ElvishScript::Placement& p : placements) line.glyphs.push_back(PlacedGlyph{p.index, p.x});
  return next;
}

void ElvishTextRenderer::renderCharacter(TextDisplay* display, const Vertex<3, float>& position,
                                         int32_t index) {
  const OrvelTypeface* typeface = display->format.typeface;
  for (const ElvishScript::Quad& quad :
       ElvishScript::renderCharacter(describe(display, false), position, index)) {
    // Glyph numbers are offset by the typeface's first code; without a typeface each quad is drawn
    // with a null texture.
    display->polyTexture(typeface != nullptr ? typeface->glyphTexture(quad.glyph + OrvelTypeface::kFirstCode)
                                             : nullptr);
    display->drawBackground(0, quad.x, quad.y, quad.w, quad.h);
  }
}

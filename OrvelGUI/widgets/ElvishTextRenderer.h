// A text renderer for the script in which the vowels a, e, i, o, u and y are marks set over the
// preceding consonant, or over a short carrier stroke when no consonant precedes them. It takes
// over a text display's line typesetting and character drawing, and leaves the layout to it.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/ElvishScript.h"
#include "graphics/TextRenderer.h"

class ElvishTextRenderer : public TextRenderer {
 public:
  bool overridesLayout() override;
  bool overridesTypesetting() override;
  bool overridesRendering() override;
  // Does nothing: the display lays out the lines itself.
  void layout(TextDisplay* display, std::vector<TextLine>& lines) override;
  int32_t typesetLine(TextDisplay* display, int32_t start, TextLine& line) override;
  void renderCharacter(TextDisplay* display, const Vertex<3, float>& position, int32_t index) override;

  static bool isVowel(char c);
  static bool isWhitespace(char c);

 private:
  // The script's view of the display, refreshed before each use. The text is copied when a layout
  // starts (its first line begins at 0) or its length changed: the display always lays out before
  // it draws, so drawing a long text character by character stays linear.
  const ElvishScript::Display& describe(TextDisplay* display, bool newLayout);
  ElvishScript::Display script;
};

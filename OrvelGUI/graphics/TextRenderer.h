// A strategy a text display may hold to take over any of its three text tasks: laying out the
// whole text, typesetting one line, and drawing one character. The display owns its renderer and
// asks the three override questions before each task.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Vertex.h"

class TextDisplay;
struct TextLine;

class TextRenderer {
 public:
  // Virtual so that a display may delete whatever renderer it was given through this base.
  virtual ~TextRenderer() = default;

  virtual bool overridesLayout() = 0;
  virtual bool overridesTypesetting() = 0;
  virtual bool overridesRendering() = 0;
  // Lays out the display's whole text into `lines`.
  virtual void layout(TextDisplay* display, std::vector<TextLine>& lines) = 0;
  // Places the glyphs of the line that starts at `start`; answers where the next line starts.
  virtual int32_t typesetLine(TextDisplay* display, int32_t start, TextLine& line) = 0;
  // Draws the character at `index` with its glyph's left edge at `position`.
  virtual void renderCharacter(TextDisplay* display, const Vertex<3, float>& position, int32_t index) = 0;
};

// The style of a piece of text: typeface, size, colour, letter and line spacing. Formats are
// plain values copied freely; a format made with defaults starts from the font component's
// default format.
#pragma once

#include <cstdint>

#include "geometry/Vertex.h"

class OrvelTypeface;

class TextFormat {
 public:
  // With useDefaults, copies the font component's default format (or the same values without a
  // typeface while the resource library has none). Without, the colour is transparent black and
  // the creator sets the fields it needs.
  explicit TextFormat(bool useDefaults = true);

  // The height of one line: lineSpacing x fontSize x 8 x the typeface's tallest glyph
  // (0 without a typeface).
  float lineHeight() const;

  OrvelTypeface* typeface = nullptr;  // not owned
  // A glyph is drawn glyph metric x 10 x fontSize wide and tall.
  float fontSize = 1.0f;
  // Multiplied with the display's own drawing colour.
  Vertex<4, float> fontColor;
  // Kept for the layout of the format; nothing reads it.
  int32_t reserved = 0;
  // Extra advance after every glyph, in units of fontSize.
  float letterSpacing = 0.025f;
  float lineSpacing = 1.0f;
};

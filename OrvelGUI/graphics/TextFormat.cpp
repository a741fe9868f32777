#include "graphics/TextFormat.h"

#include "graphics/FontComponent.h"
#include "graphics/Library_t.h"
#include "graphics/OrvelTypeface.h"

TextFormat::TextFormat(bool useDefaults) : fontColor(0.0f, 0.0f, 0.0f, 0.0f) {
  if (!useDefaults) return;
  const TextFormat* defaults = resourceLibrary ? resourceLibrary->fontComponent.defaultTextFormat : nullptr;
  if (defaults) {
    *this = *defaults;
  } else {
    // No library yet (tools, tests): the member defaults are the font component's values, and
    // its default colour is opaque black.
    fontColor = Vertex<4, float>(0.0f, 0.0f, 0.0f, 1.0f);
  }
}

float TextFormat::lineHeight() const {
  const float tallest = typeface ? typeface->maxGlyphHeight : 0.0f;
  return lineSpacing * fontSize * 8.0f * tallest;
}

// The control widgets' fixture with a default text format whose typeface has known metrics, so
// that captions measure in exact GUI units: at font size 1 every glyph is 1 unit wide and tall
// ("W" 3 units), a line counts 1 unit, and there is no letter spacing.
#pragma once

#include "ControlsTestSupport.h"
#include "graphics/Library_t.h"
#include "graphics/OrvelTypeface.h"
#include "graphics/TextFormat.h"
#include "graphics/TextureBlock.h"

class TextControlsFixture : public ControlsFixture {
 protected:
  void SetUp() override {
    for (int code = 33; code <= OrvelTypeface::kLastCode; ++code) {
      face.glyphMetrics[code - 32].width = 0.1f;
      face.glyphMetrics[code - 32].height = 0.1f;
    }
    face.glyphMetrics['W' - 32].width = 0.3f;
    face.maxGlyphHeight = 0.1f;
    // A library that holds only the default text format: new text displays copy it.
    library = new Library_t();
    auto* format = new TextFormat(false);
    format->typeface = &face;
    format->fontSize = 1.0f;
    format->letterSpacing = 0.0f;
    format->lineSpacing = 1.0f;
    format->fontColor = Vertex<4, float>(0, 0, 0, 1);
    library->fontComponent.defaultTextFormat = format;
    ControlsFixture::SetUp();
  }
  void TearDown() override {
    ControlsFixture::TearDown();
    delete library;
    delete face.fontTextureBlock;
    face.fontTextureBlock = nullptr;
  }

  OrvelTypeface face;
  Library_t* library = nullptr;
};

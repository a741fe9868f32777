// A GUI without a window and a typeface of known metrics, so that text layout can be checked in
// exact GUI units: at font size 1 every glyph is 1 unit wide and tall, "W" 3 units and "i" half a
// unit; a line is 0.8 units apart and the bounds count 1 unit per line. Letter spacing is 0.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "OrvelGUI/gui/GuiTestSupport.h"
#include "core/Printer_t.h"
#include "graphics/OrvelTypeface.h"
#include "graphics/TextureBlock.h"
#include "widgets/TextDisplay.h"
#include "widgets/WidgetLibraryMakers.h"

class TextFixture : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    registerWidgetLibraryMakers();
    for (int code = 33; code <= OrvelTypeface::kLastCode; ++code) {
      GlyphRect& metric = face.glyphMetrics[code - 32];
      metric.width = 0.1f;
      metric.height = 0.1f;
    }
    face.glyphMetrics['W' - 32].width = 0.3f;
    face.glyphMetrics['i' - 32].width = 0.05f;
    face.maxGlyphHeight = 0.1f;
  }
  void TearDown() override {
    GuiFixture::TearDown();
    // The typeface keeps its atlas for the program's life; this one lives only for the test.
    delete face.fontTextureBlock;
    face.fontTextureBlock = nullptr;
  }

  // Gives a display the test typeface at size 1 without letter spacing.
  template <typename D>
  D* useFace(D* display) {
    display->format.typeface = &face;
    display->format.fontSize = 1.0f;
    display->format.letterSpacing = 0.0f;
    display->format.lineSpacing = 1.0f;
    return display;
  }

  // A display with the test typeface, its text set afterwards, sized to its text unless a size is
  // given.
  TextDisplay* display(Widget* parent, const std::string& text, int32_t styles = 0, float width = -1,
                       float height = -1) {
    TextDisplay* d = useFace(new TextDisplay(parent, ""));
    d->addTextStyle(styles);
    if (width >= 0) d->setDimensions(width, height, 1);
    d->setText(text);
    if (width < 0) d->matchTextDimensions();
    return d;
  }

  OrvelTypeface face;
};

// Captures what a printer prints for as long as it lives.
class Capture {
 public:
  explicit Capture(Printer_t& p) : printer(p), was(p.capturing) {
    saved.swap(printer.captureBuffer);
    printer.capturing = true;
  }
  ~Capture() {
    printer.capturing = was;
    printer.captureBuffer.swap(saved);
  }
  const std::string& text() const { return printer.captureBuffer; }
  size_t count(const std::string& piece) const {
    size_t n = 0;
    for (size_t at = text().find(piece); at != std::string::npos; at = text().find(piece, at + 1)) ++n;
    return n;
  }

 private:
  Printer_t& printer;
  bool was;
  std::string saved;
};

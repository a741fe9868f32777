// Laying out a long wrapped text (a help page and more) and composing it into the compositor's
// polygons, over a typeface of measured glyph widths; no OpenGL is needed.
#include <benchmark/benchmark.h>

#include <string>

#include "../support/HeadlessApplication.h"
#include "graphics/OrvelTypeface.h"
#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"
#include "gui/WindowingSystem_t.h"
#include "widgets/TextDisplay.h"

namespace {

struct Gui {
  Gui() {
    app = makeHeadlessApplication();
    // Glyph widths varying as in a proportional font.
    for (int code = 33; code <= OrvelTypeface::kLastCode; ++code) {
      face.glyphMetrics[code - 32].width = 0.03f + 0.005f * (code % 7);
      face.glyphMetrics[code - 32].height = 0.1f;
    }
    face.maxGlyphHeight = 0.1f;
  }
  Conflux_t* app;
  OrvelTypeface face;
};

Gui& gui() {
  static Gui g;
  return g;
}

// Words of 2 to 9 letters with a line feed every 60 words: about `length` characters.
std::string prose(size_t length) {
  std::string text;
  unsigned seed = 12345;
  int words = 0;
  while (text.size() < length) {
    seed = seed * 1103515245u + 12345u;
    const int letters = 2 + static_cast<int>((seed >> 16) % 8);
    for (int i = 0; i < letters; ++i) text += static_cast<char>('a' + (seed >> (i + 3)) % 26);
    text += (++words % 60 == 0) ? '\n' : ' ';
  }
  return text;
}

TextDisplay* page(const std::string& text) {
  Gui& g = gui();  // the application object comes first
  TextDisplay* d = new TextDisplay(nullptr, "");
  d->format.typeface = &g.face;
  d->format.fontSize = 1.2f;
  d->addTextStyle(MultiLine);
  d->setDimensions(40, 30, 1);
  d->setText(text);
  return d;
}

void BM_LayoutWrappedText(benchmark::State& state) {
  TextDisplay* d = page(prose(static_cast<size_t>(state.range(0))));
  size_t lines = 0;
  for (auto _ : state) {
    d->rebuildGlyphs();
    lines = d->lines.size();
    benchmark::DoNotOptimize(d->lines.data());
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  d->die();
}
BENCHMARK(BM_LayoutWrappedText)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ComposeWrappedText(benchmark::State& state) {
  TextDisplay* d = page(prose(static_cast<size_t>(state.range(0))));
  compositor->composite();
  for (auto _ : state) {
    d->markChanged();
    compositor->composite();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  d->die();
  compositor->composite();
}
BENCHMARK(BM_ComposeWrappedText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

// The compositor on a GUI of 1,000 widgets (10 windows of 9 rows of 10 buttons, some bordered,
// some nine-piece): a full rebuild against a rebuild after one button moved.
#include <benchmark/benchmark.h>

#include <vector>

#include "../support/HeadlessApplication.h"
#include "geometry/LLVertexArray.h"
#include "gui/Compositor_t.h"
#include "gui/Conflux_t.h"
#include "gui/Widget.h"
#include "gui/WindowingSystem_t.h"

namespace {

// Builds 10 windows, each with 9 rows of 10 buttons: 900 buttons, 90 rows and 10 windows, 1,000
// widgets in all. Only the buttons are kept, in creation order.
struct Gui {
  Gui() {
    app = makeHeadlessApplication();
    for (int w = 0; w < 10; ++w) {
      Widget* window = new Widget(nullptr);
      // Each window is offset 4 in x and 2 in y from the one before (window 3 sits at 14, 8), so
      // the windows overlap.
      window->setPosition(2.0f + 4 * w, 2.0f + 2 * w, 0);
      window->setDimensions(30, 28, 1);
      window->addDrawingFlag(ExternalBorder);
      for (int r = 0; r < 9; ++r) {
        Widget* row = new Widget(window);
        row->setPosition(1, 1 + 3.0f * r, 0);
        row->setDimensions(28, 2.5f, 1);
        row->addDrawingFlag(DoubleSegmented);
        for (int b = 0; b < 10; ++b) {
          Widget* button = new Widget(row);
          button->setPosition(0.2f + 3.0f * b, 0.2f, 0);
          button->setDimensions(2.6f, 2.1f, 1);
          buttons.push_back(button);
        }
      }
    }
    // One composite here means the timed passes start from an already built state.
    compositor->composite();
  }
  Conflux_t* app;
  std::vector<Widget*> buttons;
};

// As a function-local static, the GUI is built on the first call and shared by both benchmarks.
Gui& gui() {
  static Gui g;
  return g;
}

void BM_FullRebuild(benchmark::State& state) {
  Gui& g = gui();
  for (auto _ : state) {
    // Set before every pass, so each timed pass asks for a full rebuild.
    compositor->fullUpdate = true;
    compositor->composite();
  }
  state.counters["widgets"] = static_cast<double>(windowingSystem->widgets.size());
  state.counters["vertices"] = compositor->vertexArray->activeSize;
  (void)g;
}
BENCHMARK(BM_FullRebuild)->Unit(benchmark::kMicrosecond);

void BM_OneWidgetChanged(benchmark::State& state) {
  Gui& g = gui();
  // Index 450 of 900: window 5, row 0, button 0, whose stored x is 0.2.
  Widget* button = g.buttons[g.buttons.size() / 2];
  float x = button->getStoredX();
  for (auto _ : state) {
    // x is only ever given the literals 0.2f or 0.3f, so the exact comparison alternates reliably
    // and every pass has one moved widget to composite.
    x = x == 0.2f ? 0.3f : 0.2f;
    button->setX(x);
    compositor->composite();
  }
  state.counters["widgets"] = static_cast<double>(windowingSystem->widgets.size());
}
BENCHMARK(BM_OneWidgetChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

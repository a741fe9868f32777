// Parsing definition texts of growing length: plain entities, and entities whose values are code
// sections. Both must grow in proportion to the text, so that a large file costs its length and
// not its length times its number of sections.
#include <benchmark/benchmark.h>

#include <string>

#include "core/KTLParser.h"
#include "core/Printer_t.h"

namespace {

std::string definitionText(int entities, bool codeSections) {
  std::string text = "definitions {\n";
  for (int i = 0; i < entities; ++i) {
    const std::string n = std::to_string(i);
    text += "  entry" + n + " = " +
            (codeSections ? "<code>return " + n + "\n</code>" : "\"value " + n + "\"") + ";\n";
  }
  return text + "}\n";
}

void parse(benchmark::State& state, bool codeSections) {
  const std::string text = definitionText(static_cast<int>(state.range(0)), codeSections);
  standardPrinter.setMuted(true);
  errorPrinter.setMuted(true);
  for (auto _ : state) {
    KTLParser parser;
    bool ok = parser.parse(text, "bench.ktl");
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.SetComplexityN(state.range(0));
}

void BM_ParsePlainEntities(benchmark::State& state) { parse(state, false); }
void BM_ParseCodeSections(benchmark::State& state) { parse(state, true); }

}  // namespace

BENCHMARK(BM_ParsePlainEntities)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();
BENCHMARK(BM_ParseCodeSections)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();

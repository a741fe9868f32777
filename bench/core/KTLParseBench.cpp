// Parsing definition texts of growing length: plain entities, and entities whose values are code
// sections. Both must grow in proportion to the text, so that a large file costs its length and
// not its length times its number of sections. So must refusing a file of one long bad line (up to
// the 16 MiB bound), whose report shows only the start of the line.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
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

// The report is printed as the game prints it, each piece flushed to the standard output, which
// goes to /dev/null meanwhile.
void BM_RefuseOneLongLine(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), '0');
  standardPrinter.setMuted(false);
  errorPrinter.setMuted(false);
  std::cout.flush();
  const int kept = ::dup(STDOUT_FILENO);
  const int nowhere = ::open("/dev/null", O_WRONLY);
  ::dup2(nowhere, STDOUT_FILENO);
  for (auto _ : state) {
    KTLParser parser;
    bool ok = parser.parse(text, "bench.ktl");
    benchmark::DoNotOptimize(ok);
  }
  std::cout.flush();
  ::dup2(kept, STDOUT_FILENO);
  ::close(kept);
  ::close(nowhere);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_ParsePlainEntities)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();
BENCHMARK(BM_ParseCodeSections)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();
BENCHMARK(BM_RefuseOneLongLine)->RangeMultiplier(4)->Range(1 << 16, 1 << 24)->Unit(benchmark::kMillisecond)->Complexity();

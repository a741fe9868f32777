/*
 * Tests Printer_t, a stream-like printer. Each piece pushed with << goes to stdout, or to
 * captureBuffer while capturing is set, and is also passed to the virtual output as an echo. The
 * flags muted, important and timing, along with indentation and linePrefix, shape what is written.
 * newLine starts a statement and can hand back silentPrinter to drop it. The helper classes
 * observe the echo and count formatting work. The two final tests hammer one printer from several
 * threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/Printer_t.h"
#include "geometry/Rect.h"
#include "geometry/Vertex.h"

using V2f = Vertex<2, float>;
using V3f = Vertex<3, float>;
using V4f = Vertex<4, float>;
using V3i = Vertex<3, int>;
using V3ll = Vertex<3, long long>;
using V3d = Vertex<3, double>;
using V4d = Vertex<4, double>;
using V4ub = Vertex<4, unsigned char>;

namespace {
// Records every text that reaches output(), as the console would receive it.
class RecordingPrinter : public Printer_t {
 public:
  using Printer_t::Printer_t;
  std::vector<std::string> echoed;
  // Overriding output shows each piece separately, in the exact form and order it is echoed.
  void output(const std::string& text) override { echoed.push_back(text); }
};

// Counts how often it is turned into text.
struct Probe {
  static int conversions;
};
int Probe::conversions = 0;
std::ostream& operator<<(std::ostream& os, const Probe&) {
  // A count above zero would show that a dropped statement still formatted its pieces.
  ++Probe::conversions;
  return os << "probe";
}

std::string stdoutOf(const std::function<void()>& body) {
  testing::internal::CaptureStdout();
  body();
  return testing::internal::GetCapturedStdout();
}
}  // namespace

TEST(Printer, ConstructorsSetFlags) {
  Printer_t plain;
  Printer_t mutedOnly(true);
  Printer_t both(false, true);
  // The first constructor argument sets muted and the second sets important. Everything else
  // starts cleared.
  EXPECT_FALSE(plain.muted || plain.important || plain.echoToConsole || plain.timing || plain.capturing);
  EXPECT_TRUE(mutedOnly.muted);
  EXPECT_FALSE(mutedOnly.important);
  EXPECT_TRUE(both.important);
  EXPECT_FALSE(both.muted);
  EXPECT_EQ(plain.indentation, 0);
  EXPECT_TRUE(plain.linePrefix.empty());
}

TEST(Printer, GlobalPrinters) {
  EXPECT_FALSE(standardPrinter.muted);
  EXPECT_FALSE(standardPrinter.important);
  EXPECT_TRUE(errorPrinter.important);
  EXPECT_FALSE(errorPrinter.muted);
  EXPECT_TRUE(silentPrinter.muted);
  // terminalEscape is the single ESC character that begins the control sequences tested below.
  EXPECT_EQ(terminalEscape, std::string(1, '\x1b'));
}

TEST(Printer, StatementWritesAndEchoesEachText) {
  RecordingPrinter p;
  EXPECT_EQ(stdoutOf([&] { p.newLine() << "Size: " << 3; }), "\nSize: 3");
  // Every piece is echoed on its own, so "Size: 3" arrives as three calls, the newline first.
  EXPECT_EQ(p.echoed, (std::vector<std::string>{"\n", "Size: ", "3"}));
}

TEST(Printer, NewLineIndentsWithOneTabPerLevel) {
  RecordingPrinter p;
  p.indent(2);
  EXPECT_EQ(stdoutOf([&] { p.newLine(); }), "\n\t\t");
  // One tab per level follows the newline, and each tab is echoed as a separate piece. linePrefix
  // holds the same text.
  EXPECT_EQ(p.echoed, (std::vector<std::string>{"\n", "\t", "\t"}));
  EXPECT_EQ(p.linePrefix, "\n\t\t");

  p.indent(-2);
  EXPECT_EQ(p.indentation, 0);
  EXPECT_EQ(p.linePrefix, "\n");
  p.indent(-1);
  // Going below zero prints no tabs, so the line is a bare newline.
  EXPECT_EQ(stdoutOf([&] { p.newLine(); }), "\n");
}

TEST(Printer, ImportantPrinterFramesEveryPieceButNotTheEcho) {
  RecordingPrinter p(false, true);
  // An important printer frames every piece in `<!>` markers, but not the newline that starts the
  // line. The echo receives the pieces unframed.
  EXPECT_EQ(stdoutOf([&] { p.newLine() << "a" << 2 << 'c'; }), "\n<!>a<!><!>2<!><!>c<!>");
  EXPECT_EQ(p.echoed, (std::vector<std::string>{"\n", "a", "2", "c"}));
}

TEST(Printer, MutedAndDisabledStatementsPrintNothing) {
  RecordingPrinter mutedImportant(true, true);
  EXPECT_EQ(stdoutOf([&] { mutedImportant.newLine() << "x" << 1; }), "");
  EXPECT_TRUE(mutedImportant.echoed.empty());

  RecordingPrinter p(false, true);
  Printer_t* chosen = nullptr;
  Probe::conversions = 0;
  // newLine(false) returns silentPrinter, so the following pieces are dropped without ever being
  // converted to text.
  EXPECT_EQ(stdoutOf([&] { chosen = &(p.newLine(false) << "dropped" << Probe()); }), "");
  EXPECT_EQ(Probe::conversions, 0);
  EXPECT_EQ(chosen, &silentPrinter);
  EXPECT_TRUE(p.echoed.empty());
  EXPECT_EQ(stdoutOf([&] { p.newLine(true); }), "\n");

  // write bypasses muting.
  EXPECT_EQ(stdoutOf([&] { mutedImportant.write("raw"); }), "raw");
}

TEST(Printer, Snippets) {
  static const char key[] = "seperator";
  // Snippets are keyed by the address of the key, not its characters, so this second array gets
  // its own entry.
  static const char sameCharacters[] = "seperator";
  Printer_t p;
  p.defineSnippet(key, "a");
  p.defineSnippet(key, "b");
  p.defineSnippet(sameCharacters, "c");
  // A second definition under the same address leaves the first text in place.
  EXPECT_EQ(stdoutOf([&] { p.printSnippet(key); }), "a");
  EXPECT_EQ(stdoutOf([&] { p.printSnippet(sameCharacters); }), "c");
  // Printing an undefined snippet writes nothing.
  EXPECT_EQ(stdoutOf([&] { p.printSnippet(&p); }), "");
}

TEST(Printer, CapturingDivertsWritesButStillEchoes) {
  RecordingPrinter p(false, true);
  p.capturing = true;
  EXPECT_EQ(stdoutOf([&] { p.newLine() << "x"; }), "");
  // While capturing, the framed text goes to captureBuffer instead of stdout, and the echo still
  // gets the raw pieces.
  EXPECT_EQ(p.captureBuffer, "\n<!>x<!>");
  EXPECT_EQ(p.echoed, (std::vector<std::string>{"\n", "x"}));
}

TEST(Printer, TimingAppendsElapsedSecondsOnlyAfterSlowPieces) {
  Printer_t p;
  p.capturing = true;
  p.timing = true;
  // The first piece is thrown away because it may take longer than the timing threshold, and the
  // expected buffer would then carry a time.
  p << "warm-up";  // first use of the stream machinery costs more than the threshold
  p.captureBuffer.clear();
  p << "quick";
  EXPECT_EQ(p.captureBuffer, "quick");

  p.captureBuffer.clear();
  // Moving the previous time back makes the next piece look slow, so a time in seconds is appended
  // in parentheses.
  p.lastMessageTime -= 0.25f;  // as if the previous piece ended a quarter second of CPU time ago
  p << "slow";
  ASSERT_EQ(p.captureBuffer.rfind("slow(", 0), 0u) << p.captureBuffer;
  EXPECT_EQ(p.captureBuffer.back(), ')');
  const float shown = std::stof(p.captureBuffer.substr(5));
  EXPECT_GE(shown, 0.25f);
  // The upper bound leaves room for a slow machine while still catching a time in the wrong unit.
  EXPECT_LT(shown, 5.0f);
}

TEST(Printer, TerminalControlSequences) {
  Printer_t p(true);  // muting does not stop control sequences
  const std::string esc(1, '\x1b');
  const struct {
    std::function<void()> call;
    std::string text;
  } cases[] = {
      {[&] { p.bold(true); }, esc + "[1m"},       {[&] { p.bold(false); }, esc + "[22m"},
      {[&] { p.cursorBack(5); }, esc + "[5D"},    {[&] { p.cursorNextLine(2); }, esc + "[2E"},
      {[&] { p.cursorForward(3); }, esc + "[3C"}, {[&] { p.cursorPreviousLine(1); }, esc + "[1F"},
      {[&] { p.textColor(2); }, esc + "[32m"},    {[&] { p.clearToLineStart(); }, esc + "[1K"},
  };
  for (const auto& c : cases) EXPECT_EQ(stdoutOf(c.call), c.text);
}

TEST(Printer, PiecesOfMixedTypes) {
  Printer_t p;
  p.capturing = true;
  const void* null = nullptr;
  const char* noText = nullptr;
  p << std::string("s") << ' ' << 1.5f << ' ' << 2.0 << ' ' << 7u << ' ' << null << ' ' << noText << '|'
    << V3f(1, 2, 3) << Rect();
  // A null void* prints as 0 and a null const char* prints nothing. A Vertex prints as a tuple,
  // and a default Rect prints its position and dimensions.
  EXPECT_EQ(p.captureBuffer, "s 1.5 2 7 0 |(1,2,3)[Position: (0,0) ][Dimensions: (0,0) ]");
}

TEST(Printer, ConcurrentEchoIsSerialised) {
  // An echo target that is not thread-safe by itself, like the console's text.
  class SharedEcho : public Printer_t {
   public:
    std::string seen;
    void output(const std::string& text) override { seen += text; }
  } p;
  p.capturing = true;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) p << "ab";
    });
  for (auto& t : threads) t.join();
  // 3 threads × 2000 pieces × 2 characters = 12000 characters. Both the echo and the capture
  // buffer must receive every one of them, so each piece is appended whole.
  EXPECT_EQ(p.seen.size(), 3u * 2000u * 2u);
  EXPECT_EQ(p.captureBuffer.size(), 3u * 2000u * 2u);
}

TEST(Printer, IndentingAndSwitchingTheEchoWhileAnotherThreadPrints) {
  // The main thread nests its statements and turns the echo off and on while the save thread
  // prints through the same printer (no console is installed, so the echo goes nowhere).
  Printer_t p;
  p.capturing = true;
  std::thread printing([&] {
    for (int i = 0; i < 2000; ++i) p.newLine() << "saving";
  });
  for (int i = 0; i < 2000; ++i) {
    p.indent(1);
    p.echoToConsole = (i % 2) == 0;
    p.indent(-1);
  }
  printing.join();
  // Every indent(1) is paired with indent(-1), so the level must end at 0 despite the lines
  // printed in parallel.
  EXPECT_EQ(p.indentation, 0);
  size_t lines = 0;
  for (size_t at = p.captureBuffer.find("saving"); at != std::string::npos;
       at = p.captureBuffer.find("saving", at + 1))
    ++lines;
  // Every "saving" line must reach the buffer once, whatever the indentation or echo setting was
  // at the time.
  EXPECT_EQ(lines, 2000u);
}

/*
 * Implements the printers. Pieces go to standard output or a capture buffer, and through output to
 * an optional console sink for printers whose echo flag is set. One recursive mutex, built on
 * first use, orders all of this so that pieces from different threads do not interleave, and a
 * printer may lock it again while already holding it. The sink and the echo list are
 * never-destroyed statics. Three global printers handle normal, error and discarded output.
 */
#include "core/Printer_t.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "core/ConsoleSink.h"

// Construction order matters: these live for the whole run and are destroyed in reverse order.
Printer_t standardPrinter;
// Unmuted and important, so each of its pieces is framed in "<!>".
Printer_t errorPrinter(false, true);
// Muted from the start; newLine(false) hands it out to swallow a statement.
Printer_t silentPrinter(true);
std::string terminalEscape(1, '\x1b');

Printer_t::Printer_t() : startClock(clock()) {}

Printer_t::Printer_t(bool m) : startClock(clock()), muted(m) {}

Printer_t::Printer_t(bool m, bool imp) : startClock(clock()), important(imp), muted(m) {}

Printer_t::~Printer_t() = default;

std::recursive_mutex& Printer_t::outputMutex() {
  // Built on first use: other static objects may print before this file's globals exist.
  static std::recursive_mutex* mutex = new std::recursive_mutex;
  // The recursive kind lets nested calls on the same thread, such as printPiece calling write,
  // lock again.
  return *mutex;
}

namespace {
// Both built on first use and never destroyed: printers may print during static set-up and exit.
ConsoleSink*& installedSink() {
  // The sink is borrowed; no printer deletes it.
  static ConsoleSink** sink = new ConsoleSink*(nullptr);
  return *sink;
}

std::vector<Printer_t*>& echoEnrolment() {
  static std::vector<Printer_t*>* printers = new std::vector<Printer_t*>();
  return *printers;
}
}  // namespace

void Printer_t::installConsoleSink(ConsoleSink* sink) {
  std::lock_guard<std::recursive_mutex> lock(outputMutex());
  installedSink() = sink;
}

void Printer_t::removeConsoleSink(ConsoleSink* sink) {
  std::lock_guard<std::recursive_mutex> lock(outputMutex());
  if (installedSink() == sink) installedSink() = nullptr;
}

void Printer_t::sendToConsole(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(outputMutex());
  // The call runs under the lock, so removeConsoleSink cannot take the sink away in the middle of
  // it.
  if (ConsoleSink* sink = installedSink()) sink->take(text);
}

void Printer_t::enrolForConsoleEcho(Printer_t* printer) {
  std::lock_guard<std::recursive_mutex> lock(outputMutex());
  // There is no duplicate check: a printer enrolled twice is listed twice, and withdrawing removes
  // every copy.
  echoEnrolment().push_back(printer);
}

void Printer_t::withdrawFromConsoleEcho(Printer_t* printer) {
  std::lock_guard<std::recursive_mutex> lock(outputMutex());
  auto& printers = echoEnrolment();
  printers.erase(std::remove(printers.begin(), printers.end(), printer), printers.end());
}

void Printer_t::switchOnConsoleEcho() {
  std::lock_guard<std::recursive_mutex> lock(outputMutex());
  // The error printer is switched on directly, without enrolment.
  errorPrinter.echoToConsole = true;
  for (Printer_t* printer : echoEnrolment()) printer->echoToConsole = true;
}

Printer_t& Printer_t::newLine() {
  if (muted) return *this;
  std::lock_guard<std::recursive_mutex> lock(outputMutex());
  write("\n");
  output("\n");
  // Adds one tab per level of indentation; zero or negative indentation adds none.
  for (int i = 0; i < indentation; ++i) {
    write("\t");
    output("\t");
  }
  return *this;
}

Printer_t& Printer_t::newLine(bool enabled) {
  if (!enabled) return silentPrinter;
  return newLine();
}

Printer_t& Printer_t::printPiece(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(outputMutex());
  // The "<!>" frame goes through write only, so the console echo sees the bare text.
  if (important) write("<!>");
  output(text);
  write(text);
  std::cout.flush();
  if (important) write("<!>");
  if (timing) {
    // Clock ticks scaled by 0.000001, which gives seconds when CLOCKS_PER_SEC is one million.
    const double now = static_cast<double>(static_cast<uint64_t>(clock() - startClock)) * 0.000001;
    const float elapsed = static_cast<float>(now - lastMessageTime);
    // Gaps of half a millisecond or less are not shown; a gap of 0.0123 seconds appends
    // "(0.0123)".
    if (static_cast<double>(elapsed) > 0.0005) {
      write("(");
      write(toString(elapsed));
      write(")");
    }
    // Measured after the writes, so the time spent printing this piece is left out of the next
    // gap.
    lastMessageTime =
        static_cast<float>(static_cast<double>(static_cast<uint64_t>(clock() - startClock)) * 0.000001);
  }
  return *this;
}

void Printer_t::indent(int delta) {
  std::lock_guard<std::recursive_mutex> lock(outputMutex());
  indentation += delta;
  // Rebuilt from scratch as a newline plus one tab per positive level; newLine itself counts its
  // tabs from indentation.
  linePrefix = "\n";
  if (indentation > 0) linePrefix.append(static_cast<size_t>(indentation), '\t');
}

Printer_t& Printer_t::setMuted(bool m) {
  muted = m;
  return *this;
}

void Printer_t::write(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(outputMutex());
  // While capturing, text collects in captureBuffer and nothing reaches standard output.
  if (capturing)
    captureBuffer += text;
  else
    std::cout << text;
}

void Printer_t::write(const char* text) {
  if (!text) return;
  write(std::string(text));
}

void Printer_t::output(const std::string& text) {
  if (echoToConsole) sendToConsole(text);
}

// emplace keeps an existing entry, so the first text defined for a key wins.
void Printer_t::defineSnippet(const void* key, const char* text) { snippets.emplace(key, text); }

Printer_t& Printer_t::printSnippet(const void* key) {
  auto it = snippets.find(key);
  if (it == snippets.end() || !it->second) return *this;
  // Goes through <<, so a muted printer drops the snippet too.
  return *this << it->second;
}

void Printer_t::writeControl(const std::string& sequence) {
  std::lock_guard<std::recursive_mutex> lock(outputMutex());
  // Goes to standard output even when the printer is capturing, muted or echoing.
  std::cout << terminalEscape << sequence;
}

Printer_t& Printer_t::clearToLineStart() {
  writeControl("[1K");
  return *this;
}

Printer_t& Printer_t::cursorBack(int n) {
  // For example, cursorBack(3) writes ESC "[3D".
  writeControl("[" + toString(n) + "D");
  return *this;
}

Printer_t& Printer_t::cursorNextLine(int n) {
  writeControl("[" + toString(n) + "E");
  return *this;
}

Printer_t& Printer_t::cursorForward(int n) {
  writeControl("[" + toString(n) + "C");
  return *this;
}

Printer_t& Printer_t::cursorPreviousLine(int n) {
  writeControl("[" + toString(n) + "F");
  return *this;
}

Printer_t& Printer_t::textColor(int n) {
  // The number is appended after "3", so textColor(1) writes ESC "[31m".
  writeControl("[3" + toString(n) + "m");
  return *this;
}

Printer_t& Printer_t::bold(bool on) {
  writeControl(on ? "[1m" : "[22m");
  return *this;
}

void writeToStandardOutput(const std::string& text) {
  // Takes the same lock as the printers, so this text never lands inside one of their pieces.
  std::lock_guard<std::recursive_mutex> lock(Printer_t::outputMutex());
  std::cout << text;
}

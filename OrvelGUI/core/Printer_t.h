// Printer_t: the text printer behind all logging and error reporting. A statement is newLine()
// followed by pieces appended with <<; the printer indents, frames pieces of important printers
// with "<!>", can be muted, timed and captured, and echoes its texts to the console.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>

#include "core/OrvelToString.h"

class ConsoleSink;

class Printer_t {
 public:
  std::map<const void*, const char*> snippets;
  std::string captureBuffer;
  // Indentation is changed under the output lock: the main thread nests its statements while the
  // worker and save threads print.
  int32_t indentation = 0;
  std::string linePrefix;
  // Switched on and off by the main thread while other threads' pieces are being echoed.
  std::atomic<bool> echoToConsole{false};
  clock_t startClock;
  float lastMessageTime = 0.0f;
  bool timing = false;
  bool important = false;
  bool muted = false;
  bool capturing = false;

  Printer_t();
  explicit Printer_t(bool muted);
  Printer_t(bool muted, bool important);
  virtual ~Printer_t();

  Printer_t(const Printer_t&) = delete;
  Printer_t& operator=(const Printer_t&) = delete;

  Printer_t& newLine();
  // false answers silentPrinter, so the rest of the statement is dropped unconverted.
  Printer_t& newLine(bool enabled);

  template <typename T>
  Printer_t& operator<<(const T& value) {
    if (muted) return *this;
    return printPiece(pieceText(value));
  }

  void indent(int delta);
  Printer_t& setMuted(bool m);

  // Raw text to standard output (or the capture buffer); ignores muting, never echoes.
  void write(const std::string& text);
  void write(const char* text);

  // Receives every text of newLine and of each piece; the base echoes to the console.
  virtual void output(const std::string& text);

  void defineSnippet(const void* key, const char* text);
  Printer_t& printSnippet(const void* key);

  // ECMA-48 terminal control sequences, written straight to standard output.
  Printer_t& clearToLineStart();
  Printer_t& cursorBack(int n);
  Printer_t& cursorNextLine(int n);
  Printer_t& cursorForward(int n);
  Printer_t& cursorPreviousLine(int n);
  Printer_t& textColor(int n);
  Printer_t& bold(bool on);

  // Serialises the output of all printers: the main thread, the world worker and the save thread
  // print at the same time, and the console echo must not be entered by two of them at once.
  static std::recursive_mutex& outputMutex();

  // The console that echoed texts go to; without one they are dropped. Installing and removing
  // take the output lock, so no printer is inside the sink while it goes. Removing a sink that is
  // not the installed one changes nothing.
  static void installConsoleSink(ConsoleSink* sink);
  static void removeConsoleSink(ConsoleSink* sink);
  // Hands the text to the installed sink, if any.
  static void sendToConsole(const std::string& text);

  // Printers whose echo the application switches on when it starts (the console printer enrols
  // itself); switchOnConsoleEcho sets the echo flag of the error printer and of every one of them.
  static void enrolForConsoleEcho(Printer_t* printer);
  static void withdrawFromConsoleEcho(Printer_t* printer);
  static void switchOnConsoleEcho();

 private:
  template <typename T>
  static std::string pieceText(const T& value) {
    return toString(value);
  }
  Printer_t& printPiece(const std::string& text);
  void writeControl(const std::string& sequence);
};

// Text written straight to standard output, bypassing every printer (no indentation, muting,
// capture or echo), under the same lock as the printers so that it does not split their pieces.
void writeToStandardOutput(const std::string& text);

extern Printer_t standardPrinter;
extern Printer_t errorPrinter;
extern Printer_t silentPrinter;
extern std::string terminalEscape;

// Helpers of the widget behaviour tests: capture of a printer's text, counting of a text's
// occurrences, and the application object's frames.
#pragma once

#include <string>

#include "core/Printer_t.h"
#include "gui/Conflux_t.h"

// Collects what a printer writes while it lives.
class Captured {
 public:
  explicit Captured(Printer_t& printer) : printer(printer) {
    printer.captureBuffer.clear();
    printer.capturing = true;
  }
  ~Captured() {
    printer.capturing = false;
    printer.captureBuffer.clear();
  }
  const std::string& text() const { return printer.captureBuffer; }
  int count(const std::string& piece) const {
    int n = 0;
    for (size_t at = text().find(piece); at != std::string::npos; at = text().find(piece, at + piece.size()))
      ++n;
    return n;
  }
  void clear() { printer.captureBuffer.clear(); }

 private:
  Printer_t& printer;
};

// Runs frames of dt sixtieths of a second: deferred deletions, then every update.
inline void runFrames(Conflux_t* app, int frames, float dt = 1.0f) {
  app->initialized = true;
  for (int i = 0; i < frames; ++i) app->tick(dt);
}

// ConsoleSink: where printers with their echo flag set send their texts. The core knows only this
// interface; a console of a higher layer implements it and installs itself while it exists, so
// that printing never depends on the widgets. Printers call it from any thread, under the
// printers' output lock.
#pragma once

#include <string>

class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;

  // Takes one text of a printer; must not print.
  virtual void take(const std::string& text) = 0;
};

// ConsolePrinter_t: a printer whose echo goes to the console. It prints to standard output like
// every printer; with its echo flag set and a console present, each text also reaches the console
// (queued, so that any thread may print through it).
#pragma once

#include <string>

#include "core/Printer_t.h"

class ConsolePrinter_t : public Printer_t {
 public:
  // Enrols for the echo the application switches on at start.
  ConsolePrinter_t();
  ~ConsolePrinter_t() override;

  void output(const std::string& text) override;
};

extern ConsolePrinter_t consolePrinter;

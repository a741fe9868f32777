#include "widgets/ConsolePrinter_t.h"

#include "widgets/Console_t.h"

ConsolePrinter_t consolePrinter;

ConsolePrinter_t::ConsolePrinter_t() { enrolForConsoleEcho(this); }

ConsolePrinter_t::~ConsolePrinter_t() { withdrawFromConsoleEcho(this); }

void ConsolePrinter_t::output(const std::string& text) {
  // writeToConsole itself knows, under its lock, whether a console exists.
  if (echoToConsole) writeToConsole(text);
}

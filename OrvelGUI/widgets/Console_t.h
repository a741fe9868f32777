// The console: a text window that collects what echoing printers print. Until the widget library
// builds the real console, only its global pointer and the echo entry point exist here, and with no
// console every echoed text is dropped.
#pragma once

#include <string>

class Console_t;

// The one console of the program, or null while none exists.
extern Console_t* theConsole;

// Appends the text to the console's output when a console exists; does nothing otherwise.
void writeToConsole(const std::string& text);

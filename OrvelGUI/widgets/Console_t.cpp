#include "widgets/Console_t.h"

Console_t* theConsole = nullptr;

void writeToConsole(const std::string& text) {
  // No console widget exists in this library yet, so there is never one to append to.
  (void)text;
}

/*
 * Prints the failed check to stderr and flushes it before aborting, so the message survives.
 */
#include "gui/GuiAssert.h"

#include <cstdio>
#include <cstdlib>

void guiAssertFailed(const char* condition, const char* source, const char* function) {
  std::fprintf(stderr, "%s: %s: assertion \"%s\" failed\n", source, function, condition);
  std::fflush(stderr);
  std::abort();
}

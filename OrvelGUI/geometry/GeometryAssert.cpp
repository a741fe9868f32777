/*
 * Prints a failed geometry check to stderr and flushes it, so the message is out before abort ends
 * the process.
 */
#include "geometry/GeometryAssert.h"

#include <cstdio>
#include <cstdlib>

void geometryAssertFailed(const char* expression, const char* source, const char* function) {
  std::fprintf(stderr, "Assertion failed: (%s), function %s, file %s.\n", expression, function, source);
  std::fflush(stderr);
  std::abort();
}

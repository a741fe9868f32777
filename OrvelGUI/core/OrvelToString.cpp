/*
 * Formats a non-null address as "0x" followed by lowercase hex, and parses the leading float of a
 * text, answering 0 when parsing fails.
 */
#include "core/OrvelToString.h"

#include <cstdio>

namespace Orvel {
namespace detail {
std::string addressToString(const void* p) {
  if (!p) return "0";
  // Sized for "0x", two hex digits per pointer byte and the terminating null.
  char buffer[2 + 2 * sizeof(void*) + 1];
  std::snprintf(buffer, sizeof buffer, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
  return buffer;
}
}  // namespace detail
}  // namespace Orvel

float stringToFloat(const std::string& text) {
  std::istringstream is(text);
  float value = 0.0f;
  if (!(is >> value)) return 0.0f;
  return value;
}

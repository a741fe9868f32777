/*
 * Builds configuration arguments: float, int and double values are all kept as double, texts as
 * their own std::string copy, and keys match ignoring case and blanks; reportMismatch is what
 * to<T> prints when a value holds none of the types it accepts.
 */
#include "core/ConfigurationArgument.h"

#include "core/OrvelString.h"
#include "core/Principis.h"
#include "core/Printer_t.h"

namespace Orvel {
namespace configuration {
void reportMismatch() {
  writeToStandardOutput(
      "\nto<type>() with a non-matching type, please be careful with the arguments you supply to "
      "configure(...)");
}
}  // namespace configuration
}  // namespace Orvel

ConfigurationArgument::ConfigurationArgument(const char* k, float number)
    : key(k), value(static_cast<double>(number)) {}

ConfigurationArgument::ConfigurationArgument(const char* k, int number)
    : key(k), value(storedInteger(number)) {
  // storedInteger moves the value 0.01 away from zero (-3 becomes -3.01, 3 becomes 3.01), so
  // truncation back to int gives the number again; this check reports when it does not.
  const double stored = std::any_cast<double>(value);
  if (static_cast<int>(stored) != number)
    writeToStandardOutput("\nthat should not happen, double does not reconvert to int properly");
}

ConfigurationArgument::ConfigurationArgument(const char* k, double number) : key(k), value(number) {}

ConfigurationArgument::ConfigurationArgument(const char* k, bool f) : key(k), value(f) {}

// A null text is kept as an empty string.
ConfigurationArgument::ConfigurationArgument(const char* k, const char* text)
    : key(k), value(std::string(text ? text : "")) {}

ConfigurationArgument::ConfigurationArgument(const char* k, const std::string& text) : key(k), value(text) {}

bool ConfigurationArgument::keyIs(const char* name) const {
  // A null name compares as an empty one.
  return equalsIgnoringCaseAndSpace(key, name ? name : "");
}

void ConfigurationArgument::deliver(const ConfigurationArgument& argument) const {
  if (target) target->configure(argument);
}

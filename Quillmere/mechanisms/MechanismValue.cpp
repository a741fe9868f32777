/*
 * Turns a wire value into a float by reading its stored number or parsing its text through a
 * string stream.
 */
#include "mechanisms/MechanismValue.h"

#include <sstream>

#include "core/Printer_t.h"

namespace Quillmere {

float to_f(const MechanismValue& value) {
  switch (value.type) {
    case MechanismValue::Number:
      return value.number;
    case MechanismValue::Text: {
      std::istringstream in(value.text);
      float n = 0;
      // For example "2.5x" gives 2.5, because extraction stops at the first character that cannot
      // continue a number, while "x" fails and gives 0.
      if (!(in >> n)) return 0;
      return n;
    }
    case MechanismValue::None:
      return 0;
    default:
      errorPrinter.newLine() << "Mechanism to_f() called with non numerical convertible type";
      return 0;
  }
}

}  // namespace Quillmere

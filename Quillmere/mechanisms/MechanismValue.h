// The value that travels along a wire between mechanisms: nothing, a number or a text. Every
// mechanism reads its inputs through to_f, which turns any of them into a number.
#pragma once

#include <cstdint>
#include <string>

namespace Quillmere {

class MechanismValue {
 public:
  enum Type : int64_t { None = 0, Number = 3, Text = 4 };

  MechanismValue() = default;
  explicit MechanismValue(float n) : type(Number), number(n) {}
  explicit MechanismValue(const std::string& t) : type(Text), text(t) {}

  static MechanismValue none() { return MechanismValue(); }

  int64_t type = None;
  float number = 0;
  std::string text;
};

// The number a value stands for: a text is read as a decimal number from its start (0 when it
// holds none), none is 0. A value of any other type is reported and counts as 0.
float to_f(const MechanismValue& value);

}  // namespace Quillmere

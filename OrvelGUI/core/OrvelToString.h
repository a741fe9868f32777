// The one conversion of values to text (numbers, characters, addresses, and any value with a
// stream output, such as the geometry layer's vectors and rectangles) and of text back to a
// float. Log lines, file names and command replies are built from it, so its forms must stay
// character for character the same.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>


namespace Orvel {
namespace detail {
template <typename T>
struct IsPlainNumber
    : std::integral_constant<bool,
                             std::is_arithmetic<T>::value && !std::is_same<T, bool>::value &&
                                 !std::is_same<T, char>::value && !std::is_same<T, signed char>::value &&
                                 !std::is_same<T, unsigned char>::value && !std::is_same<T, wchar_t>::value &&
                                 !std::is_same<T, char16_t>::value && !std::is_same<T, char32_t>::value> {};

std::string addressToString(const void* p);
}  // namespace detail
}  // namespace Orvel

// The text a fresh, default-state output string stream writes for the value: integers in decimal,
// floats and doubles as %g with six significant digits, a char as itself, vectors as "(x,y,z)".
template <typename T>
std::string toString(const T& value) {
  using D = std::decay_t<T>;
  if constexpr (std::is_array<T>::value &&
                std::is_same<std::remove_cv_t<std::remove_extent_t<T>>, char>::value) {
    return std::string(value);
  } else if constexpr (std::is_pointer<D>::value &&
                       !std::is_same<std::remove_cv_t<std::remove_pointer_t<D>>, char>::value) {
    return Orvel::detail::addressToString(static_cast<const void*>(value));
  } else if constexpr (std::is_pointer<D>::value) {
    const char* text = value;
    return text ? std::string(text) : std::string();
  } else {
    std::ostringstream os;
    os << value;
    return os.str();
  }
}

inline std::string toString(std::nullptr_t) { return "0"; }

// A copy of the text with the number appended: std::string("world") + 3 + ".dat" is "world3.dat".
template <typename N, typename = std::enable_if_t<Orvel::detail::IsPlainNumber<N>::value>>
std::string operator+(const std::string& text, N number) {
  return text + toString(number);
}

// The float at the start of the text (leading blanks skipped, trailing text ignored); 0 when the
// text does not start with a number.
float stringToFloat(const std::string& text);

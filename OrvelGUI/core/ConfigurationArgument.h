// ConfigurationArgument: the key and value that Principis::configure takes. Keys compare ignoring
// letter case and blanks; values hold any type, and to<T> reads them back with a conversion that
// reports a mismatched type on standard output and yields zero.
#pragma once

#include <any>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "core/VertexDeclaration.h"

class Principis;

namespace Orvel {
namespace configuration {
void reportMismatch();

template <typename T>
struct IsVertex : std::false_type {};
template <int N, typename T>
struct IsVertex<Vertex<N, T>> : std::true_type {
  static constexpr int kSize = N;
  using Component = T;
};

// A stored double truncated toward zero, limited to the range of the target type (NaN gives 0).
template <typename I>
I truncateTo(double d) {
  if (std::isnan(d)) return 0;
  if (d <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  if (d >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(d);
}

template <typename C>
C componentFrom(double d) {
  if constexpr (std::is_integral<C>::value)
    return truncateTo<C>(d);
  else
    return static_cast<C>(d);
}
}  // namespace configuration
}  // namespace Orvel

class ConfigurationArgument {
 public:
  std::string key;
  std::any value;
  int32_t tag = 1;
  Principis* target = nullptr;
  bool flag = false;

  ConfigurationArgument(const char* key, float number);
  // Stored as a double 0.01 away from the integer, away from zero, so that truncation gives back
  // exactly the integer for negative values as well as for the others.
  ConfigurationArgument(const char* key, int number);
  ConfigurationArgument(const char* key, double number);
  ConfigurationArgument(const char* key, bool flag);
  // Texts are kept as their own copy.
  ConfigurationArgument(const char* key, const char* text);
  ConfigurationArgument(const char* key, const std::string& text);
  // Vectors are stored with double components, as numbers are.
  template <int N, typename T>
  ConfigurationArgument(const char* k, const Vertex<N, T>& v) : key(k), value(Vertex<N, double>(v)) {}
  // Other integer types are stored as the int constructor stores its number.
  template <typename I,
            typename = std::enable_if_t<std::is_integral<I>::value && !std::is_same<I, bool>::value &&
                                        !std::is_same<I, int>::value>,
            typename = void>
  ConfigurationArgument(const char* k, I number)
      : key(k), value(storedInteger(static_cast<long long>(number))) {}
  // Any other value is stored exactly as given and read back with to<T> of that type.
  template <typename T, typename = std::enable_if_t<!std::is_arithmetic<T>::value &&
                                                    !Orvel::configuration::IsVertex<T>::value &&
                                                    !std::is_convertible<T, const char*>::value>>
  ConfigurationArgument(const char* k, const T& v) : key(k), value(v) {}

  bool keyIs(const char* name) const;

  template <typename T>
  T to() const;

  // Configures the target with the given argument; nothing while the target is null.
  void deliver(const ConfigurationArgument& argument) const;

 private:
  static double storedInteger(long long number) {
    return static_cast<double>(number) + (number < 0 ? -0.01 : 0.01);
  }
};

template <typename T>
T ConfigurationArgument::to() const {
  using namespace Orvel::configuration;
  if constexpr (std::is_same<T, const char*>::value) {
    if (const std::string* s = std::any_cast<std::string>(&value)) return s->c_str();
    if (const char* const* p = std::any_cast<const char*>(&value)) return *p;
    return nullptr;
  } else if constexpr (std::is_arithmetic<T>::value && !std::is_same<T, bool>::value) {
    if (const double* d = std::any_cast<double>(&value)) return componentFrom<T>(*d);
    if (const T* exact = std::any_cast<T>(&value)) return *exact;
    reportMismatch();
    return T();
  } else if constexpr (IsVertex<T>::value) {
    constexpr int N = IsVertex<T>::kSize;
    using C = typename IsVertex<T>::Component;
    if (const Vertex<N, double>* v = std::any_cast<Vertex<N, double>>(&value)) {
      T result;
      for (int i = 0; i < N; ++i) result[i] = componentFrom<C>((*v)[i]);
      return result;
    }
    if (const T* exact = std::any_cast<T>(&value)) return *exact;
    reportMismatch();
    return T();
  } else {
    if (const T* exact = std::any_cast<T>(&value)) return *exact;
    reportMismatch();
    return T();
  }
}

// Vertex<N,T>: the fixed-size vector behind every point, direction, size, texture coordinate and
// colour of the engine. A plain value of N packed components, so arrays of vertices can be handed
// to OpenGL as they lie; float colours hold red, green, blue and alpha from 0 to 1.
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <ostream>
#include <type_traits>

#include "core/VertexDeclaration.h"

template <int N, typename T>
struct Vertex {
  static_assert(N > 0, "a vertex needs at least one component");
  static_assert(std::is_arithmetic<T>::value, "vertex components are numbers");

  T v[N];

  // Zero rather than garbage: many records embed vertices and are filled piecemeal.
  Vertex() : v{} {}

  // One value per component, each converted to T (Vertex<3, float>(1, 2, 3) is a point, not a
  // colour in bytes; the byte-scaled colour forms are floatColor and byteColor below).
  template <typename... A, typename = std::enable_if_t<sizeof...(A) == N && N >= 2 &&
                                                       std::conjunction<std::is_arithmetic<A>...>::value>>
  Vertex(A... a) : v{static_cast<T>(a)...} {}

  // A vertex of another component type, each component converted with static_cast.
  template <typename U, typename = std::enable_if_t<!std::is_same<U, T>::value>>
  explicit Vertex(const Vertex<N, U>& o) {
    for (int i = 0; i < N; ++i) v[i] = static_cast<T>(o.v[i]);
  }

  static constexpr int size() { return N; }
  T* data() { return v; }
  const T* data() const { return v; }

  T& operator[](int i) { return v[i]; }
  const T& operator[](int i) const { return v[i]; }

  T& x() { return v[0]; }
  const T& x() const { return v[0]; }
  template <int M = N, typename = std::enable_if_t<(M >= 2)>>
  T& y() {
    return v[1];
  }
  template <int M = N, typename = std::enable_if_t<(M >= 2)>>
  const T& y() const {
    return v[1];
  }
  template <int M = N, typename = std::enable_if_t<(M >= 3)>>
  T& z() {
    return v[2];
  }
  template <int M = N, typename = std::enable_if_t<(M >= 3)>>
  const T& z() const {
    return v[2];
  }
  template <int M = N, typename = std::enable_if_t<(M >= 4)>>
  T& w() {
    return v[3];
  }
  template <int M = N, typename = std::enable_if_t<(M >= 4)>>
  const T& w() const {
    return v[3];
  }

  // Colour channel names for four-component vertices.
  template <int M = N, typename = std::enable_if_t<(M >= 3)>>
  T& r() {
    return v[0];
  }
  template <int M = N, typename = std::enable_if_t<(M >= 3)>>
  const T& r() const {
    return v[0];
  }
  template <int M = N, typename = std::enable_if_t<(M >= 3)>>
  T& g() {
    return v[1];
  }
  template <int M = N, typename = std::enable_if_t<(M >= 3)>>
  const T& g() const {
    return v[1];
  }
  template <int M = N, typename = std::enable_if_t<(M >= 3)>>
  T& b() {
    return v[2];
  }
  template <int M = N, typename = std::enable_if_t<(M >= 3)>>
  const T& b() const {
    return v[2];
  }
  template <int M = N, typename = std::enable_if_t<(M >= 4)>>
  T& a() {
    return v[3];
  }
  template <int M = N, typename = std::enable_if_t<(M >= 4)>>
  const T& a() const {
    return v[3];
  }

  Vertex& operator+=(const Vertex& o) {
    for (int i = 0; i < N; ++i) v[i] += o.v[i];
    return *this;
  }
  Vertex& operator-=(const Vertex& o) {
    for (int i = 0; i < N; ++i) v[i] -= o.v[i];
    return *this;
  }
  Vertex& operator*=(T s) {
    for (int i = 0; i < N; ++i) v[i] *= s;
    return *this;
  }
  Vertex& operator/=(T s) {
    for (int i = 0; i < N; ++i) v[i] /= s;
    return *this;
  }

  friend Vertex operator+(Vertex a, const Vertex& b) { return a += b; }
  friend Vertex operator-(Vertex a, const Vertex& b) { return a -= b; }
  friend Vertex operator*(Vertex a, T s) { return a *= s; }
  friend Vertex operator*(T s, Vertex a) { return a *= s; }
  friend Vertex operator/(Vertex a, T s) { return a /= s; }
  friend Vertex operator-(Vertex a) {
    for (int i = 0; i < N; ++i) a.v[i] = -a.v[i];
    return a;
  }

  friend bool operator==(const Vertex& a, const Vertex& b) {
    for (int i = 0; i < N; ++i)
      if (!(a.v[i] == b.v[i])) return false;
    return true;
  }
  friend bool operator!=(const Vertex& a, const Vertex& b) { return !(a == b); }
  // Lexicographic, so that vertices (chunk and block coordinates) can key ordered maps.
  friend bool operator<(const Vertex& a, const Vertex& b) {
    for (int i = 0; i < N; ++i) {
      if (a.v[i] < b.v[i]) return true;
      if (b.v[i] < a.v[i]) return false;
    }
    return false;
  }

  // Component-wise product.
  Vertex scaledBy(const Vertex& o) const {
    Vertex r = *this;
    for (int i = 0; i < N; ++i) r.v[i] *= o.v[i];
    return r;
  }

  T dot(const Vertex& o) const {
    T s = T();
    for (int i = 0; i < N; ++i) s += v[i] * o.v[i];
    return s;
  }
  T magnitudeSquared() const { return dot(*this); }
  auto magnitude() const { return std::sqrt(dot(*this)); }

  // Scales to unit length; the zero vector has no direction and stays as it is.
  Vertex& normalize() {
    T sq = dot(*this);
    if (sq != T(0)) {
      T inv = T(1) / static_cast<T>(std::sqrt(sq));
      for (int i = 0; i < N; ++i) v[i] *= inv;
    }
    return *this;
  }
  Vertex normalized() const {
    Vertex r = *this;
    return r.normalize();
  }

  template <int M = N, typename = std::enable_if_t<(M == 3)>>
  Vertex cross(const Vertex& o) const {
    return Vertex(v[1] * o.v[2] - v[2] * o.v[1], v[2] * o.v[0] - v[0] * o.v[2],
                  v[0] * o.v[1] - v[1] * o.v[0]);
  }

  template <int M = N, typename = std::enable_if_t<(M >= 3)>>
  Vertex<3, float> toV3F() const {
    return Vertex<3, float>(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
  }
};

template <typename T>
Vertex<3, T> cross(const Vertex<3, T>& a, const Vertex<3, T>& b) {
  return a.cross(b);
}

// "(" then the components separated by "," then ")". Byte components print as numbers.
template <int N, typename T>
std::ostream& operator<<(std::ostream& os, const Vertex<N, T>& p) {
  using Shown = std::conditional_t<sizeof(T) == 1 && std::is_integral<T>::value, int, T>;
  os << "(";
  for (int i = 0; i < N; ++i) {
    if (i) os << ",";
    os << static_cast<Shown>(p.v[i]);
  }
  return os << ")";
}

namespace std {
template <int N, typename T>
struct hash<Vertex<N, T>> {
  size_t operator()(const Vertex<N, T>& p) const {
    size_t h = 0;
    for (int i = 0; i < N; ++i) h = h * 1000003u ^ std::hash<T>()(p.v[i]);
    return h;
  }
};
}  // namespace std

static_assert(sizeof(Vertex<3, float>) == 3 * sizeof(float), "vertices are packed components");
static_assert(std::is_trivially_copyable<Vertex<4, float>>::value, "vertices copy as plain bytes");

using Color4f = Vertex<4, float>;
using Color4ub = Vertex<4, unsigned char>;

// Colour forms. Byte channels map to floats by the factor 1/255; float channels map to bytes by
// clamping to [0, 1], scaling by 255 and rounding to the nearest byte, so out-of-range floats
// saturate instead of wrapping and every byte survives a round trip through floats.
Color4f floatColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
Color4f floatColor(int r, int g, int b, int a);
Color4f floatColor(float r, float g, float b, float a);
Color4f floatColor(double r, double g, double b, double a);
Color4f floatColor(const Color4ub& c);
Color4f floatColor(const Color4f& c);

Color4ub byteColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
// The low 8 bits of each int, as the colour words of definition files are packed.
Color4ub byteColor(int r, int g, int b, int a);
Color4ub byteColor(float r, float g, float b, float a);
Color4ub byteColor(double r, double g, double b, double a);
Color4ub byteColor(const Color4f& c);
Color4ub byteColor(const Color4ub& c);

// One float channel (0 to 1) as a byte: clamped, scaled and rounded; NaN gives 0.
unsigned char channelToByte(double channel);

/*
 * Exercises the fixed-size Vertex template and the colour and extension helpers built on it. The
 * tests cover component storage and accessors, arithmetic and the dot and cross products,
 * normalising, and use as a key in ordered and hashed containers. They also check the conversions
 * between float and byte colours, and the whole-word search over a blank-separated extension list.
 * Each TEST builds its own values, so they share no state and may run in any order.
 */
#include <gtest/gtest.h>

#include <map>
#include <unordered_set>

#include "geometry/OrvelGL.h"
#include "geometry/Vertex.h"

using V2f = Vertex<2, float>;
using V3f = Vertex<3, float>;
using V4f = Vertex<4, float>;
using V3i = Vertex<3, int>;
using V3ll = Vertex<3, long long>;
using V3d = Vertex<3, double>;
using V4d = Vertex<4, double>;
using V4ub = Vertex<4, unsigned char>;

TEST(Vertex, LayoutAndAccess) {
  // The sizes prove a vertex stores exactly N components and nothing else: 4 x 1 byte and 3 x 8
  // bytes.
  static_assert(sizeof(V4ub) == 4, "byte colours are four bytes");
  static_assert(sizeof(V3ll) == 24, "no padding");
  V3f p(1, 2, 3);
  // data() points at the first component, so the components form one array that v and operator[]
  // index.
  EXPECT_EQ(p.data(), &p.x());
  EXPECT_EQ(p[2], 3.0f);
  p.y() = 5;
  EXPECT_EQ(p.v[1], 5.0f);
  V4f c(0.1f, 0.2f, 0.3f, 0.4f);
  // A four-component vertex names its components r, g, b and a, mapping to indices 0 to 3.
  EXPECT_EQ(c.a(), 0.4f);
  EXPECT_EQ(c.r(), 0.1f);
  // A default-constructed vertex has every component zero.
  EXPECT_EQ(V3i(), V3i(0, 0, 0));
}

TEST(Vertex, Arithmetic) {
  const V3f a(1, 2, 3), b(4, -5, 6);
  EXPECT_EQ(a + b, V3f(5, -3, 9));
  EXPECT_EQ(a - b, V3f(-3, 7, -3));
  EXPECT_EQ(a * 2, V3f(2, 4, 6));
  EXPECT_EQ(2 * a, a * 2);
  // Division is per component and keeps the float type: -5 / 2 gives -2.5, not -2.
  EXPECT_EQ(b / 2, V3f(2, -2.5f, 3));
  EXPECT_EQ(-a, V3f(-1, -2, -3));
  // The dot product sums per-component products: 1*4 + 2*(-5) + 3*6 = 12.
  EXPECT_EQ(a.dot(b), 4 - 10 + 18);
  EXPECT_EQ(V2f(3, 4).magnitude(), 5.0f);
  // The zero vector has magnitude 0, the base case that normalize relies on.
  EXPECT_EQ(V3f().magnitude(), 0.0f);
  EXPECT_EQ(a.scaledBy(b), V3f(4, -10, 18));
  EXPECT_NE(a, b);
  EXPECT_EQ(a.toV3F(), a);
  // toV3F drops the fourth component and converts double to float.
  EXPECT_EQ(V4d(1.5, 2, 3, 4).toV3F(), V3f(1.5f, 2, 3));
  // The converting constructor truncates toward zero: 1.9 becomes 1 and -1.9 becomes -1.
  EXPECT_EQ(V3i(V3d(1.9, -1.9, 0)), V3i(1, -1, 0));
}

TEST(Vertex, CrossProductIsRightHanded) {
  const V3f x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  EXPECT_EQ(cross(x, y), z);
  EXPECT_EQ(cross(y, z), x);
  EXPECT_EQ(cross(z, x), y);
  EXPECT_EQ(cross(y, x), -z);
  const V3f a(1, 2, 3), b(4, 5, 6);
  // The formula works out to (12 - 15, 12 - 6, 5 - 8) = (-3, 6, -3).
  EXPECT_EQ(a.cross(b), V3f(2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4));
}

TEST(Vertex, Normalising) {
  // Normalising the zero vector leaves it zero instead of dividing by a zero magnitude.
  V3f zero;
  zero.normalize();
  EXPECT_EQ(zero, V3f());
  // The magnitude of (3, 0, 4) is 5, so dividing gives (0.6, 0, 0.8).
  const V3f n = V3f(3, 0, 4).normalized();
  EXPECT_FLOAT_EQ(n.x(), 0.6f);
  EXPECT_FLOAT_EQ(n.z(), 0.8f);
  EXPECT_FLOAT_EQ(n.magnitude(), 1.0f);
}

TEST(Vertex, KeysOrderedAndHashedMaps) {
  // std::map needs operator<; the key with the smallest first component, -1, comes first.
  std::map<V3i, int> ordered{{{0, 1, 0}, 1}, {{0, 0, 5}, 2}, {{-1, 9, 9}, 3}};
  EXPECT_EQ(ordered.begin()->second, 3);
  // The std::hash specialisation and operator== let the duplicate (1, 2, 3) collapse, while (3, 2,
  // 1) stays a distinct element.
  std::unordered_set<V3ll> hashed{{1, 2, 3}, {1, 2, 3}, {3, 2, 1}};
  EXPECT_EQ(hashed.size(), 2u);
}

// Float channels map to bytes by scaling by 255, rounding, and clamping to 0..255: 0.5 gives
// 127.5, which rounds to 128, and 0.2 gives 51. NaN becomes 0.
TEST(Colour, FloatToByteClampsAndRounds) {
  const struct {
    float channel;
    unsigned char byte;
  } cases[] = {{1.0f, 255}, {0.5f, 128}, {0.999f, 255}, {0.0f, 0},    {1.5f, 255},
               {-0.5f, 0},  {0.2f, 51},  {NAN, 0},      {1e30f, 255}, {-1e30f, 0}};
  for (const auto& c : cases) {
    // Each case runs through three overloads: four floats, a Color4f and four doubles, each
    // checked on a different channel.
    EXPECT_EQ(byteColor(c.channel, 0.0f, 0.0f, 0.0f)[0], c.byte) << c.channel;
    EXPECT_EQ(byteColor(Color4f(0, 0, 0, c.channel)).a(), c.byte) << c.channel;
    EXPECT_EQ(byteColor(0.0, static_cast<double>(c.channel), 0.0, 0.0)[1], c.byte) << c.channel;
  }
}

TEST(Colour, ByteAndIntForms) {
  // Integer channels keep only their low byte: 256 becomes 0, -1 becomes 255 and 0x1ff becomes
  // 255.
  EXPECT_EQ(byteColor(256, -1, 255, 0x1ff), Color4ub(0, 255, 255, 255));
  EXPECT_EQ(byteColor(Color4ub(1, 2, 3, 4)), Color4ub(1, 2, 3, 4));
  // The integer form of floatColor divides by 255 without clamping, so 510 gives 2.0.
  EXPECT_EQ(floatColor(255, 510, 0, 0)[0], 1.0f);
  EXPECT_EQ(floatColor(255, 510, 0, 0)[1], 2.0f);
  EXPECT_EQ(floatColor(0.25, 0.5, 1.0, 2.0), Color4f(0.25f, 0.5f, 1.0f, 2.0f));
  EXPECT_EQ(floatColor(Color4ub(255, 0, 0, 255)), Color4f(1, 0, 0, 1));
}

TEST(Colour, EveryByteSurvivesARoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const auto u = static_cast<unsigned char>(b);
    // The third channel runs the opposite way, so the channels of one colour differ.
    const Color4ub original(u, u, static_cast<unsigned char>(255 - b), u);
    EXPECT_EQ(byteColor(floatColor(original)), original) << b;
  }
}

// A name matches only as a whole blank-separated word. A prefix, a suffix, a glued pair, an
// embedded blank, an empty name and a null list or name all give false. An earlier longer word
// does not hide a later exact match.
TEST(Extensions, WholeWordSearch) {
  const char* list = "GL_ARB_shader_objects GL_EXT_texture_filter_anisotropic GL_ARB_vertex_shader";
  const struct {
    const char* list;
    const char* name;
    bool found;
  } cases[] = {
      {list, "GL_ARB_shader", false},
      {list, "GL_ARB_shader_objects", true},
      {list, "GL_EXT_texture_filter_anisotropic", true},
      {list, "GL_ARB_vertex_shader", true},
      {"GL_ARB_vertex_shader_x GL_ARB_vertex_shader", "GL_ARB_vertex_shader", true},
      {"xGL_A GL_AB", "GL_A", false},
      {"GL_AGL_A", "GL_A", false},
      {list, "GL_ARB shader", false},
      {list, "", false},
      {nullptr, "GL_A", false},
      {list, nullptr, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(extensionListContains(c.list, c.name), c.found) << (c.name ? c.name : "null");
  // A name containing a blank, or an empty name, is never reported as supported.
  EXPECT_FALSE(isExtensionSupported("has blank"));
  EXPECT_FALSE(isExtensionSupported(""));
}

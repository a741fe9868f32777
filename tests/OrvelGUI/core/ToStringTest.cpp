/*
 * Tests the toString overloads for integers, characters, floating-point values, pointers, Vertex
 * and Rect, the operators that append a number to a std::string, and stringToFloat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/OrvelToString.h"
#include "geometry/Rect.h"
#include "geometry/Vertex.h"

using V2f = Vertex<2, float>;
using V3f = Vertex<3, float>;
using V4f = Vertex<4, float>;
using V3i = Vertex<3, int>;
using V3ll = Vertex<3, long long>;
using V3d = Vertex<3, double>;
using V4d = Vertex<4, double>;
using V4ub = Vertex<4, unsigned char>;

TEST(ToString, IntegersAndCharacters) {
  EXPECT_EQ(toString(-5), "-5");
  EXPECT_EQ(toString(0), "0");
  EXPECT_EQ(toString(123456789012LL), "123456789012");
  EXPECT_EQ(toString(4000000000u), "4000000000");
  EXPECT_EQ(toString(18446744073709551615ul), "18446744073709551615");
  EXPECT_EQ(toString('x'), "x");
}

// Six significant digits with exponent form once a value needs it: 1234567 rounds to 1.23457e+06,
// and 0.00001 becomes 1e-05 while 0.0005 stays fixed.
TEST(ToString, FloatsUseSixSignificantDigits) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.1f, "0.1"},
      {2.5f, "2.5"},
      {100.0f, "100"},
      {123456.0f, "123456"},
      {1234567.0f, "1.23457e+06"},
      {1000000.0f, "1e+06"},
      {0.0005f, "0.0005"},
      {0.00001f, "1e-05"},
      {1.0f / 3.0f, "0.333333"},
      {-0.0f, "-0"},
      {-2.75f, "-2.75"},
  };
  for (const auto& c : cases) EXPECT_EQ(toString(c.value), c.text) << c.text;
  EXPECT_EQ(toString(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(toString(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(toString(std::nan("")), "nan");
}

// A null pointer prints "0" rather than "0x0". Any other prints "0x" followed by lowercase hex
// equal to the address.
TEST(ToString, Addresses) {
  const void* null = nullptr;
  EXPECT_EQ(toString(null), "0");
  int x = 0;
  const std::string text = toString(&x);
  ASSERT_EQ(text.rfind("0x", 0), 0u);
  EXPECT_EQ(text.find_first_not_of("0123456789abcdef", 2), std::string::npos);
  EXPECT_EQ(std::stoull(text.substr(2), nullptr, 16), reinterpret_cast<std::uintptr_t>(&x));
}

// Components are joined by commas with no spaces, and unsigned char components print as numbers
// (255), not characters.
TEST(ToString, VectorsAndRectangles) {
  EXPECT_EQ(toString(V3f(1, 2.5f, -3)), "(1,2.5,-3)");
  EXPECT_EQ(toString(V2f(640, 480)), "(640,480)");
  EXPECT_EQ(toString(V4f(0, 0, 0, 1)), "(0,0,0,1)");
  EXPECT_EQ(toString(V3ll(-12, 0, 7)), "(-12,0,7)");
  EXPECT_EQ(toString(V3d(0.5, 1e7, 0)), "(0.5,1e+07,0)");
  EXPECT_EQ(toString(V4ub(255, 0, 10, 1)), "(255,0,10,1)");
  EXPECT_EQ(toString(Rect(V2f(0, 0), V2f(640, 480))), "[Position: (0,0) ][Dimensions: (640,480) ]");
}

// A number is appended as its decimal text: 3LL gives "world3.dat" and 2.5f gives "v2.5".
TEST(ToString, StringPlusNumber) {
  EXPECT_EQ(std::string("world") + 3LL + ".dat", "world3.dat");
  EXPECT_EQ(std::string("world") + -1LL, "world-1");
  EXPECT_EQ(std::string("Input ") + 2 + " -> Output " + 0, "Input 2 -> Output 0");
  EXPECT_EQ(std::string("v") + 2.5f, "v2.5");
  // A character still appends itself, not its code.
  EXPECT_EQ(std::string("a") + 'b', "ab");
}

// Leading whitespace is skipped and trailing text ignored. Empty text, text with no number, and a
// value beyond float's range ("1e99") all give 0.
TEST(ToString, StringToFloat) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"  2.5abc", 2.5f}, {"1e3", 1000.0f}, {"-0.5", -0.5f}, {"7", 7.0f},
      {"\t\n3", 3.0f},    {"", 0.0f},       {"abc", 0.0f},   {"1e99", 0.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(stringToFloat(c.text), c.value) << '"' << c.text << '"';
}

/*
 * Converts colours between float channels from 0 to 1 and byte channels from 0 to 255, from whole
 * colours or from loose channels of each numeric type. Byte-to-float overloads multiply every
 * channel by one shared factor, float-to-byte overloads pass each channel through channelToByte,
 * and same-type overloads return their input unchanged.
 */
#include "geometry/Vertex.h"

namespace {
// 1/255 rounded to single precision; byte colours scale by exactly this constant.
constexpr float kByteToFloat = 0.003921569f;
}  // namespace

// Worked round trip: byte 128 becomes 128 * kByteToFloat, about 0.50196; 0.50196 * 255 + 0.5 is
// about 128.5, which floors to 128, so the byte comes back.
unsigned char channelToByte(double channel) {
  if (!(channel > 0.0)) return 0;  // also catches NaN
  if (channel >= 1.0) return 255;
  return static_cast<unsigned char>(std::floor(channel * 255.0 + 0.5));
}

Color4f floatColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  return Color4f(r * kByteToFloat, g * kByteToFloat, b * kByteToFloat, a * kByteToFloat);
}

Color4f floatColor(int r, int g, int b, int a) {
  return Color4f(static_cast<float>(r) * kByteToFloat, static_cast<float>(g) * kByteToFloat,
                 static_cast<float>(b) * kByteToFloat, static_cast<float>(a) * kByteToFloat);
}

Color4f floatColor(float r, float g, float b, float a) { return Color4f(r, g, b, a); }

Color4f floatColor(double r, double g, double b, double a) { return Color4f(r, g, b, a); }

Color4f floatColor(const Color4ub& c) { return floatColor(c[0], c[1], c[2], c[3]); }

Color4f floatColor(const Color4f& c) { return c; }

Color4ub byteColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  return Color4ub(r, g, b, a);
}

// Each int keeps only its low byte: 300 & 0xff is 44 and -1 gives 255, so ints wrap where floats
// saturate.
Color4ub byteColor(int r, int g, int b, int a) {
  return Color4ub(static_cast<unsigned char>(r & 0xff), static_cast<unsigned char>(g & 0xff),
                  static_cast<unsigned char>(b & 0xff), static_cast<unsigned char>(a & 0xff));
}

Color4ub byteColor(float r, float g, float b, float a) {
  return Color4ub(channelToByte(r), channelToByte(g), channelToByte(b), channelToByte(a));
}

Color4ub byteColor(double r, double g, double b, double a) {
  return Color4ub(channelToByte(r), channelToByte(g), channelToByte(b), channelToByte(a));
}

Color4ub byteColor(const Color4f& c) { return byteColor(c[0], c[1], c[2], c[3]); }

Color4ub byteColor(const Color4ub& c) { return c; }

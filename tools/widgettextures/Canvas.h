// A small anti-aliased painter for the widget-texture generator: shapes are signed distance
// functions in pixels, painted with "over" compositing onto an RGBA float picture.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tools {

struct Color {
  float r = 0, g = 0, b = 0, a = 0;
};

Color rgba(float r, float g, float b, float a = 1.0f);
Color grey(float level, float a = 1.0f);
Color mix(const Color& from, const Color& to, float t);

// Distance from a point to a shape's edge in pixels: negative inside, positive outside.
using Shape = std::function<float(float x, float y)>;
// The paint at a point (gradients, noise).
using Paint = std::function<Color(float x, float y)>;

Shape roundedRect(float x0, float y0, float x1, float y1, float radius);
Shape circle(float cx, float cy, float radius);
Shape segment(float ax, float ay, float bx, float by, float halfWidth);
Shape polygon(std::vector<float> xy);         // x0, y0, x1, y1, ... any simple polygon
Shape outline(Shape shape, float halfWidth);  // a band of the given half width along the edge
Shape inset(Shape shape, float amount);       // the shape shrunk by `amount` pixels
Shape unite(Shape a, Shape b);

Paint solid(Color c);
Paint verticalGradient(float y0, Color top, float y1, Color bottom);

// Picture coordinates: x to the right, y downwards, pixel (i, j) covers [i, i+1) x [j, j+1).
class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  void fill(const Shape& shape, const Paint& paint);
  void fill(const Shape& shape, const Color& color) { fill(shape, solid(color)); }
  void set(int x, int y, const Color& c);
  Color at(int x, int y) const;

  // Gives every fully transparent pixel the colour of its nearest painted neighbour, so that
  // filtering across a shape's edge does not pull in black.
  void bleed();
  std::vector<std::uint8_t> rgba8() const;

 private:
  int width_;
  int height_;
  std::vector<Color> pixels_;
};

}  // namespace tools

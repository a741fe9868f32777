/*
 * A small float rasteriser. A Shape is a signed distance function, negative inside and positive
 * outside, and a Paint gives a colour at each point. Canvas keeps straight (non-premultiplied)
 * float RGBA pixels. fill blends a painted shape over them with antialiased coverage; bleed then
 * spreads colour into transparent pixels; rgba8 finally turns the result into bytes for writing.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

namespace tools {

Color rgba(float r, float g, float b, float a) { return Color{r, g, b, a}; }
Color grey(float level, float a) { return Color{level, level, level, a}; }
Color mix(const Color& from, const Color& to, float t) {
  // Clamping makes points beyond either end keep that end's colour.
  t = std::clamp(t, 0.0f, 1.0f);
  return Color{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
               from.a + (to.a - from.a) * t};
}

Shape roundedRect(float x0, float y0, float x1, float y1, float radius) {
  // This is the rounded-box distance. For example, with a box from 0 to 10 and radius 2, the point
  // (5, 5) gives hx = hy = 3 and qx = qy = -3. The outside part is 0, so the result is -3 - 2 =
  // -5, which is 5 units inside the nearest edge.
  return [=](float x, float y) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

Shape circle(float cx, float cy, float radius) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Shape segment(float ax, float ay, float bx, float by, float halfWidth) {
  return [=](float x, float y) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float lengthSquared = dx * dx + dy * dy;
    // The point is projected onto the segment and clamped to its ends, which gives round caps. A
    // zero-length segment becomes a circle of halfWidth around a.
    const float t = lengthSquared > 0 ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - dx * t, py - dy * t) - halfWidth;
  };
}

Shape polygon(std::vector<float> xy) {
  // xy holds interleaved x, y corners. The distance is to the nearest edge, and the sign comes
  // from an even-odd crossing count along +x.
  return [xy = std::move(xy)](float x, float y) {
    const size_t n = xy.size() / 2;
    float best = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
      const float dx = xi - xj, dy = yi - yj, px = x - xj, py = y - yj;
      const float lengthSquared = dx * dx + dy * dy;
      const float t = lengthSquared > 0 ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0f, 1.0f) : 0.0f;
      best = std::min(best, std::hypot(px - dx * t, py - dy * t));
      if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) inside = !inside;
    }
    return inside ? -best : best;
  };
}

Shape outline(Shape shape, float halfWidth) {
  // The result is a band 2 * halfWidth wide, centred on the shape's boundary.
  return [=](float x, float y) { return std::fabs(shape(x, y)) - halfWidth; };
}

Shape inset(Shape shape, float amount) {
  // A positive amount shrinks the shape by that distance; a negative amount grows it.
  return [=](float x, float y) { return shape(x, y) + amount; };
}

Shape unite(Shape a, Shape b) {
  // Taking the smaller distance gives the union of the two shapes.
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Paint solid(Color c) {
  return [=](float, float) { return c; };
}

Paint verticalGradient(float y0, Color top, float y1, Color bottom) {
  return [=](float, float y) { return mix(top, bottom, (y - y0) / (y1 - y0)); };
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {}

void Canvas::fill(const Shape& shape, const Paint& paint) {
  for (int j = 0; j < height_; ++j) {
    for (int i = 0; i < width_; ++i) {
      const float x = i + 0.5f, y = j + 0.5f;
      // Each pixel is sampled at its centre. A distance of -0.5 or less gives full cover, 0 gives
      // half, and +0.5 or more gives none.
      const float coverage = std::clamp(0.5f - shape(x, y), 0.0f, 1.0f);
      if (coverage <= 0) continue;
      Color src = paint(x, y);
      src.a *= coverage;
      Color& dst = pixels_[static_cast<size_t>(j) * width_ + i];
      // This is "over" compositing for straight alpha. For example, a source with alpha 0.5 over
      // an opaque pixel gives outA = 1, with an even mix of the two colours.
      const float outA = src.a + dst.a * (1 - src.a);
      // outA is zero only when both source and destination are transparent, so skipping here
      // avoids dividing by zero.
      if (outA <= 0) continue;
      dst.r = (src.r * src.a + dst.r * dst.a * (1 - src.a)) / outA;
      dst.g = (src.g * src.a + dst.g * dst.a * (1 - src.a)) / outA;
      dst.b = (src.b * src.a + dst.b * dst.a * (1 - src.a)) / outA;
      dst.a = outA;
    }
  }
}

void Canvas::set(int x, int y, const Color& c) { pixels_[static_cast<size_t>(y) * width_ + x] = c; }

Color Canvas::at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

void Canvas::bleed() {
  // Breadth-first flood from every visible pixel. Each transparent pixel takes the colour of the
  // visible pixel that reaches it first in four-neighbour steps, and its alpha stays 0. Filtering
  // across edges then blends with matching colours instead of whatever the empty pixels held.
  std::vector<char> known(pixels_.size(), 0);
  std::deque<std::pair<int, int>> queue;
  for (int j = 0; j < height_; ++j) {
    for (int i = 0; i < width_; ++i) {
      // This threshold matches rgba8's rounding: any alpha that would round to byte 0 counts as
      // empty.
      if (at(i, j).a * 255.0f >= 0.5f) {
        known[static_cast<size_t>(j) * width_ + i] = 1;
        queue.emplace_back(i, j);
      }
    }
  }
  while (!queue.empty()) {
    const auto [i, j] = queue.front();
    queue.pop_front();
    const Color source = at(i, j);
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : steps) {
      const int x = i + step[0], y = j + step[1];
      if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
      const size_t k = static_cast<size_t>(y) * width_ + x;
      if (known[k]) continue;
      known[k] = 1;
      pixels_[k] = Color{source.r, source.g, source.b, 0.0f};
      queue.emplace_back(x, y);
    }
  }
}

std::vector<std::uint8_t> Canvas::rgba8() const {
  std::vector<std::uint8_t> out(pixels_.size() * 4);
  auto byte = [](float v) {
    // Values are clamped and rounded to the nearest byte: 0.5 becomes 127.5, which lround makes
    // 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  for (size_t k = 0; k < pixels_.size(); ++k) {
    out[4 * k] = byte(pixels_[k].r);
    out[4 * k + 1] = byte(pixels_[k].g);
    out[4 * k + 2] = byte(pixels_[k].b);
    out[4 * k + 3] = byte(pixels_[k].a);
  }
  return out;
}

}  // namespace tools

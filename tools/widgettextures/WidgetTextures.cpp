// Draws the GUI's widget textures into a folder, one PNG per texture, each to the layout of the
// drawing mode the widgets use it with:
//   nine-piece: one quarter of a frame, its corner at the top left and the frame's centre lines
//               along the right and bottom edges; the corner fills the top-left 32 % square;
//   three-piece: the left cap of a bar, its rightmost column the one stretched along the middle;
//   plain: the whole picture on the widget; tiled: a seamless tile; cursor: tip at the top left.
//
// Usage: widgettextures <output folder>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../common/PngWriter.h"
#include "Canvas.h"

using namespace tools;

namespace {

const Color kInk = rgba(0.16f, 0.18f, 0.22f);

// Paint that depends on how deep a point lies inside a shape: stops of (depth in pixels, colour).
Paint byDepth(Shape shape, std::vector<std::pair<float, Color>> stops) {
  return [shape = std::move(shape), stops = std::move(stops)](float x, float y) {
    const float depth = -shape(x, y);
    if (depth <= stops.front().first) return stops.front().second;
    for (size_t k = 1; k < stops.size(); ++k) {
      if (depth <= stops[k].first) {
        const float t = (depth - stops[k - 1].first) / (stops[k].first - stops[k - 1].first);
        return mix(stops[k - 1].second, stops[k].second, t);
      }
    }
    return stops.back().second;
  };
}

// Outline of `outlineWidth` pixels along the edge, then the inner paint.
Paint outlined(Shape shape, Color edge, float outlineWidth, Paint inner) {
  return [=](float x, float y) {
    const float depth = -shape(x, y);
    if (depth <= outlineWidth) return edge;
    return mix(edge, inner(x, y), depth - outlineWidth);
  };
}

// A quarter frame: rounded corner of `radius`, a dark outline, a light bevel, then the fill.
Canvas ninePiece(float radius, Color edge, Color bevel, Color fill, float bevelDepth = 5.0f) {
  Canvas canvas(64, 64);
  const Shape frame = roundedRect(0.5f, 0.5f, 400.0f, 400.0f, radius);
  canvas.fill(frame, byDepth(frame, {{0.0f, edge}, {1.5f, edge}, {2.5f, bevel}, {bevelDepth, fill}}));
  return canvas;
}

// The left cap of a three-piece bar: a half pill of `radius` with a vertical gradient.
Canvas threePiece(float top, float bottom, float radius, Color upper, Color lower, bool outlineIt) {
  Canvas canvas(32, 64);
  const Shape bar = roundedRect(0.5f + 0.0f, top, 400.0f, bottom, radius);
  const Paint gradient = verticalGradient(top, upper, bottom, lower);
  canvas.fill(bar, outlineIt ? outlined(bar, kInk, 1.5f, gradient) : gradient);
  return canvas;
}

Canvas button(bool pressed) {
  Canvas canvas(32, 64);
  const Shape bar = roundedRect(0.5f, 0.5f, 400.0f, 63.5f, 22.0f);
  const Paint gradient = pressed ? verticalGradient(0, grey(0.66f), 64, grey(0.88f))
                                 : verticalGradient(0, grey(0.98f), 64, grey(0.76f));
  canvas.fill(bar, outlined(bar, kInk, 1.5f, gradient));
  if (!pressed) {
    const Shape gloss = roundedRect(4.0f, 4.0f, 400.0f, 26.0f, 12.0f);
    canvas.fill(gloss, grey(1.0f, 0.35f));
  }
  return canvas;
}

Canvas windowBar() {
  Canvas canvas(32, 64);
  // Rounded at the top only: the shape runs on below the picture's bottom edge.
  const Shape bar = roundedRect(0.5f, 0.5f, 400.0f, 200.0f, 18.0f);
  canvas.fill(bar, outlined(bar, kInk, 1.5f, verticalGradient(0, grey(0.95f), 64, grey(0.68f))));
  canvas.fill(roundedRect(4.0f, 3.0f, 400.0f, 8.0f, 2.5f), grey(1.0f, 0.45f));
  return canvas;
}

Canvas roundButton(Color base) {
  Canvas canvas(32, 32);
  const Shape disc = circle(16, 16, 14.5f);
  const Color light = mix(base, grey(1.0f), 0.35f);
  const Color dark = mix(base, grey(0.0f), 0.25f);
  canvas.fill(disc, outlined(disc, mix(base, kInk, 0.7f), 1.3f, verticalGradient(2, light, 30, dark)));
  return canvas;
}

Canvas closeButton() {
  Canvas canvas = roundButton(rgba(0.85f, 0.32f, 0.28f));
  canvas.fill(unite(segment(11, 11, 21, 21, 1.9f), segment(21, 11, 11, 21, 1.9f)), grey(1.0f));
  return canvas;
}

Canvas minimizeButton() {
  Canvas canvas = roundButton(rgba(0.92f, 0.72f, 0.26f));
  canvas.fill(segment(10.5f, 20, 21.5f, 20, 1.9f), grey(1.0f));
  return canvas;
}

Canvas maximizeButton() {
  Canvas canvas = roundButton(rgba(0.38f, 0.72f, 0.34f));
  canvas.fill(outline(roundedRect(10.5f, 10.5f, 21.5f, 21.5f, 1.5f), 1.3f), grey(1.0f));
  return canvas;
}

Canvas backButton() {
  Canvas canvas = roundButton(grey(0.82f));
  const Shape arrow = unite(segment(9.5f, 16, 23, 16, 1.9f),
                            unite(segment(9.5f, 16, 16, 9.5f, 1.9f), segment(9.5f, 16, 16, 22.5f, 1.9f)));
  canvas.fill(arrow, kInk);
  return canvas;
}

Canvas smallKnob(int width, int height, float radius) {
  Canvas canvas(width, height);
  const Shape knob = roundedRect(1.0f, 1.0f, width - 1.0f, height - 1.0f, radius);
  canvas.fill(knob, outlined(knob, kInk, 1.3f, verticalGradient(1, grey(0.98f), height - 1.0f, grey(0.72f))));
  return canvas;
}

Canvas scrollArrow() {
  Canvas canvas = smallKnob(32, 32, 6.0f);
  // Points towards the picture's left edge: the widgets turn and flip it for each end of a bar.
  canvas.fill(polygon({9.0f, 16.0f, 21.0f, 8.5f, 21.0f, 23.5f}), kInk);
  return canvas;
}

Canvas slider() {
  Canvas canvas = smallKnob(32, 20, 6.0f);
  canvas.fill(segment(16, 6, 16, 14, 1.0f), grey(0.35f, 0.8f));
  return canvas;
}

Canvas checkBox(bool checked) {
  Canvas canvas(32, 32);
  const Shape box = roundedRect(2.0f, 2.0f, 30.0f, 30.0f, 5.0f);
  canvas.fill(box, byDepth(box, {{0.0f, kInk}, {1.5f, kInk}, {2.0f, grey(0.62f)}, {6.0f, grey(0.98f)}}));
  if (checked) {
    const Shape tick =
        unite(segment(8.5f, 16.5f, 13.5f, 22.5f, 2.3f), segment(13.5f, 22.5f, 24.0f, 9.0f, 2.3f));
    canvas.fill(tick, rgba(0.14f, 0.48f, 0.22f));
  }
  return canvas;
}

Canvas resizerCorner() {
  Canvas canvas(32, 32);
  for (float k : {9.0f, 17.0f, 25.0f}) {
    canvas.fill(segment(31.5f - k + 1.5f, 31.0f, 31.0f, 31.5f - k + 1.5f, 1.0f), grey(1.0f, 0.7f));
    canvas.fill(segment(31.5f - k, 31.0f, 31.0f, 31.5f - k, 1.0f), rgba(0.16f, 0.18f, 0.22f, 0.85f));
  }
  return canvas;
}

Canvas arrowCursor() {
  Canvas canvas(32, 32);
  // The tip is the hot spot: the top-left corner, where the arrow's straight left edge starts.
  const Shape arrow =
      polygon({1.0f, 1.0f, 1.0f, 24.0f, 6.8f, 18.6f, 10.8f, 27.8f, 15.0f, 26.0f, 11.1f, 17.0f, 18.5f, 17.0f});
  canvas.fill(arrow, grey(1.0f));
  canvas.fill(outline(arrow, 0.8f), grey(0.0f));
  return canvas;
}

// A seamless cobblestone tile: cells around jittered points that wrap at the tile's edges, with
// darker joints between the stones and a little grain.
Canvas stone() {
  const int side = 64;
  const int cells = 4;
  const float cellSize = static_cast<float>(side) / cells;
  unsigned state = 20240611u;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  std::vector<float> px, py, shade;
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      px.push_back((i + 0.2f + 0.6f * next()) * cellSize);
      py.push_back((j + 0.2f + 0.6f * next()) * cellSize);
      shade.push_back(0.46f + 0.12f * next());
    }
  }
  std::vector<float> grain(side * side);
  for (float& g : grain) g = next();

  Canvas canvas(side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float first = 1e9f, second = 1e9f;
      size_t nearest = 0;
      for (size_t k = 0; k < px.size(); ++k) {
        for (int oy = -1; oy <= 1; ++oy) {
          for (int ox = -1; ox <= 1; ++ox) {
            const float d = std::hypot(x + 0.5f - (px[k] + ox * side), y + 0.5f - (py[k] + oy * side));
            if (d < first) {
              second = first;
              first = d;
              nearest = k;
            } else if (d < second) {
              second = d;
            }
          }
        }
      }
      const float joint = std::clamp((second - first) / 3.0f, 0.0f, 1.0f);
      const float smoothGrain =
          (grain[y * side + x] + grain[y * side + (x + 1) % side] + grain[((y + 1) % side) * side + x]) /
          3.0f;
      const float level = (shade[nearest] + 0.08f * (smoothGrain - 0.5f)) * (0.55f + 0.45f * joint);
      canvas.set(x, y, rgba(level * 1.02f, level, level * 0.95f, 1.0f));
    }
  }
  return canvas;
}

bool save(const std::string& folder, const std::string& name, Canvas canvas) {
  canvas.bleed();
  return writePng(folder + "/" + name, canvas.width(), canvas.height(), canvas.rgba8());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<std::pair<std::string, Canvas>> textures = {
      {"windowBackground.png", ninePiece(14.0f, kInk, grey(1.0f), grey(0.92f))},
      {"menu.png", ninePiece(10.0f, rgba(0.2f, 0.22f, 0.27f, 0.95f), grey(0.97f, 0.95f), grey(0.86f, 0.93f))},
      {"listBackground.png", ninePiece(6.0f, kInk, grey(0.6f), grey(0.985f), 6.0f)},
      {"dropDownMenuItemBackground.png",
       ninePiece(6.0f, rgba(0.3f, 0.32f, 0.36f, 0.6f), grey(1.0f), grey(0.94f), 4.0f)},
      {"button.png", button(false)},
      {"altButton.png", button(true)},
      {"windowBar.png", windowBar()},
      {"listItemBackground.png", threePiece(3.0f, 61.0f, 14.0f, grey(1.0f), grey(0.9f), false)},
      {"scrollBar.png", threePiece(4.0f, 60.0f, 26.0f, grey(0.5f, 0.85f), grey(0.62f, 0.85f), true)},
      {"sliderBar.png", threePiece(25.0f, 39.0f, 7.0f, grey(0.3f), grey(0.5f), true)},
      {"scrollArrow.png", scrollArrow()},
      {"scrollBarSlider.png", smallKnob(32, 32, 10.0f)},
      {"slider.png", slider()},
      {"checkedBox.png", checkBox(true)},
      {"uncheckedBox.png", checkBox(false)},
      {"closeButton.png", closeButton()},
      {"minimizeButton.png", minimizeButton()},
      {"maximizeButton.png", maximizeButton()},
      {"backButton.png", backButton()},
      {"resizerCorner.png", resizerCorner()},
      {"arrowCursor.png", arrowCursor()},
      {"stone2.png", stone()},
  };
  bool ok = true;
  for (const auto& [name, canvas] : textures) ok = save(folder, name, canvas) && ok;
  return ok ? 0 : 1;
}

// Draws the pictures of the player's gear: "rope.png", a hemp rope seen from the side that tiles
// along its length (the rope is drawn as a line whose texture repeats twice per unit), and
// "glider.png", the canopy of the glider seen from below, a rounded wing of coloured cells with
// dark ribs running from its leading to its trailing edge. Every run writes the same files.
// Usage: gearpictures <output folder>
#include <cmath>
#include <cstdio>
#include <string>

#include "../common/PngWriter.h"
#include "../widgettextures/Canvas.h"

using namespace tools;

namespace {

// Three strands twisted around each other: each column of the picture crosses the strands as
// diagonal bands, so that the rope looks laid whichever way the line runs. The picture's rows
// follow the rope's length and wrap seamlessly.
Canvas rope() {
  constexpr int width = 16, height = 32;
  Canvas c(width, height);
  const Color light = rgba(0.80f, 0.68f, 0.45f), dark = rgba(0.45f, 0.34f, 0.19f);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float across = (x + 0.5f) / width;
      // Position along one twist of a strand; three strands per repeat of the picture.
      const float phase = std::fmod((y + 0.5f) / height * 3.0f + across * 1.0f, 1.0f);
      const float ridge = 0.5f - 0.5f * std::cos(phase * 6.2831853f);
      // Rounder towards the middle of the rope, darker at its edges.
      const float shade = 0.55f + 0.45f * std::sin(across * 3.1415927f);
      Color k = mix(dark, light, ridge * shade);
      k.a = 1.0f;
      c.set(x, y, k);
    }
  }
  return c;
}

Canvas glider() {
  constexpr int size = 64;
  Canvas c(size, size);
  const Shape wing = roundedRect(3, 6, size - 3, size - 6, 14);
  const Color cells[2] = {rgba(0.85f, 0.22f, 0.16f), rgba(0.95f, 0.80f, 0.25f)};
  const float cellWidth = (size - 6) / 7.0f;
  c.fill(wing, [&](float x, float y) {
    const int cell = int((x - 3) / cellWidth);
    Color k = cells[(cell < 0 ? 0 : cell) % 2];
    // A little lighter towards the leading and trailing edges, where the cloth is stretched.
    const float edge = std::fabs(y - size / 2.0f) / (size / 2.0f);
    return mix(k, rgba(1, 1, 1), 0.15f * edge * edge);
  });
  for (int rib = 1; rib < 7; ++rib) {
    const float x = 3 + rib * cellWidth;
    c.fill(segment(x, 9, x, size - 9, 0.6f), rgba(0.25f, 0.12f, 0.08f, 0.9f));
  }
  c.fill(outline(wing, 1.0f), rgba(0.2f, 0.1f, 0.06f));
  c.bleed();
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const Canvas r = rope(), g = glider();
  bool ok = writePng(out + "/rope.png", r.width(), r.height(), r.rgba8());
  ok = writePng(out + "/glider.png", g.width(), g.height(), g.rgba8()) && ok;
  return ok ? 0 : 1;
}

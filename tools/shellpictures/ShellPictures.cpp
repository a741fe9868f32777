// Draws the game shell's own pictures (Resources/Quillmere/Resources/): the slot background of
// the inventory and hotbar, and the frame that tints world slot thumbnails in the main menu.
// Also the face picture of the geometry shader test (Resources/GeometryShaderTest/).
// Usage: shellpictures <game resource folder> <geometry shader test folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "../common/PngWriter.h"
#include "../widgettextures/Canvas.h"

using namespace tools;

namespace {

// A dark square slot with a lighter bevelled rim, so stacks read as sitting in a tray.
Canvas slotBackground() {
  const int n = 64;
  Canvas c(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int edge = std::min(std::min(x, y), std::min(n - 1 - x, n - 1 - y));
      Color colour = grey(0.18f, 0.85f);
      if (edge < 3)
        colour = grey(x < n - 3 && y >= 3 ? 0.55f : 0.32f, 1.0f);
      else if (edge < 5)
        colour = grey(0.12f, 0.9f);
      c.set(x, y, colour);
    }
  return c;
}

// 256 x 192, white and opaque in the middle, darkening towards a rounded frame at the edges;
// thumbnails are the frame multiplied by it, and an empty slot shows it greyed.
Canvas thumbnailFrame() {
  const int w = 256, h = 192;
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = std::max(0.0f, std::fabs(x + 0.5f - w / 2.0f) - (w / 2.0f - 24.0f));
      const float dy = std::max(0.0f, std::fabs(y + 0.5f - h / 2.0f) - (h / 2.0f - 24.0f));
      const float d = std::sqrt(dx * dx + dy * dy) / 24.0f;
      const int edge = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
      float level = 1.0f - 0.55f * std::min(1.0f, d);
      if (edge < 4) level = 0.15f;
      c.set(x, y, grey(level, 1.0f));
    }
  return c;
}

// The face picture of the geometry shader test: a light checker with a dark rim.
Canvas testPattern() {
  const int n = 32;
  Canvas c(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const bool rim = x < 2 || y < 2 || x >= n - 2 || y >= n - 2;
      const bool light = ((x / 8) + (y / 8)) % 2 == 0;
      c.set(x, y, rim ? grey(0.1f) : grey(light ? 0.95f : 0.7f));
    }
  return c;
}

bool write(const std::string& path, const Canvas& canvas) {
  if (writePng(path, canvas.width(), canvas.height(), canvas.rgba8())) return true;
  std::fprintf(stderr, "could not write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: shellpictures <game resource folder> <geometry shader test folder>\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const bool ok = write(folder + "blockBackground.png", slotBackground()) &&
                  write(folder + "simpleBorder.png", thumbnailFrame()) &&
                  write(std::string(argv[2]) + "/texture.png", testPattern());
  return ok ? 0 : 1;
}

// Draws the ten dig-progress overlays (crack0.png to crack9.png): dark cracks on a transparent
// 32 x 32 tile that spread from a few starting points as the stage rises. One fixed crack network
// is grown from a hash, and stage s shows its first (s + 1) / 10, so later stages contain the
// earlier ones and every run writes the same files.
// Usage: crackimages <output folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../common/PngWriter.h"
#include "../widgettextures/Canvas.h"

using namespace tools;

namespace {

constexpr int size = 32;
constexpr int stages = 10;

float hash(int a, int b) {
  uint32_t h = uint32_t(a) * 374761393u + uint32_t(b) * 668265263u + 0x9e3779b9u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xffffff) / float(0xffffff);
}

struct Piece {
  float ax, ay, bx, by, width;
};

// Cracks walk outward from their seeds in short kinked steps and fork now and then; the pieces
// come out in growth order, interleaved across the seeds.
std::vector<Piece> crackNetwork() {
  struct Tip {
    float x, y, angle, width;
  };
  const float seeds[4][2] = {{16, 16}, {9, 22}, {23, 9}, {7, 8}};
  std::vector<Tip> tips;
  for (int s = 0; s < 4; ++s)
    for (int k = 0; k < 2; ++k)
      tips.push_back({seeds[s][0], seeds[s][1], 6.2831853f * hash(s, k), s == 0 ? 1.1f : 0.85f});
  std::vector<Piece> pieces;
  for (int step = 0; step < 9; ++step) {
    const size_t count = tips.size();
    for (size_t t = 0; t < count; ++t) {
      Tip& tip = tips[t];
      tip.angle += (hash(int(t) + 17, step) - 0.5f) * 1.3f;
      const float length = 2.0f + 2.0f * hash(int(t) + 31, step);
      const float nx = tip.x + length * std::cos(tip.angle), ny = tip.y + length * std::sin(tip.angle);
      pieces.push_back({tip.x, tip.y, nx, ny, tip.width});
      tip.x = std::fmin(std::fmax(nx, 0.5f), size - 0.5f);
      tip.y = std::fmin(std::fmax(ny, 0.5f), size - 0.5f);
      tip.width = std::fmax(0.45f, tip.width * 0.9f);
      if (hash(int(t) + 53, step) > 0.72f && tips.size() < 40)
        tips.push_back(
            {tip.x, tip.y, tip.angle + (hash(int(t), step + 99) > 0.5f ? 0.9f : -0.9f), tip.width * 0.8f});
    }
  }
  return pieces;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const std::vector<Piece> pieces = crackNetwork();
  bool ok = true;
  for (int stage = 0; stage < stages; ++stage) {
    Canvas c(size, size);
    const size_t shown = pieces.size() * size_t(stage + 1) / stages;
    for (size_t i = 0; i < shown; ++i) {
      const Piece& p = pieces[i];
      c.fill(segment(p.ax, p.ay, p.bx, p.by, p.width), rgba(0.08f, 0.07f, 0.06f, 0.85f));
    }
    c.bleed();
    const std::string file = out + "/crack" + std::to_string(stage) + ".png";
    ok = writePng(file, c.width(), c.height(), c.rgba8()) && ok;
  }
  return ok ? 0 : 1;
}

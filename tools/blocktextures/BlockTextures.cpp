// Draws the game's block, covering and item pictures (Resources/Quillmere/Resources/): 32 x 32
// pixel tiles painted from a fixed hash noise, so every run writes the same files.
// Usage: blocktextures <output folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../common/PngWriter.h"
#include "../widgettextures/Canvas.h"

using namespace tools;

namespace {

// Side of every tile in pixels; smoothNoise's cell width and the fixed edges in the painters (29
// and 31 in glass and orange, 15.5 in woodTop) are laid out for 32.
constexpr int size = 32;

// Integer hash of a lattice point and a channel: the base of every texture's grain.
float hash(int x, int y, int channel) {
  // Mixes the three coordinates with large constants in wrapping 32-bit arithmetic, then
  // xor-shifts; negative x or y simply become large unsigned values. The low 24 bits divided by
  // 0xffffff give a value in [0, 1], both ends included.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(channel) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xffffff) / float(0xffffff);
}

// Smooth value noise that wraps every `period` pixels, so tiles repeat without seams.
float smoothNoise(float x, float y, int period, int channel) {
  // cell is the pixel width of one lattice cell: with size 32 and period 8, cell = 4, so pixel x =
  // 10 gives fx = 2.5, lying in cell x0 = 2 at tx = 0.5.
  const float cell = float(size) / float(period);
  const float fx = x / cell, fy = y / cell;
  const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
  const float tx = fx - float(x0), ty = fy - float(y0);
  // The double modulo wraps lattice indices into [0, period) even when negative, so at(8, j)
  // equals at(0, j) and at(-1, j) equals at(7, j) for period 8; the last cell therefore blends
  // into the first.
  auto at = [&](int i, int j) {
    return hash(((i % period) + period) % period, ((j % period) + period) % period, channel);
  };
  // Smoothstep 3t² - 2t³ gives zero slope at cell edges, so no creases show: tx = 0.5 gives sx =
  // 0.5, tx = 0.25 gives sx = 0.15625.
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  // Bilinear blend of the four corner values with the eased weights; since every corner lies in
  // [0, 1], so does the result.
  const float top = at(x0, y0) * (1 - sx) + at(x0 + 1, y0) * sx;
  const float bottom = at(x0, y0 + 1) * (1 - sx) + at(x0 + 1, y0 + 1) * sx;
  return top * (1 - sy) + bottom * sy;
}

// Multiplies only the colour channels by f; alpha is carried over unchanged.
Color scale(const Color& c, float f) { return rgba(c.r * f, c.g * f, c.b * f, c.a); }

// A tile whose every pixel is a function of its position.
Canvas tile(const std::function<Color(int x, int y)>& paint) {
  // Paints row by row, calling paint once per pixel, 1024 calls for a 32 x 32 tile.
  Canvas c(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) c.set(x, y, paint(x, y));
  return c;
}

Color stone(int x, int y) {
  // Coarse noise 4 cells across, finer noise 8 across and per-pixel hash grain; the weights 0.55 +
  // 0.3 + 0.15 sum to 1, so n stays in [0, 1] and the grey runs from 0.3 to 0.56.
  const float n = 0.55f * smoothNoise(float(x), float(y), 4, 1) +
                  0.3f * smoothNoise(float(x), float(y), 8, 2) + 0.15f * hash(x, y, 3);
  // Where a separate noise channel tops 0.82 the pixel is darkened to 70 percent, so cracks appear
  // as connected dark patches rather than single specks.
  const float crack = smoothNoise(float(x), float(y), 8, 4) > 0.82f ? 0.7f : 1.0f;
  return scale(grey(0.3f + 0.26f * n), crack);
}

Color dirt(int x, int y) {
  // n in [0, 1] scales the brown base from 0.75 to 1.15; each 2 x 2 block (x / 2, y / 2) whose
  // hash tops 0.93 is darkened by a further 0.75 as a pebble.
  const float n = 0.6f * smoothNoise(float(x), float(y), 8, 5) + 0.4f * hash(x, y, 6);
  const Color base = rgba(0.45f, 0.31f, 0.19f);
  const float pebble = hash(x / 2, y / 2, 7) > 0.93f ? 0.75f : 1.0f;
  return scale(base, (0.75f + 0.4f * n) * pebble);
}

Color grass(int x, int y) {
  // Every channel rises with n, so brighter grass is also greener: n = 0 gives (0.22, 0.52, 0.16),
  // n = 1 gives (0.34, 0.77, 0.24).
  const float n = 0.5f * smoothNoise(float(x), float(y), 8, 8) + 0.5f * hash(x, y, 9);
  return rgba(0.22f + 0.12f * n, 0.52f + 0.25f * n, 0.16f + 0.08f * n);
}

Color sideGrass(int x, int y) {
  // Grass hangs over the dirt by an uneven fringe.
  const int fringe = 5 + int(4 * smoothNoise(float(x), 0.0f, 8, 10)) + (hash(x, 0, 11) > 0.7f ? 2 : 0);
  // The fringe depth is taken per column only (y is fixed at 0 in its noise and hash): 5 rows,
  // plus 0 to 4 from the truncated noise, plus 2 where the column's hash tops 0.7, so 5 to 11 rows
  // in all. Rows above it use grass's own pattern, rows below dirt's.
  return y < fringe ? grass(x, y) : dirt(x, y);
}

Color bark(int x, int y) {
  // Scaling y by 0.15 makes the noise change slowly down the tile and quickly across it, which
  // stretches the grain vertically; period 16 makes each cell 2 pixels wide.
  const float stripes = smoothNoise(float(x) * 1.0f, float(y) * 0.15f, 16, 12);
  const float n = 0.7f * stripes + 0.3f * hash(x, y, 13);
  const Color base = rgba(0.40f, 0.28f, 0.15f);
  return scale(base, 0.7f + 0.45f * n);
}

Color woodTop(int x, int y) {
  // 15.5 is the midpoint between pixels 15 and 16, the true centre of the 32-pixel tile; up to 1.5
  // pixels of noise are added so the rings wobble.
  const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
  const float r = std::sqrt(dx * dx + dy * dy) + 1.5f * smoothNoise(float(x), float(y), 4, 14);
  // Beyond 14.5 the pixel takes bark's colour as the log's rim, so the corners are always bark:
  // pixel (0, 0) lies about 21.9 from the centre.
  if (r > 14.5f) return bark(x, y);
  // The cosine turns distance into light and dark rings about 3.7 pixels apart (2π / 1.7), mapped
  // to brightness 0.8 to 1.0.
  const float ring = 0.5f + 0.5f * std::cos(r * 1.7f);
  return scale(rgba(0.72f, 0.56f, 0.34f), 0.8f + 0.2f * ring);
}

Color leaf(int x, int y) {
  const float n = 0.5f * smoothNoise(float(x), float(y), 8, 15) + 0.5f * hash(x, y, 16);
  // 3 x 3 blocks whose hash tops 0.75 are shaded to 65 percent, giving clumps of shadow larger
  // than the per-pixel grain.
  const float shade = hash(x / 3, y / 3, 17) > 0.75f ? 0.65f : 1.0f;
  return scale(rgba(0.16f, 0.45f, 0.14f), (0.7f + 0.5f * n) * shade);
}

Color glass(int x, int y) {
  // The frame is two pixels thick on every side (rows and columns 0, 1, 30 and 31) and fully
  // opaque; inside, the pane is mostly see-through at alpha 0.18.
  const bool frame = x < 2 || y < 2 || x > 29 || y > 29;
  if (frame) return rgba(0.75f, 0.85f, 0.9f, 1.0f);
  // Two diagonal glint lines where x + y is 12 or 14, kept off the corner by x, y > 3: (6, 6) and
  // (5, 9) are lit, (2, 10) is not.
  const bool glint = (x + y == 12 || x + y == 14) && x > 3 && y > 3;
  return glint ? rgba(1, 1, 1, 0.7f) : rgba(0.8f, 0.9f, 1.0f, 0.18f);
}

Color wicker(int x, int y) {
  // Strands woven over and under in 8-pixel squares.
  const bool across = ((x / 8) + (y / 8)) % 2 == 0;
  const int along = across ? y % 8 : x % 8;
  // The first and last pixel of each 8-pixel strand are darkened to 0.55, which draws the dark
  // seams between strands.
  const float edge = (along == 0 || along == 7) ? 0.55f : 1.0f;
  const float n = 0.8f + 0.25f * hash(x, y, 18);
  return scale(rgba(0.78f, 0.62f, 0.36f), edge * n);
}

Color orange(int x, int y) {
  // A one-pixel darker border on rows and columns 0 and 31 frames the flat orange.
  const bool border = x == 0 || y == 0 || x == 31 || y == 31;
  return border ? rgba(0.6f, 0.3f, 0.0f) : rgba(1.0f, 0.55f, 0.1f);
}

Canvas torch() {
  Canvas c(size, size);
  // Later fills lie over earlier ones, so the stick is drawn first, then the outer flame over its
  // top, then the small bright core over the flame.
  c.fill(roundedRect(13, 12, 19, 32, 1), rgba(0.45f, 0.3f, 0.15f));
  c.fill(circle(16, 9, 5.5f), rgba(1.0f, 0.55f, 0.1f));
  c.fill(circle(16, 10, 3), rgba(1.0f, 0.92f, 0.4f));
  c.bleed();
  return c;
}

Canvas rail() {
  Canvas c(size, size);
  // Sleepers at y = 2, 10, 18 and 26, each 4 pixels tall, are drawn before the two rails so the
  // rails cross over them.
  for (int t = 2; t < 32; t += 8)
    c.fill(roundedRect(3, float(t), 29, float(t) + 4, 0.5f), rgba(0.45f, 0.3f, 0.17f));
  c.fill(roundedRect(7, 0, 10, 32, 0), rgba(0.6f, 0.6f, 0.65f));
  c.fill(roundedRect(22, 0, 25, 32, 0), rgba(0.6f, 0.6f, 0.65f));
  c.bleed();
  return c;
}

// A framed panel with an emblem, the look of every mechanism and gadget face.
Canvas panel(Color body, const std::function<void(Canvas&)>& emblem) {
  // The body colour varies from 0.85 to 1.05 per pixel by hash grain, then a 1-pixel frame in half
  // the body's brightness is added, and emblem draws last so it lies on top of both.
  Canvas c = tile([&](int x, int y) { return scale(body, 0.85f + 0.2f * hash(x, y, 19)); });
  c.fill(outline(roundedRect(1, 1, 31, 31, 2), 1.0f), scale(body, 0.5f));
  emblem(c);
  return c;
}

// An item icon on a transparent ground.
Canvas icon(const std::function<void(Canvas&)>& draw) {
  Canvas c(size, size);
  // bleed runs only after draw has finished, so it works on the complete icon.
  draw(c);
  c.bleed();
  return c;
}

// The gates' faces: an arithmetic sign, or the circuit symbol of a logic gate with its input and
// output leads, large and plain so that it reads on a 32-pixel face.
constexpr float pi = 3.14159265f;

void arithmeticSign(Canvas& c, char sign, const Color& ink) {
  // Strokes are 2.6 pixels wide; a sign not in the switch draws nothing and leaves the bare panel.
  const float w = 2.6f;
  switch (sign) {
    case '+':
      c.fill(segment(16, 7, 16, 25, w), ink);
      c.fill(segment(7, 16, 25, 16, w), ink);
      break;
    case '-':
      c.fill(segment(7, 16, 25, 16, w), ink);
      break;
    case 'x':
      c.fill(segment(9, 9, 23, 23, w), ink);
      c.fill(segment(23, 9, 9, 23, w), ink);
      break;
    case '/':
      c.fill(segment(7, 16, 25, 16, w), ink);
      c.fill(circle(16, 8.5f, 2.8f), ink);
      c.fill(circle(16, 23.5f, 2.8f), ink);
      break;
    case '%':
      c.fill(outline(circle(10, 10, 3.2f), 1.4f), ink);
      c.fill(outline(circle(22, 22, 3.2f), 1.4f), ink);
      c.fill(segment(24, 7, 8, 25, 1.8f), ink);
      break;
  }
}

// The curved shield of the OR symbol with its back at x0: a concave back and two sides that
// meet in a point 21 pixels ahead.
Shape orShield(float x0) {
  // Walks the outline in order as one polygon: the upper side from (x0, 7) curving to the tip (x0
  // + 21, 16), the lower side from the tip back to (x0, 25), then the back bowing forward by up to
  // 4 pixels from bottom to top. The back skips i = 0 and i = steps because the sides already
  // supply those end points.
  std::vector<float> xy;
  const int steps = 16;
  for (int i = 0; i <= steps; ++i) {
    const float t = float(i) / steps;
    xy.push_back(x0 + 21 * t), xy.push_back(7 + 9 * t * t);
  }
  for (int i = steps; i >= 0; --i) {
    const float t = float(i) / steps;
    xy.push_back(x0 + 21 * t), xy.push_back(25 - 9 * t * t);
  }
  for (int i = 1; i < steps; ++i) {
    const float t = float(i) / steps;
    xy.push_back(x0 + 4 * std::sin(pi * t)), xy.push_back(25 - 18 * t);
  }
  return polygon(xy);
}

void logicSymbol(Canvas& c, const std::string& gate, const Color& ink) {
  const float lead = 1.3f;
  // NOT gets one input lead and returns early; every other name gets two input leads at y 11 and
  // 21, and any name but AND is drawn with the OR shield.
  if (gate == "NOT") {
    c.fill(segment(2, 16, 8, 16, lead), ink);
    c.fill(polygon({8, 7, 8, 25, 22, 16}), ink);
    // The inversion bubble sits just past the triangle's tip at x 22, and the output lead starts
    // beyond it, near 25 + 2.3.
    c.fill(outline(circle(25, 16, 2.3f), 1.1f), ink);
    c.fill(segment(27.5f, 16, 31, 16, lead), ink);
    return;
  }
  c.fill(segment(2, 11, 10, 11, lead), ink);
  c.fill(segment(2, 21, 10, 21, lead), ink);
  if (gate == "AND") {
    // A rectangle from x 7 to 16 united with a radius-9 circle at (16, 16) forms the D shape,
    // whose front reaches x 25 where the output lead starts.
    c.fill(unite(roundedRect(7, 7, 16, 25, 0), circle(16, 16, 9)), ink);
    c.fill(segment(25, 16, 31, 16, lead), ink);
  } else {
    // XOR's shield moves 3 pixels forward (back at 8 rather than 5) to leave room for its extra
    // curve; the output lead always starts at the tip, back + 21.
    const float back = gate == "XOR" ? 8.0f : 5.0f;
    c.fill(orShield(back), ink);
    c.fill(segment(back + 21, 16, 31, 16, lead), ink);
    if (gate == "XOR")
      for (int i = 0; i < 16; ++i) {
        const float t0 = float(i) / 16, t1 = float(i + 1) / 16;
        c.fill(
            segment(3 + 4 * std::sin(pi * t0), 25 - 18 * t0, 3 + 4 * std::sin(pi * t1), 25 - 18 * t1, 1.0f),
            ink);
      }
  }
}

// Writes folder/name; the answer is writePng's success.
bool save(const std::string& folder, const std::string& name, const Canvas& c) {
  return writePng(folder + "/" + name, c.width(), c.height(), c.rgba8());
}

}  // namespace

int main(int argc, char** argv) {
  // Exits with 2 on bad usage, 1 when any picture could not be saved, 0 otherwise.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const Color metal = rgba(0.55f, 0.57f, 0.6f), dark = rgba(0.15f, 0.15f, 0.18f);
  const Color lit = rgba(1.0f, 0.8f, 0.3f), unlit = rgba(0.35f, 0.3f, 0.25f);
  // Each item pairs a file name with a function that draws its picture only when the item is
  // saved.
  struct Item {
    std::string file;
    std::function<Canvas()> draw;
  } items[] = {
      // Twice the side of the others: the atlas orders its members largest first, and the blank
      // picture must stay its first member, the one it answers for textures it does not hold.
      {"blank.png",
       [] {
         Canvas c(2 * size, 2 * size);
         c.fill(roundedRect(0, 0, 2 * size, 2 * size, 0), rgba(1, 1, 1));
         return c;
       }},
      {"stone.png", [] { return tile(stone); }},
      {"orange.png", [] { return tile(orange); }},
      {"grass.png", [] { return tile(grass); }},
      {"sideGrass.png", [] { return tile(sideGrass); }},
      {"dirt.png", [] { return tile(dirt); }},
      {"wood.png", [] { return tile(bark); }},
      {"woodTop.png", [] { return tile(woodTop); }},
      {"leaf.png", [] { return tile(leaf); }},
      {"glass.png", [] { return tile(glass); }},
      {"wicker.png", [] { return tile(wicker); }},
      {"torch.png", torch},
      {"rail.png", rail},
      {"door.png",
       [&] { return panel(rgba(0.55f, 0.38f, 0.2f), [&](Canvas& c) { c.fill(circle(24, 17, 2), metal); }); }},
      {"lever_on.png",
       [&] { return panel(grey(0.45f), [&](Canvas& c) { c.fill(segment(16, 22, 23, 8, 2), lit); }); }},
      {"lever_off.png",
       [&] { return panel(grey(0.45f), [&](Canvas& c) { c.fill(segment(16, 22, 9, 8, 2), unlit); }); }},
      {"ConstantBackground.png", [&] { return panel(grey(0.3f), [](Canvas&) {}); }},
      {"movingPlatform.png",
       [&] {
         // Two dark triangles, one pointing toward the top edge and one toward the bottom.
         return panel(metal, [&](Canvas& c) {
           c.fill(polygon({16, 5, 22, 12, 10, 12}), dark);
           c.fill(polygon({16, 27, 22, 20, 10, 20}), dark);
         });
       }},
      {"variableTorch_on.png",
       [&] { return panel(grey(0.35f), [&](Canvas& c) { c.fill(circle(16, 16, 8), lit); }); }},
      {"variableTorch_off.png",
       [&] { return panel(grey(0.35f), [&](Canvas& c) { c.fill(circle(16, 16, 8), unlit); }); }},
      {"timer.png",
       [&] {
         // A clock face: a ring of radius 10 and two hands from the centre, one straight up to y
         // 8, one toward (21, 19).
         return panel(grey(0.6f), [&](Canvas& c) {
           c.fill(outline(circle(16, 16, 10), 1.2f), dark);
           c.fill(segment(16, 16, 16, 8, 1), dark);
           c.fill(segment(16, 16, 21, 19, 1), dark);
         });
       }},
      {"CompanionCube.png",
       [&] {
         // Two circles and a downward triangle overlap into one heart.
         return panel(grey(0.75f), [](Canvas& c) {
           c.fill(circle(12, 13, 3.5f), rgba(0.95f, 0.45f, 0.7f));
           c.fill(circle(20, 13, 3.5f), rgba(0.95f, 0.45f, 0.7f));
           c.fill(polygon({8.5f, 14, 23.5f, 14, 16, 24}), rgba(0.95f, 0.45f, 0.7f));
         });
       }},
      {"WeightedStorageCube.png",
       [&] { return panel(grey(0.75f), [&](Canvas& c) { c.fill(outline(circle(16, 16, 7), 2), dark); }); }},
      {"HomeBeacon.png",
       [&] {
         return panel(rgba(0.25f, 0.35f, 0.6f), [](Canvas& c) {
           c.fill(polygon({16, 6, 26, 15, 23, 15, 23, 26, 9, 26, 9, 15, 6, 15}), rgba(0.95f, 0.9f, 0.6f));
         });
       }},
      {"balloon.png",
       [&] {
         return panel(rgba(0.8f, 0.2f, 0.2f),
                      [](Canvas& c) { c.fill(circle(16, 14, 8), rgba(0.95f, 0.4f, 0.4f)); });
       }},
      {"lodestone.png",
       [&] {
         return panel(grey(0.25f), [](Canvas& c) {
           c.fill(outline(circle(16, 18, 7), 2.5f), rgba(0.8f, 0.15f, 0.15f));
           // The dark rectangle is drawn after the red ring and hides its top half, leaving a
           // horseshoe.
           c.fill(roundedRect(6, 6, 26, 17, 0), rgba(0.18f, 0.18f, 0.2f, 1));
         });
       }},
      {"propeller.png",
       [&] {
         return icon([&](Canvas& c) {
           c.fill(segment(4, 16, 28, 16, 3), metal);
           c.fill(segment(16, 4, 16, 28, 3), metal);
           c.fill(circle(16, 16, 3.5f), dark);
         });
       }},
      {"grappleCannonSide.png",
       [&] { return panel(metal, [&](Canvas& c) { c.fill(roundedRect(6, 12, 26, 20, 2), dark); }); }},
      {"grappleCannonTop.png",
       [&] { return panel(metal, [&](Canvas& c) { c.fill(circle(16, 16, 7), dark); }); }},
      {"seat.png",
       [&] {
         return panel(rgba(0.45f, 0.3f, 0.2f),
                      [](Canvas& c) { c.fill(roundedRect(6, 6, 26, 26, 4), rgba(0.7f, 0.15f, 0.15f)); });
       }},
      {"wire.png",
       [&] {
         return icon([&](Canvas& c) {
           const Color copper = rgba(0.85f, 0.5f, 0.2f);
           // ys alternates top and bottom, so the five segments zigzag from x 4 to 29; segment i
           // runs from ys[i] to ys[i + 1], which is why six values are needed.
           const float ys[6] = {6, 26, 6, 26, 6, 26};
           for (int i = 0; i < 5; ++i)
             c.fill(segment(4 + 5.0f * i, ys[i], 9 + 5.0f * i, ys[i + 1], 1.5f), copper);
           // Dark end caps over the zigzag's first point (4, 6) and last point (29, 26).
           c.fill(roundedRect(1, 3, 6, 9, 1), dark);
           c.fill(roundedRect(26, 23, 31, 29, 1), dark);
         });
       }},
      {"pick.png",
       [] {
         return icon([](Canvas& c) {
           c.fill(segment(8, 27, 22, 10, 1.8f), rgba(0.5f, 0.35f, 0.2f));
           c.fill(polygon({9, 8, 16, 4, 28, 10, 27, 14, 17, 9}), rgba(0.65f, 0.67f, 0.7f));
         });
       }},
      {"grapplingHook.png",
       [] {
         return icon([](Canvas& c) {
           const Color steel = rgba(0.6f, 0.6f, 0.65f);
           c.fill(outline(circle(16, 6, 3), 1.3f), steel);
           c.fill(segment(16, 9, 16, 26, 1.8f), steel);
           c.fill(segment(16, 26, 7, 18, 1.8f), steel);
           c.fill(segment(16, 26, 25, 18, 1.8f), steel);
           c.fill(segment(7, 18, 8, 14, 1.5f), steel);
           c.fill(segment(25, 18, 24, 14, 1.5f), steel);
         });
       }},
      {"gravityGun.png",
       [] {
         return icon([](Canvas& c) {
           c.fill(roundedRect(4, 12, 24, 22, 3), rgba(0.85f, 0.5f, 0.1f));
           c.fill(polygon({24, 10, 30, 6, 30, 28, 24, 24}), rgba(0.3f, 0.3f, 0.32f));
           c.fill(circle(27, 17, 2.5f), rgba(0.4f, 0.8f, 1.0f));
         });
       }},
  };
  // Arithmetic gates sit on a blue body, logic gates on a green one, both with the same light
  // chalk ink.
  const Color arithmeticBody = rgba(0.2f, 0.33f, 0.55f), logicBody = rgba(0.18f, 0.42f, 0.24f);
  const Color chalk = rgba(0.96f, 0.95f, 0.85f);
  const struct {
    const char* file;
    char sign;
  } arithmetic[] = {{"Addition_Gate.png", '+'},
                    {"Multiplication_Gate.png", 'x'},
                    {"Subtraction_Gate.png", '-'},
                    {"Division_Gate.png", '/'},
                    {"Modulus_Gate.png", '%'}};
  // Each name both chooses the symbol in logicSymbol and builds the file name, so "XOR" gives
  // XOR_Gate.png.
  const char* logic[] = {"AND", "OR", "NOT", "XOR"};
  bool ok = true;
  // save comes before && ok so that it still runs after an earlier failure: every file is tried,
  // and any single failure leaves ok false.
  for (const auto& gate : arithmetic)
    ok = save(out, gate.file,
              panel(arithmeticBody, [&](Canvas& c) { arithmeticSign(c, gate.sign, chalk); })) &&
         ok;
  for (const char* gate : logic)
    ok = save(out, std::string(gate) + "_Gate.png",
              panel(logicBody, [&](Canvas& c) { logicSymbol(c, gate, chalk); })) &&
         ok;
  // The items are saved after the gates, in table order.
  for (const Item& item : items) ok = save(out, item.file, item.draw()) && ok;
  return ok ? 0 : 1;
}

// Where the ten displays of one hotbar row go along an edge of the game view: the selected one
// enlarged, the row centred on the edge. Kept apart from the widgets so the arithmetic stands alone.
#pragma once

#include <cstdint>

namespace Quillmere {

struct HotbarLayout {
  static constexpr int slots = 10;
  // Offset of each display along the edge, and its width and height.
  float offset[slots];
  float size[slots];

  // For an edge of the given length with display `selected` enlarged.
  static HotbarLayout along(float edgeLength, int64_t selected) {
    HotbarLayout layout{};
    float x = (edgeLength - 27.0f - 4.0f - 2.7f) * 0.5f;
    for (int i = 0; i < slots; ++i) {
      const float s = i == selected ? 4.0f : 3.0f;
      layout.offset[i] = x;
      layout.size[i] = s;
      x += s + 0.3f;
    }
    return layout;
  }
};

}  // namespace Quillmere

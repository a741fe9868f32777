// The brightness a vertex gets from a light level: chunk meshes shade their faces with it and
// mechanisms their own meshes, so a torch-lit wall and a torch-lit lever look alike.
#pragma once

namespace Quillmere {

constexpr int lightBrightnessLevels = 31;
// Levels 0 to 15 follow a steep curve so that caves fall off quickly; levels above 15 (strong
// source light) brighten a little further, up to 1.75 at level 30.
extern const float lightBrightness[lightBrightnessLevels];

// The table entry for any level: negative levels give the darkest entry, levels past the end the
// brightest, so a stray value never reads outside the table.
inline float brightnessOfLevel(int level) {
  return lightBrightness[level < 0 ? 0
                                   : (level >= lightBrightnessLevels ? lightBrightnessLevels - 1 : level)];
}

}  // namespace Quillmere

#include "render/LightBrightness.h"

#include "physics/LightShading.h"

namespace Quillmere {

const float lightBrightness[lightBrightnessLevels] = {
    0.028f,  0.044f, 0.055f, 0.068f, 0.08f, 0.107f, 0.134f, 0.167f, 0.209f, 0.262f, 0.32768f,
    0.4096f, 0.512f, 0.68f,  0.85f,  1.0f,  1.05f,  1.1f,   1.15f,  1.2f,   1.25f,  1.3f,
    1.35f,   1.4f,   1.45f,  1.5f,   1.55f, 1.6f,   1.65f,  1.7f,   1.75f};

namespace {

// Whenever the table is part of the program, the constructions and mechanisms shade their own
// meshes with it too, from before the first frame: a torch-lit wall and a torch-lit lever look
// alike even in a program without a game widget.
class TableShading : public LightShading {
 public:
  TableShading() { link.install(this); }
  ~TableShading() override { link.remove(this); }
  float brightness(int level) const override { return brightnessOfLevel(level); }
};
TableShading tableShading;

}  // namespace

}  // namespace Quillmere

#include "physics/LightShading.h"

namespace Quillmere {

namespace {

float fullBrightness(int) { return 1.0f; }

}  // namespace

float (*LightShading::brightness)(int) = &fullBrightness;

}  // namespace Quillmere

/*
 * Looks the curve up through the link slot on every call, so a later install applies at once.
 */
#include "physics/LightShading.h"

namespace Quillmere {

LinkSlot<const LightShading> LightShading::link("shade meshes by their light");

float LightShading::shade(int level) {
  const LightShading* curve = link.use();
  return curve ? curve->brightness(level) : 1.0f;
}

}  // namespace Quillmere

/*
 * Implements the variable torch. Its light level is 14 times brightness, capped at 20. Each update
 * compares the wired value with brightness and changes the world's light only in a loaded chunk. A
 * torch on a construction also moves its light into its new cell. litCell remembers the cell last
 * lit, so a move can take the light out of the right place.
 */
#include "mechanisms/VariableTorch.h"

#include <algorithm>
#include <cmath>

#include "mechanisms/MechanismLinks.h"
#include "world/World.h"

namespace Quillmere {

VariableTorch::VariableTorch(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(VariableTorchType, bx, by, bz, placedFace) {
  flags |= NotSolid;
  setSize(0.12f, 0.12f, 0.6f);
}

VariableTorch::VariableTorch() : Mechanism(VariableTorchType) { size = Vertex<3, float>(0.12f, 0.12f, 0.6f); }

VariableTorch::~VariableTorch() {
  if (id == 0) return;
  // The level is taken before brightness is zeroed, so the light removed is the level that was
  // placed.
  const int level = lightLevelOf(brightness);
  brightness = 0;
  const Coord3 cell = getBlockPosition();
  MechanismLinks::removeLightSource(cell.x, cell.y, cell.z, level);
}

std::string VariableTorch::getName() { return "Variable Torch"; }
std::string VariableTorch::getTooltip() { return "Variable Torch\nInput: Light intensity"; }
std::string VariableTorch::getDescription() {
  return "Variable Torch: a torch that outputs light in all directions as a normal torch with its brightness "
         "determined by its input. An input of 0 provides no light, 1 provides light equivalent to a normal "
         "torch "
         "(14), higher values increase the brightness linearly to a maximum luminance of 20. Variable "
         "torches "
         "provide one output which is simply an echo of its one input.";
}
std::string VariableTorch::getInputName(uint64_t) { return "Brightness"; }
std::string VariableTorch::getOutputName(uint64_t) { return "Brightness"; }
int VariableTorch::getNumInputs() { return 1; }
int VariableTorch::getNumOutputs() { return 1; }
std::pair<float, float> VariableTorch::getInputRange() { return {0.0f, 0.1f}; }
std::pair<float, float> VariableTorch::getOutputRange() { return {0.0f, 0.1f}; }

MechanismValue VariableTorch::getOutput(int64_t index) {
  return MechanismValue(index == 0 ? brightness : 0.0f);
}

// For example brightness 0.5 gives 7, 1 gives 14, and 1.5 gives 21, which is capped to 20; a
// negative value or NaN gives 0.
uint16_t VariableTorch::lightLevelOf(float b) {
  // Written so that a value that is not a number gives no light.
  const float scaled = 14.0f * (b > 0 ? b : 0.0f);
  if (!(scaled < 20.0f)) return scaled >= 20.0f ? 20 : 0;
  return uint16_t(scaled);
}

uint16_t VariableTorch::getLightLevel() { return lightLevelOf(brightness); }

void VariableTorch::update() {
  const Coord3 cell = getBlockPosition();
  const float v = to_f(getInput(0));
  const int old = lightLevelOf(brightness);
  // A loaded chunk without source light holds none: the change is taken there too.
  const bool loaded = currentWorld && currentWorld->hasChunkAt(cell.x, cell.y, cell.z);
  const int8_t* second = loaded ? currentWorld->getSourceLight(cell.x, cell.y, cell.z) : nullptr;
  // Counts as moved only for a torch on a construction that lit something and now sits in another
  // cell.
  const bool moved = constructionId != 0 && cell != litCell && old != 0;
  if (moved) MechanismLinks::removeLightSource(litCell.x, litCell.y, litCell.z, old);
  bool placed = false;
  // Changes smaller than 0.001 are ignored, as is any change while the chunk is not loaded.
  if (std::fabs(brightness - v) > 0.001f && loaded) {
    const int b = second ? *second : 0;
    brightness = 0;
    // The old light is removed only when the cell's source light equals this torch's old level, so
    // a brighter source in the same cell is left alone.
    if (b == old && !moved) MechanismLinks::removeLightSource(cell.x, cell.y, cell.z, old);
    brightness = v;
    const int8_t* light = currentWorld->getLight(cell.x, cell.y, cell.z);
    const int cellLight = light ? *light : 0;
    // New light is added only when it beats the light already in the cell.
    if (lightLevelOf(brightness) > cellLight) {
      MechanismLinks::addMechanismLight(id);
      placed = true;
    }
  }
  // A moved torch whose brightness did not change still relights its new cell.
  if (moved && !placed) MechanismLinks::addMechanismLight(id);
  litCell = cell;
}

MeshRange VariableTorch::draw(LLVertexArray& array) {
  // The preview, with id 0, is always drawn lit.
  const bool lit = getLightLevel() != 0 || id == 0;
  return drawTexturedBox(array, lit ? "variableTorch_on" : "variableTorch_off", true);
}

// The record is the brightness as one float.
uint64_t VariableTorch::getExtraDataSize() { return 4; }
void VariableTorch::serializeExtraData(Orvel::stream& stream) { Orvel::writeF32(stream, brightness); }
void VariableTorch::unserializeExtraData(Orvel::stream& stream) { brightness = Orvel::readF32(stream); }

}  // namespace Quillmere

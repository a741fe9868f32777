/*
 * A door panel whose pose is always rebuilt from its anchor. Each update picks the orientation
 * from solid blocks beside its cell, takes the open state from its input when wired, and lets
 * applyPose move and turn it. setPosition, translate and adjustReferencePoint move the anchor with
 * the position, so a later pose does not jump back.
 */
#include "mechanisms/Door.h"

#include <cmath>

#include "world/BlockTypes.h"
#include "world/World.h"

namespace Quillmere {

namespace {

// False with no world, no loaded block, or an id that names no block type.
bool isWall(int64_t x, int64_t y, int64_t z) {
  if (!currentWorld) return false;
  const uint8_t* block = currentWorld->getBlock(x, y, z);
  return block && isBlockId(*block) && blockTypes[*block].isSolid();
}

}  // namespace

Door::Door(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(DoorType, bx, by, bz, placedFace) {
  setSize(1.0f, 0.1f, 2.0f);
  // The placed face has already offset the position through the base constructor and setSize. From
  // here on, face holds the orientation, starting as 0.
  face = 0;
  anchor = position;
}

Door::Door() : Mechanism(DoorType) { size = Vertex<3, float>(1.0f, 0.1f, 2.0f); }

std::string Door::getName() { return "Door"; }
std::string Door::getTooltip() { return "Door\nInput: Open/Close"; }
std::string Door::getDescription() {
  return "Door: a mechanism that can be either open or closed to allow or prevent movement when not wired, "
         "interacting with it (with 'e' or right click) will alternate it between open and closed. When "
         "wired it "
         "will be open or closed depending on its one input. If its input is greater than 0 it will be open, "
         "otherwise it will be closed";
}
int Door::getNumInputs() { return 1; }
int Door::getNumOutputs() { return 0; }
std::pair<float, float> Door::getInputRange() { return {0.0f, 0.1f}; }

void Door::update() {
  const Coord3 cell = getBlockPosition();
  // Walls at the x sides win over walls at the y sides; with neither, the last orientation stays.
  if (isWall(cell.x - 1, cell.y, cell.z) || isWall(cell.x + 1, cell.y, cell.z))
    face = 0;
  else if (isWall(cell.x, cell.y + 1, cell.z) || isWall(cell.x, cell.y - 1, cell.z))
    face = 1;
  if (inputs[0] != 0) open = to_f(getInput(0)) > 0;
  applyPose();
}

void Door::activate() {
  open = !open;
  applyPose();
}

void Door::applyPose() {
  const bool spansY = face == 1;
  Vertex<3, float> target = anchor;
  float targetZ = spansY ? 90.0f : 0.0f;
  if (open) {
    // Example: face 0 opening moves the panel by -0.39 in x and 0.39 in y from the anchor, and
    // turns it from 0 to 90 degrees.
    target[0] += spansY ? 0.39f : -0.39f;
    target[1] += spansY ? -0.39f : 0.39f;
    targetZ = spansY ? 0.0f : 90.0f;
  }
  // update calls this every frame, so an unchanged pose must not rebuild the body.
  if (position == target && angleX == 0 && angleZ == targetZ) return;
  position = target;
  angleX = 0;
  angleZ = targetZ;
  updatePhysics();
}

MeshRange Door::draw(LLVertexArray& array) { return drawTexturedBox(array, "door", true); }

void Door::adjustReferencePoint(const Vertex<3, float>& shift) {
  if (constructionId != 0) return;
  for (int a = 0; a < 3; ++a) {
    position[a] -= shift[a];
    anchor[a] -= shift[a];
  }
}

void Door::setPosition(const Vertex<3, float>& p) {
  position = p;
  anchor = p;
}

void Door::translate(const Vertex<3, float>& d) {
  for (int a = 0; a < 3; ++a) {
    position[a] += d[a];
    anchor[a] += d[a];
  }
}

Vertex<3, float> Door::getAnchorPosition() { return anchor; }

// One byte for the open flag and three floats for the anchor.
uint64_t Door::getExtraDataSize() { return 13; }

void Door::serializeExtraData(Orvel::stream& stream) {
  const uint8_t byte = open ? 1 : 0;
  stream.write(&byte, 1);
  for (int a = 0; a < 3; ++a) Orvel::writeF32(stream, anchor[a]);
}

void Door::unserializeExtraData(Orvel::stream& stream) {
  uint8_t byte = 0;
  stream.read(&byte, 1);
  open = byte != 0;
  for (int a = 0; a < 3; ++a) anchor[a] = Orvel::readF32(stream);
  // A non-finite or far-off anchor fails the stream, which readRecord then reports as a damaged
  // record.
  for (int a = 0; a < 3; ++a)
    if (!std::isfinite(anchor[a]) || std::fabs(anchor[a]) > 1e8f) stream.markFailed();
}

}  // namespace Quillmere

/*
 * A loose physics cube that keeps its own pose in transform. A global flag lets only one cube at a
 * time be the companion. Placing a cube takes the flag if it is free, destroying the companion
 * frees it, and loading reads the pose and the flag from the record.
 */
#include "mechanisms/CompanionCube.h"

#include "geometry/BoxMeshBuilders.h"
#include "mechanisms/MechanismLinks.h"
#include "mechanisms/PoseRecord.h"

namespace Quillmere {

bool companionCubeAvailable = true;

CompanionCube::CompanionCube(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(CompanionCubeType, bx, by, bz, placedFace) {
  mass = 100.0f;
  flags |= FreeBody;
  setSize(0.99f, 0.99f, 0.99f);
  transform.setIdentity();
  transform.setOrigin(btVector3(position[0], position[1], position[2]));
  isCompanion = companionCubeAvailable;
  companionCubeAvailable = false;
}

CompanionCube::CompanionCube() : Mechanism(CompanionCubeType) {
  mass = 100.0f;
  flags |= FreeBody;
  size = Vertex<3, float>(0.99f, 0.99f, 0.99f);
  transform.setIdentity();
  // A default-made cube does not take the flag; unserializeExtraData sets isCompanion from the
  // record.
  isCompanion = companionCubeAvailable;
}

CompanionCube::~CompanionCube() {
  if (isCompanion) companionCubeAvailable = true;
}

void CompanionCube::setTransform(const btTransform& t) {
  transform = t;
  Mechanism::setTransform(t);
}

void CompanionCube::adjustReferencePoint(const Vertex<3, float>& shift) {
  Mechanism::adjustReferencePoint(shift);
  // The origin moves opposite to the shift, so the pose stays in step with the moved reference
  // point.
  transform.setOrigin(transform.getOrigin() - btVector3(shift[0], shift[1], shift[2]));
}

void CompanionCube::update() {}

MeshRange CompanionCube::draw(LLVertexArray& array) {
  const float l = getLightFactor();
  return addBox(array, transform, Vertex<3, float>(1.0f, 1.0f, 1.0f), Vertex<4, float>(l, l, l, 1.0f),
                MechanismLinks::textureRect(isCompanion ? "CompanionCube" : "WeightedStorageCube"), false);
}

// Must equal what serializeExtraData writes: the pose record followed by one flag byte.
uint64_t CompanionCube::getExtraDataSize() { return 29; }

void CompanionCube::serializeExtraData(Orvel::stream& stream) {
  PoseRecord::write(stream, transform);
  const uint8_t byte = isCompanion ? 1 : 0;
  stream.write(&byte, 1);
}

void CompanionCube::unserializeExtraData(Orvel::stream& stream) {
  PoseRecord::read(stream, transform);
  uint8_t byte = 0;
  stream.read(&byte, 1);
  // A loaded companion cube takes the flag; loading a plain one leaves it as it is.
  if (byte != 0) {
    isCompanion = true;
    companionCubeAvailable = false;
  } else {
    isCompanion = false;
  }
}

}  // namespace Quillmere

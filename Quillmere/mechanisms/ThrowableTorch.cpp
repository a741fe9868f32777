/*
 * Implements the thrown torch. The physics system passes each new pose to setTransform, which
 * moves the torch's light whenever the pose crosses into another cell. The destructor takes the
 * light out of the last lit cell. litCell and hasLitCell record where the light actually is, which
 * may differ from the torch's current position.
 */
#include "mechanisms/ThrowableTorch.h"

#include "geometry/BoxMeshBuilders.h"
#include "mechanisms/MechanismLinks.h"
#include "mechanisms/PoseRecord.h"
#include "world/BlockTypes.h"

namespace Quillmere {

namespace {

// The cell a physics-frame point lies in, found by truncation toward zero.
Coord3 cellOf(const Vertex<3, float>& origin, float x, float y, float z) {
  // The physics origin shifts the point into world cells; for example origin 100 and x 2.7 give
  // cell 102.
  return Coord3{int64_t(origin[0] + x), int64_t(origin[1] + y), int64_t(origin[2] + z)};
}

}  // namespace

ThrowableTorch::ThrowableTorch(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(ThrowableTorchType, bx, by, bz, placedFace) {
  // Makes the first setTransform move the light even when the cell has not changed.
  lightPending = true;
  flags |= FreeBody;
  setSize(0.4f, 0.4f, 0.6f);
  transform.setIdentity();
  transform.setOrigin(btVector3(position[0], position[1], position[2]));
  lightOwnCell();
}

ThrowableTorch::ThrowableTorch() : Mechanism(ThrowableTorchType) {
  flags |= FreeBody;
  size = Vertex<3, float>(0.4f, 0.4f, 0.6f);
  transform.setIdentity();
}

void ThrowableTorch::lightOwnCell() {
  MechanismLinks::addMechanismLight(id);
  litCell = getBlockPosition();
  hasLitCell = true;
}

ThrowableTorch::~ThrowableTorch() {
  // A torch with no id never put any light into the world.
  if (id == 0) return;
  const Coord3 cell = hasLitCell ? litCell : getBlockPosition();
  // Away from its cell for the moment, so that the relighting no longer counts it as a source.
  const Vertex<3, float> kept = position;
  position = Vertex<3, float>();
  MechanismLinks::removeLightSource(cell.x, cell.y, cell.z, 15);
  position = kept;
}

void ThrowableTorch::setTransform(const btTransform& t) {
  const Vertex<3, float> o = MechanismLinks::physicsOrigin();
  const btVector3& next = t.getOrigin();
  const Coord3 oldCell = cellOf(o, position[0], position[1], position[2]);
  const Coord3 newCell = cellOf(o, float(next.x()), float(next.y()), float(next.z()));
  // For example a torch moving from x 102.9 to 103.1 crosses a cell border and moves its light,
  // while one moving from 102.1 to 102.9 does not.
  if (newCell != oldCell || lightPending) {
    // The light leaves the cell it was put into, even when the torch was moved by hand since.
    const Coord3 from = hasLitCell ? litCell : oldCell;
    const Vertex<3, float> kept = position;
    // position holds the new place only while the light is moved, and is restored before
    // Mechanism::setTransform runs.
    position = Vertex<3, float>(next.x(), next.y(), next.z());
    MechanismLinks::removeLightSource(from.x, from.y, from.z, getLightLevel());
    lightOwnCell();
    lightPending = false;
    position = kept;
  }
  transform = t;
  Mechanism::setTransform(t);
}

// transform keeps its own physics-frame origin, so it has to shift with the reference point just
// as position does.
void ThrowableTorch::adjustReferencePoint(const Vertex<3, float>& shift) {
  Mechanism::adjustReferencePoint(shift);
  transform.setOrigin(transform.getOrigin() - btVector3(shift[0], shift[1], shift[2]));
}

void ThrowableTorch::update() {}

MeshRange ThrowableTorch::draw(LLVertexArray& array) {
  // Uses the ordinary torch block's texture and draws with the full transform, so the model
  // tumbles; it is thinner than its 0.4 collision box.
  const CoveringType& torch = coveringTypes[BlockId::Torch];
  const TextureRect rect(torch.rect[0], torch.rect[1], torch.rect[2], torch.rect[3]);
  return addBox(array, transform, Vertex<3, float>(0.2f, 0.2f, 0.6f),
                Vertex<4, float>(1.0f, 1.0f, 1.0f, 1.0f), rect, true);
}

uint16_t ThrowableTorch::getLightLevel() { return 15; }
// The saved data is only the pose, 28 bytes.
uint64_t ThrowableTorch::getExtraDataSize() { return PoseRecord::bytes; }
void ThrowableTorch::serializeExtraData(Orvel::stream& stream) { PoseRecord::write(stream, transform); }
// A record with an origin far out marks the stream failed and reads as origin zero.
void ThrowableTorch::unserializeExtraData(Orvel::stream& stream) { PoseRecord::read(stream, transform); }

}  // namespace Quillmere

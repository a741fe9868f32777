#include "mechanisms/HomeBeacon.h"

#include "mechanisms/MechanismLinks.h"

namespace Quillmere {

HomeBeacon* homeBeacon = nullptr;

HomeBeacon::HomeBeacon(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(HomeBeaconType, bx, by, bz, placedFace) {
  setSize(0.8f, 0.8f, 2.0f);
  if (homeBeacon) {
    HomeBeacon* old = homeBeacon;
    // Wires of the old beacon go with it, so that no id of it outlives it.
    old->disconnectAll();
    MechanismLinks::removeBody(old);
    MechanismLinks::releaseDrawing(old);
    delete old;
  }
  homeBeacon = this;
}

HomeBeacon::HomeBeacon() : Mechanism(HomeBeaconType) { size = Vertex<3, float>(0.8f, 0.8f, 2.0f); }

HomeBeacon::~HomeBeacon() {
  if (homeBeacon == this) homeBeacon = nullptr;
}

MeshRange HomeBeacon::draw(LLVertexArray& array) { return drawTexturedBox(array, "HomeBeacon", true); }

uint64_t HomeBeacon::getExtraDataSize() { return 0; }
void HomeBeacon::serializeExtraData(Orvel::stream&) {}
void HomeBeacon::unserializeExtraData(Orvel::stream&) { homeBeacon = this; }

}  // namespace Quillmere

#include "mechanisms/HomeBeacon.h"

#include <vector>

#include "mechanisms/MechanismLinks.h"
#include "world/World.h"

namespace Quillmere {

HomeBeacon* homeBeacon = nullptr;

namespace {

// Counts the beacons placed in this run, so that the newest of several waiting ones wins.
uint64_t placementCount = 0;

}  // namespace

HomeBeacon::HomeBeacon(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(HomeBeaconType, bx, by, bz, placedFace), placement(++placementCount) {
  setSize(0.8f, 0.8f, 2.0f);
  // The game may still refuse the new beacon (a construction with no room for it) and delete it
  // at once; the old home must outlive that, so it goes only when this one reaches its first frame.
  if (homeBeacon)
    replacementPending = true;
  else
    homeBeacon = this;
}

void HomeBeacon::tick(float) {
  if (!replacementPending || !currentWorld) return;
  std::vector<HomeBeacon*> others;
  for (const auto& entry : currentWorld->mechanisms) {
    if (entry.second == this || entry.second->type != HomeBeaconType) continue;
    HomeBeacon* other = static_cast<HomeBeacon*>(entry.second);
    // A newer beacon still waiting takes over at its own tick, removing this one with the rest.
    if (other->replacementPending && other->placement > placement) return;
    others.push_back(other);
  }
  replacementPending = false;
  for (HomeBeacon* old : others) {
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

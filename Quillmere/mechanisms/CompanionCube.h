// A heavy loose cube that tumbles under physics. The first cube placed while none is the special
// one becomes the companion cube and is drawn as such; the others are plain storage cubes.
#pragma once

#include <LinearMath/btTransform.h>

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class CompanionCube : public Mechanism {
 public:
  CompanionCube(int64_t bx, int64_t by, int64_t bz, int64_t face);
  CompanionCube();
  ~CompanionCube() override;

  void setTransform(const btTransform& t) override;
  void adjustReferencePoint(const Vertex<3, float>& shift) override;
  void update() override;
  MeshRange draw(LLVertexArray& array) override;
  uint64_t getExtraDataSize() override;
  void serializeExtraData(Orvel::stream& stream) override;
  void unserializeExtraData(Orvel::stream& stream) override;

  btTransform transform;
  bool isCompanion = false;
};

// True while no companion cube exists in the world.
extern bool companionCubeAvailable;

}  // namespace Quillmere

// A torch the player throws: a loose body that tumbles under physics and carries a light of
// level 15 with it, moving the light in the World whenever it rolls into another block cell.
#pragma once

#include <LinearMath/btTransform.h>

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class ThrowableTorch : public Mechanism {
 public:
  ThrowableTorch(int64_t bx, int64_t by, int64_t bz, int64_t face);
  ThrowableTorch();
  ~ThrowableTorch() override;

  void setTransform(const btTransform& t) override;
  void adjustReferencePoint(const Vertex<3, float>& shift) override;
  void update() override;
  MeshRange draw(LLVertexArray& array) override;
  uint16_t getLightLevel() override;
  uint64_t getExtraDataSize() override;
  void serializeExtraData(Orvel::stream& stream) override;
  void unserializeExtraData(Orvel::stream& stream) override;

  btTransform transform;
  bool lightPending = false;

 private:
  // Puts the light into the cell the torch is in now, and remembers that cell.
  void lightOwnCell();
  // The cell this torch last put its light into; a loaded torch has put none yet, its light came
  // with the chunk's light arrays.
  Coord3 litCell{0, 0, 0};
  bool hasLitCell = false;
};

}  // namespace Quillmere

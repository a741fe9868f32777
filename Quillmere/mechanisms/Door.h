// A door panel two blocks high. It turns itself to span the gap between the solid blocks beside
// it, and opening swings it aside by a quarter turn about its anchor, the closed panel's centre.
// The face field holds its orientation once placed: 0 spans x, 1 spans y.
#pragma once

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class Door : public Mechanism {
 public:
  Door(int64_t bx, int64_t by, int64_t bz, int64_t face);
  Door();

  std::string getName() override;
  std::string getTooltip() override;
  std::string getDescription() override;
  int getNumInputs() override;
  int getNumOutputs() override;
  std::pair<float, float> getInputRange() override;
  void update() override;
  void activate() override;
  MeshRange draw(LLVertexArray& array) override;
  // The anchor moves with the floating origin as the panel does, or the next pose would jump.
  void adjustReferencePoint(const Vertex<3, float>& shift) override;
  void setPosition(const Vertex<3, float>& p) override;
  void translate(const Vertex<3, float>& d) override;
  Vertex<3, float> getAnchorPosition() override;
  uint64_t getExtraDataSize() override;
  void serializeExtraData(Orvel::stream& stream) override;
  void unserializeExtraData(Orvel::stream& stream) override;

  bool open = false;
  Vertex<3, float> anchor;

 private:
  void applyPose();
};

}  // namespace Quillmere

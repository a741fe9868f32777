// A flat block the player rides up and down. It is a loose body held by a vertical slider joint
// to the place where its first physics step finds it; activation cycles rise, hold, sink, hold,
// and a wire into its input drives it instead.
#pragma once

#include "mechanisms/Mechanism.h"

class btSliderConstraint;

namespace Quillmere {

class MovingPlatform : public Mechanism {
 public:
  MovingPlatform(int64_t bx, int64_t by, int64_t bz, int64_t face);
  MovingPlatform();
  ~MovingPlatform() override;

  std::string getName() override;
  std::string getTooltip() override;
  std::string getDescription() override;
  void applyForces(btRigidBody* body) override;
  int getNumInputs() override;
  int getNumOutputs() override;
  std::pair<float, float> getInputRange() override;
  void update() override;
  void activate() override;
  MeshRange draw(LLVertexArray& array) override;
  uint16_t getLightLevel() override;
  uint64_t getExtraDataSize() override;
  void serializeExtraData(Orvel::stream& stream) override;
  void unserializeExtraData(Orvel::stream& stream) override;

  // The body left the physics world: the joint goes with it and is made again at the next step.
  void releaseSlider();
  void releaseBodyLinks() override { releaseSlider(); }

  float drive = 0;
  bool wasRising = false;
  btSliderConstraint* slider = nullptr;
};

}  // namespace Quillmere

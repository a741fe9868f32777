// A grappling hook fixed to a construction. Fired, it casts a ray 40 units out of its face and
// ties a rope of 10 segments from its muzzle to whatever terrain or construction the ray meets;
// activation or input 0 fires and releases it, input 1 reels the rope in or out.
#pragma once

#include "mechanisms/Mechanism.h"

namespace Quillmere {

class btSoftGrappleConstraint;

class MountedGrappleGun : public Mechanism {
 public:
  MountedGrappleGun(int64_t bx, int64_t by, int64_t bz, int64_t face);
  MountedGrappleGun();
  ~MountedGrappleGun() override;

  int getNumInputs() override;
  void update() override;
  void activate() override;
  MeshRange draw(LLVertexArray& array) override;

  void fire();
  void release();
  bool isFired() const { return rope != nullptr; }

  float reelRate = 0;
  btSoftGrappleConstraint* rope = nullptr;
  Vertex<3, float> anchor;
  float ropeLength = 0;
  int64_t targetConstructionId = 0;
};

}  // namespace Quillmere

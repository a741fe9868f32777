// The small base that lets the world renderer draw the game's ropes: a constraint that asked to
// be drawn is drawn every frame through its draw operation until it is destroyed.
#pragma once

namespace Quillmere {

class VivaridevizConstraint {
 public:
  VivaridevizConstraint() = default;
  VivaridevizConstraint(const VivaridevizConstraint&) = delete;
  VivaridevizConstraint& operator=(const VivaridevizConstraint&) = delete;
  // Leaves the renderer's draw set (nothing happens when it never joined it).
  virtual ~VivaridevizConstraint();

  virtual void draw();
  // Joins the renderer's draw set; from then on the renderer calls draw every frame.
  virtual void registerDrawing();
};

}  // namespace Quillmere

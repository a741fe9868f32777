// One bone of a skeleton: a length and three angles relative to its parent, from which its start
// point, direction and rotation in model space are derived. Model vertices bound to a bone keep
// coordinates local to it (x along the bone in units of its length) and follow it.
#pragma once

#include <vector>

#include "geometry/OrvelTransformation.h"
#include "geometry/Vertex.h"

class Bone {
 public:
  // Recomputes the derived fields of this bone and of all its descendants.
  void update();
  void setLength(float newLength);
  void setAngles(float x, float y, float z);
  void rotate(float dx, float dy, float dz);
  // Appends the child and makes this bone its parent; the skeleton still owns it.
  void addChild(Bone* child);
  // Only a root bone has a position of its own. Neither updates the descendants.
  void setPosition(float x, float y, float z);
  void translate(float dx, float dy, float dz);

  Vertex<3, float> localToWorld(const Vertex<3, float>& local) const;
  Vertex<3, float> worldToLocal(const Vertex<3, float>& point) const;
  Vertex<3, float> tip() const { return position + direction * length; }

  Vertex<3, float> position;
  Vertex<3, float> direction;
  float length = 1;
  Vertex<3, float> angles;  // degrees about x, y and z, relative to the parent's frame
  Bone* parent = nullptr;
  std::vector<Bone*> children;
  OrvelTransformation transform;  // rotation only, never a translation

 private:
  // The derived fields of this bone alone, from its parent's current ones.
  void updateSelf();
};

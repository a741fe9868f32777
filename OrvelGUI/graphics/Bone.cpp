/*
 * Poses a chain of bones: each bone's start point and rotation follow from its parent's, and every
 * setter that changes length or angles re-derives that bone and its whole subtree through update.
 * Root bones keep a position of their own, which only setPosition and translate change.
 */
#include "graphics/Bone.h"

#include "core/Printer_t.h"

void Bone::updateSelf() {
  if (parent) {
    // A child always starts at its parent's tip, so its stored position is overwritten on every
    // update.
    position = parent->tip();
    transform = parent->transform;
  } else {
    transform = OrvelTransformation();
  }
  // The rotations are composed about x, then y, then z, so reordering them changes the pose of any
  // bone turned about more than one axis.
  transform.rotate(false, angles.x(), 1, 0, 0);
  transform.rotate(false, angles.y(), 0, 1, 0);
  transform.rotate(false, angles.z(), 0, 0, 1);
  direction = transform.transformPoint(Vertex<3, float>(1, 0, 0));
}

void Bone::update() {
  // Depth first, parents before children, without recursion so that long chains cannot
  // exhaust the stack.
  std::vector<Bone*> pending{this};
  while (!pending.empty()) {
    Bone* b = pending.back();
    pending.pop_back();
    b->updateSelf();
    // Children are pushed in reverse so the first child pops first: a root with children A and B
    // pushes B then A, finishes A's whole subtree, then does B; every bone is popped only after
    // its parent was updated.
    for (auto c = b->children.rbegin(); c != b->children.rend(); ++c) pending.push_back(*c);
  }
}

void Bone::setLength(float newLength) {
  length = newLength;
  update();
}

void Bone::setAngles(float x, float y, float z) {
  angles = Vertex<3, float>(x, y, z);
  update();
}

void Bone::rotate(float dx, float dy, float dz) {
  angles += Vertex<3, float>(dx, dy, dz);
  update();
}

void Bone::addChild(Bone* child) {
  children.push_back(child);
  child->parent = this;
  child->update();
}

void Bone::setPosition(float x, float y, float z) {
  if (parent) {
    errorPrinter.newLine() << "Position for bones with parents is a derived characteristic";
    return;
  }
  position = Vertex<3, float>(x, y, z);
}

void Bone::translate(float dx, float dy, float dz) {
  if (parent) {
    errorPrinter.newLine() << "Position for bones with parents is a derived characteristic";
    return;
  }
  position += Vertex<3, float>(dx, dy, dz);
}

Vertex<3, float> Bone::localToWorld(const Vertex<3, float>& local) const {
  // Only x is scaled by the length, so local (1, 0, 0) lands on the tip and (0.5, 0, 0) on the
  // bone's midpoint.
  Vertex<3, float> scaled(local.x() * length, local.y(), local.z());
  return transform.transformPoint(scaled) + position;
}

Vertex<3, float> Bone::worldToLocal(const Vertex<3, float>& point) const {
  Vertex<3, float> local = transform.inverseTransformPoint(point - position);
  local.x() /= length;
  return local;
}

// Effective geometry, the cached matrices, the local transformation and proportional layout.
#include <cmath>
#include <cstring>

#include "gui/Compositor_t.h"
#include "gui/Widget.h"
#include "gui/WindowingSystem_t.h"

// A widget under another widget measures against that widget; one under a non-widget parent or
// none measures against the GUI area, or against 1 when there is no windowing system.
float Widget::parentWidth() {
  if (parent != nullptr && parent->isWidget()) return static_cast<Widget*>(parent)->getWidth();
  return windowingSystem != nullptr ? static_cast<float>(windowingSystem->guiWidth) : 1.0f;
}

float Widget::parentHeight() {
  if (parent != nullptr && parent->isWidget()) return static_cast<Widget*>(parent)->getHeight();
  return windowingSystem != nullptr ? static_cast<float>(windowingSystem->guiHeight) : 1.0f;
}

// Depth has no GUI-wide value, so a non-widget parent gives 1.
float Widget::parentDepth() {
  if (parent != nullptr && parent->isWidget()) return static_cast<Widget*>(parent)->getDepth();
  return 1.0f;
}

// A proportional x is a fraction of the parent's width: 0.25 in a 40-wide parent gives 10.
float Widget::getX() {
  if (!(proportionalFlags & ProportionalX)) return getStoredX();
  return getStoredX() * parentWidth();
}

float Widget::getY() {
  if (!(proportionalFlags & ProportionalY)) return getStoredY();
  return getStoredY() * parentHeight();
}

float Widget::getZ() {
  if (!(proportionalFlags & ProportionalZ)) return getStoredZ();
  // A proportional z without a parent is 1 whatever is stored.
  if (getParent() == nullptr) return 1.0f;
  return getStoredZ() * parentDepth();
}

namespace {
// A negative extent of a child is measured back from its parent's extent.
float resolveExtent(float stored, bool proportional, float base, bool hasParent) {
  const float w = proportional ? stored * base : stored;
  // Example: a stored width of -2 in a parent 10 wide gives 8, and a proportional -0.1 gives -1
  // and then 9; without a parent the negative value stays.
  if (w < 0 && hasParent) return w + base;
  return w;
}
}  // namespace

float Widget::getWidth() {
  return resolveExtent(getStoredWidth(), proportionalFlags & ProportionalWidth, parentWidth(),
                       getParent() != nullptr);
}

float Widget::getHeight() {
  return resolveExtent(getStoredHeight(), proportionalFlags & ProportionalHeight, parentHeight(),
                       getParent() != nullptr);
}

float Widget::getDepth() {
  return resolveExtent(getStoredDepth(), proportionalFlags & ProportionalDepth, parentDepth(),
                       getParent() != nullptr);
}

// Rebuilds only the matrices whose dirty flag is set; rotations apply about x, then y, then z, and
// proportional positions are resolved at the moment of rebuilding.
void Widget::updateTransforms() {
  if (subRotationDirty) {
    subRotationDirty = false;
    subRotationMatrix = OrvelTransformation();
    subRotationMatrix.rotate(false, subRotations[0], 1, 0, 0);
    subRotationMatrix.rotate(false, subRotations[1], 0, 1, 0);
    subRotationMatrix.rotate(false, subRotations[2], 0, 0, 1);
  }
  if (subPositionDirty) {
    subPositionDirty = false;
    subPositionMatrix = OrvelTransformation();
    subPositionMatrix.translate(false, getSubX(), getSubY(), getSubZ());
  }
  if (rotationDirty) {
    rotationDirty = false;
    rotationMatrix = OrvelTransformation();
    rotationMatrix.rotate(false, rotations[0], 1, 0, 0);
    rotationMatrix.rotate(false, rotations[1], 0, 1, 0);
    rotationMatrix.rotate(false, rotations[2], 0, 0, 1);
  }
  if (positionDirty) {
    positionDirty = false;
    positionMatrix = OrvelTransformation();
    positionMatrix.translate(false, getX(), getY(), getZ());
  }
}

// Each getter refreshes every stale matrix before returning its own.
const OrvelTransformation& Widget::getPositionMatrix() {
  updateTransforms();
  return positionMatrix;
}
const OrvelTransformation& Widget::getRotationMatrix() {
  updateTransforms();
  return rotationMatrix;
}
const OrvelTransformation& Widget::getSubPositionMatrix() {
  updateTransforms();
  return subPositionMatrix;
}
const OrvelTransformation& Widget::getSubRotationMatrix() {
  updateTransforms();
  return subRotationMatrix;
}

// Built as the parent-side translation, then the rotation, then a shift by the widget's own size,
// so the rotation turns the widget about the anchor chosen by orientationFromPersonal.
OrvelTransformation Widget::getLocalTransform() {
  const int32_t o = orientationFromParent;
  const int32_t p = orientationFromPersonal;
  OrvelTransformation local;
  if (o == TopLeft) {
    local.multiply(getPositionMatrix(), false);
  } else {
    // Editing the translation directly keeps the translation-only mark valid.
    OrvelTransformation t = getPositionMatrix();
    const float pw = parentWidth();
    const float ph = parentHeight();
    if (o == TopRight || o == BottomRight) {
      // Example: x 3 in a parent 40 wide puts the translation at 37 and its inverse at -37; the
      // identity flag is dropped only for a parent size that is not negligible.
      t.matrix[3] = pw - t.matrix[3];
      t.inverse[3] = -t.inverse[3] - pw;
      if (std::fabs(pw) > 0.001f) t.identity = false;
    }
    if (o == BottomLeft || o == BottomRight) {
      t.matrix[7] = ph - t.matrix[7];
      t.inverse[7] = -t.inverse[7] - ph;
      if (std::fabs(ph) > 0.001f) t.identity = false;
    }
    if (o == Center) {
      t.matrix[3] += 0.5f * pw;
      t.matrix[7] += 0.5f * ph;
      t.inverse[3] -= 0.5f * pw;
      t.inverse[7] -= 0.5f * ph;
      if (std::fabs(pw) > 0.0001f || std::fabs(ph) > 0.0001f) t.identity = false;
    }
    local.multiply(t, false);
  }
  local.multiply(getRotationMatrix(), false);
  if (p != TopLeft) {
    const float w = getWidth();
    const float h = getHeight();
    OrvelTransformation anchor;
    if (p == Center) anchor.translate(false, -0.5f * w, -0.5f * h, 0);
    // Example for a 10 by 4 widget: Center shifts by (-5, -2) and BottomRight by (-10, -4).
    if (p == TopRight || p == BottomRight) anchor.translate(false, -w, 0, 0);
    if (p == BottomLeft || p == BottomRight) anchor.translate(false, 0, -h, 0);
    local.multiply(anchor, false);
  }
  return local;
}

void Widget::getLocalMatrix(float out[16]) {
  const OrvelTransformation local = getLocalTransform();
  std::memcpy(out, local.matrix, sizeof(local.matrix));
}

void Widget::applySubTransforms(Widget* child) {
  // Children marked SubPositionIndependent skip the parent's sub position and sub rotation.
  if (child->hasDrawingFlag(SubPositionIndependent)) return;
  OrvelTransformation& active = compositor->transforms.getActive();
  active.multiply(getSubPositionMatrix(), false);
  active.multiply(getSubRotationMatrix(), false);
}

void Widget::applyToMetaState() {
  Vertex<4, float>& color = compositor->colors.getActive();
  // Tints the active colour by the family colour before appending the local transform.
  color = color.scaledBy(getFamilyColor());
  compositor->transforms.getActive().multiply(getLocalTransform(), false);
}

void Widget::multiplyMetaState(const OrvelTransformation& t) {
  compositor->transforms.getActive().multiply(t, false);
}

void Widget::multiplyMetaStateFast(const OrvelTransformation& t) {
  // Skips the multiplication when the transform is marked identity.
  if (t.identity) return;
  compositor->transforms.getActive().multiply(t, false);
}

void Widget::pushMetaState() { compositor->transforms.push(); }
void Widget::popMetaState() { compositor->transforms.pop(); }

void Widget::makeProportional(int32_t flags) {
  // Flags only accumulate here, and each changed group passes its own name to followParentResize.
  proportionalFlags |= flags;
  if (flags & (ProportionalX | ProportionalY | ProportionalZ)) followParentResize("position changed");
  if (flags & (ProportionalWidth | ProportionalHeight | ProportionalDepth))
    followParentResize("dimensions changed");
}

// Example: a 10-wide widget in a 40-wide parent gets x 15.
void Widget::centerHorizontally() { setX((parentWidth() - getWidth()) * 0.5f); }
void Widget::centerVertically() { setY((parentHeight() - getHeight()) * 0.5f); }

void Widget::centerInZ() {
  if (getParent() == nullptr) return;
  setZ((parentDepth() - getDepth()) * 0.5f);
}

void Widget::keepCenteredHorizontally() {
  // The proportional 0.5 puts the anchor at the parent's middle and the Center anchor puts the
  // widget's middle there; it also shifts the widget by half its height in y.
  setX(0.5f);
  makeProportional(ProportionalX);
  orientFromPersonal(Center);
}

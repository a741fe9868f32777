// Visibility, focus, scrolling, content bounds, dragging, Escape and the mouse-over cursor.
// Showing and hiding are immediate here; the fades and the window animations build on these.
#include <algorithm>
#include <cmath>

#include "core/OrvelNumeric.h"
#include "core/SignalRegistry_t.h"
#include "gui/Conflux_t.h"
#include "gui/Widget.h"
#include "gui/WindowingSystem_t.h"

bool Widget::isVisible() {
  for (Widget* w = this; w != nullptr; w = w->getParent())
    if (!w->showing) return false;
  return true;
}

void Widget::hide(bool animate) {
  if (!isVisible()) {
    showing = false;
    return;
  }
  // Marked while still showing, so that the compositor takes the widget away.
  markChanged();
  showing = false;
}

void Widget::show(bool animate) {
  if (isVisible()) {
    showing = true;
    return;
  }
  showing = true;
  markChanged();
}

void Widget::windowClose() {
  emitChange("window closed");
  die();
}

void Widget::windowMinimize() {}
void Widget::windowMaximize() {}

AnimationBase* Widget::addAnimation(const char* name, AnimationBase* animation) {
  animations[name] = animation;
  return animation;
}

bool Widget::hasAnimation(const char* name) { return animations.count(name) != 0; }

AnimationBase* Widget::getAnimation(const char* name) {
  auto found = animations.find(name);
  return found == animations.end() ? nullptr : found->second;
}

bool Widget::removeAnimation(const char* name) { return animations.erase(name) != 0; }

WidgetBounds Widget::getBoundsInParent() {
  const OrvelTransformation local = getLocalTransform();
  Vertex<3, float> lo(100000.0f, 100000.0f, 100000.0f);
  Vertex<3, float> hi(-100000.0f, -100000.0f, -100000.0f);
  for (const auto& edge : getShape().edges) {
    const Vertex<3, float> p = local.transformPoint(edge.start);
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  }
  return WidgetBounds{lo, hi - lo};
}

WidgetBounds Widget::getContentBounds() {
  Vertex<3, float> lo(0, 0, 0);
  Vertex<3, float> hi(getWidth(), getHeight(), getDepth());
  for (Entity* child : children) {
    if (!child->isWidget()) continue;
    Widget* w = static_cast<Widget*>(child);
    if (w->hasDrawingFlag(SubPositionIndependent)) continue;
    const WidgetBounds b = w->getBoundsInParent();
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], b.minimum[i]);
      hi[i] = std::max(hi[i], b.minimum[i] + b.extent[i]);
    }
  }
  return WidgetBounds{lo, hi - lo};
}

float Widget::getScrollFraction(int32_t axis) {
  if (axis < 0 || axis > 2) return 0;
  const WidgetBounds b = getContentBounds();
  const float own[3] = {getWidth(), getHeight(), getDepth()};
  const float room = b.extent[axis] - own[axis];
  // Content that fits entirely has nothing to scroll.
  if (floatEquals(room, 0.0f)) return 0;
  return (-b.minimum[axis] - subPosition[axis]) / room;
}

namespace {
Vertex<3, float> scrollTarget(Widget* w, float dx, float dy, float dz) {
  const WidgetBounds b = w->getContentBounds();
  const float wanted[3] = {dx, dy, dz};
  const float own[3] = {w->getWidth(), w->getHeight(), w->getDepth()};
  Vertex<3, float> t = w->getSubPosition();
  for (int i = 0; i < 3; ++i) {
    if (floatEquals(wanted[i], 0.0f)) continue;
    t[i] = wanted[i] > 0 ? -b.minimum[i] - b.extent[i] + own[i] : -b.minimum[i];
  }
  return t;
}
}  // namespace

void Widget::scroll(float dx, float dy, float dz, float speed) {
  const Vertex<3, float> t = scrollTarget(this, dx, dy, dz);
  const Vertex<3, float> d = t - subPosition;
  const float length = std::sqrt(d.magnitudeSquared());
  const float r = length == 0 ? 0 : length * 3 / speed;
  if (r >= 1)
    subPosition += d / r;
  else
    subPosition = t;
  if (SignalRegistry_t* registry = getSignalRegistry()) registry->callSignal(this, "sub position changed");
}

void Widget::scrollAnimated(float dx, float dy, float dz, float speed) { scroll(dx, dy, dz, speed); }

void Widget::stopScrolling() {}

void Widget::takeFocus() { windowingSystem->giveFocusTo(this); }

void Widget::tabSelect(Entity* child, int32_t step) {
  const int n = static_cast<int>(children.size());
  auto found = std::find(children.begin(), children.end(), child);
  if (found == children.end() || n == 0) return;
  const int own = static_cast<int>(found - children.begin());
  int j = own;
  for (;;) {
    j = ((j + step) % n + n) % n;
    if (j == own) return;
    if (children[j]->acceptsFocus()) {
      windowingSystem->giveFocusTo(children[j]);
      return;
    }
  }
}

bool Widget::keyPressed(InputEvent& event) {
  if (event.keyCode == EscapeKey) {
    if (usageFlags & CloseOnEscape) {
      windowClose();
      return true;
    }
    if (usageFlags & HideOnEscape) {
      hide(true);
      return true;
    }
  }
  return Entity::keyPressed(event);
}

bool Widget::mouseDragged(InputEvent& event) {
  if (!(usageFlags & Draggable)) return Entity::mouseDragged(event);
  const float dx =
      static_cast<float>(event.deltaX) / conflux->windowWidth * static_cast<float>(windowingSystem->guiWidth);
  const float dy = static_cast<float>(event.deltaY) / conflux->windowHeight *
                   static_cast<float>(windowingSystem->guiHeight);
  switch (orientationFromPersonal) {
    case TopLeft:
      translate(dx, dy, 0);
      break;
    case TopRight:
      translate(-dx, dy, 0);
      break;
    case BottomLeft:
      translate(dx, -dy, 0);
      break;
    case BottomRight:
      translate(-dx, -dy, 0);
      break;
    default:
      break;
  }
  return true;
}

bool Widget::mouseEntered(InputEvent& event) {
  if (mouseOverCursor == nullptr) return Entity::mouseEntered(event);
  windowingSystem->setCursor();
  windowingSystem->pushCursor(mouseOverCursor);
  return false;
}

bool Widget::mouseExited(InputEvent& event) {
  if (mouseOverCursor != nullptr && !windowingSystem->cursorStack.empty() &&
      windowingSystem->cursorStack.back().texture == mouseOverCursor) {
    windowingSystem->popCursor();
    return false;
  }
  return Entity::mouseExited(event);
}

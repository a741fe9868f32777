// Widget behaviour over time and under the user: showing and hiding with fades, the window
// animations (close, minimise, maximise), the named-animation map, scrolling of the children
// through the sub-position, content bounds, focus and tabbing, Escape, dragging and the mouse-over
// cursor.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/OrvelNumeric.h"
#include "core/SignalRegistry_t.h"
#include "gui/Animation.h"
#include "gui/Conflux_t.h"
#include "gui/GuiAssert.h"
#include "gui/Transition.h"
#include "gui/Widget.h"
#include "gui/WindowingSystem_t.h"

namespace {

const char* const kSource = "OrvelGUI/Widget";
const float kFadeLength = 20;
const float kWindowLength = 30;

// Re-fires an animation's signal on the widget as one of the widget's change signals, with the
// widget's id like every other change signal, so that listeners of either form hear it.
void relayAs(AnimationBase* animation, const char* animationSignal, Widget* widget,
             const char* widgetSignal) {
  if (SignalRegistry_t* registry = getSignalRegistry()) {
    registry->connect(animation, animationSignal, widget,
                      static_cast<void (*)(Principis*, const char*, unsigned int)>(&relaySignal),
                      widgetSignal, static_cast<unsigned int>(widget->id));
  }
}

// An animation without a parent entity that writes into the widget's fields: it must not outlive
// the widget, so the widget's death takes it along.
void tieToWidget(AnimationBase* animation, Widget* widget) {
  if (SignalRegistry_t* registry = getSignalRegistry())
    registry->connect(widget, "dying", animation, &Entity::die);
}

// The end of a fade-out: the widget leaves the screen (marked while still showing, so that the
// compositor takes it away).
void finishHiding(Widget* widget) {
  widget->markChanged();
  widget->showing = false;
}

// The running fade of the widget's family alpha, if any.
Animation<float>* runningFade(Widget* widget) {
  for (Entity* child : widget->children) {
    auto* fade = dynamic_cast<Animation<float>*>(child);
    if (fade != nullptr && fade->target == &widget->familyColor[3]) return fade;
  }
  return nullptr;
}

// Stops a fade under way and answers the alpha the widget rests at: the fade's end value, not
// the value it had reached. Without a fade, the present alpha.
float stopFade(Widget* widget) {
  Animation<float>* fade = runningFade(widget);
  if (fade == nullptr) return widget->familyColor[3];
  const float resting = fade->hasPostCondition ? fade->postCondition : widget->familyColor[3];
  fade->die();
  return resting;
}

Animation<float>* startFade(Widget* widget, float from, float to, float resting) {
  auto* fade = new Animation<float>(&widget->familyColor[3], widget);
  fade->addKeyFrame(from, 0);
  fade->addKeyFrame(to, kFadeLength);
  fade->enablePostCondition(resting);
  relayAs(fade, "tick", widget, "family color changed");
  return fade;
}

}  // namespace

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
  if (!animate) {
    stopFade(this);
    markChanged();
    showing = false;
    return;
  }
  // The widget stays showing while it fades; at the end the alpha returns to where it rests.
  const float current = familyColor[3];
  const float resting = stopFade(this);
  familyColor[3] = current;
  Animation<float>* fade = startFade(this, current, 0.0f, resting);
  if (SignalRegistry_t* registry = getSignalRegistry()) registry->connect(fade, "ended", this, &finishHiding);
  fade->start();
}

void Widget::show(bool animate) {
  if (isVisible()) {
    // A fade-out under way would hide the widget at its end: showing wins.
    if (runningFade(this) != nullptr) {
      familyColor[3] = stopFade(this);
      emitChange("family color changed");
    }
    showing = true;
    return;
  }
  showing = true;
  const float resting = stopFade(this);
  if (!animate) {
    familyColor[3] = resting;
    markChanged();
    return;
  }
  startFade(this, 0.0f, resting, resting)->start();
}

void Widget::windowClose() {
  // A window already closing is on its way out; a second close would announce it twice.
  if (hasAnimation(windowClosingAnimationName)) return;
  auto* transition = new Transition();
  tieToWidget(transition, this);

  Widget* parentWidget = getParent();
  Vertex<3, float> closed(1.0f, 1.0f, 1.0f);
  for (int i = 0; i < 3; ++i)
    if (dimensions[i] < 0 && parentWidget != nullptr) closed[i] = 1.0f - parentWidget->getDimensions()[i];
  auto* size = new Animation<Vertex<3, float>>(&dimensions);
  size->addKeyFrame(dimensions, 0);
  size->addKeyFrame(closed, kFadeLength);
  relayAs(size, "ended", this, "window closed");
  relayAs(size, "tick", this, "dimensions changed");
  transition->addAnimation(size);

  auto* fade = new Animation<float>(&familyColor[3]);
  fade->addKeyFrame(familyColor[3], 0);
  fade->addKeyFrame(0.0f, kFadeLength);
  relayAs(fade, "tick", this, "family color changed");
  transition->addAnimation(fade);

  if ((proportionalFlags & ProportionalX) == 0) {
    auto* move = new Animation<float>(&position[0]);
    move->addKeyFrame(position[0], 0);
    move->addKeyFrame(position[0] + getWidth() * 0.5f, kFadeLength);
    relayAs(move, "tick", this, "position changed");
    transition->addAnimation(move);
  }

  if (SignalRegistry_t* registry = getSignalRegistry())
    registry->connect(transition, "ended", this, &Widget::die);
  addAnimation(windowClosingAnimationName, transition);
  transition->start();
}

void Widget::windowMinimize() {
  if (AnimationBase* running = getAnimation(windowMinimizingAnimationName)) {
    running->reverse();
    // Restoring ends the minimise for good; minimising again keeps it for the next restore.
    running->setDeleteWhenDone(running->direction == AnimationBase::Backward);
    running->start();
    return;
  }
  auto* height = new Animation<float>(&dimensions[1]);
  height->deleteWhenDone = false;
  height->useCurrentValue = true;
  height->addKeyFrame(dimensions[1], 0);
  height->addKeyFrame(0.0f, kWindowLength);
  tieToWidget(height, this);
  relayAs(height, "ended", this, "window minimized");
  relayAs(height, "tick", this, "dimensions changed");
  if (SignalRegistry_t* registry = getSignalRegistry()) {
    registry->connect(height, "ended forward", this, &Widget::addWindowState,
                      static_cast<uint64_t>(Minimized));
    registry->connect(height, "ended backward", this, &Widget::removeWindowState,
                      static_cast<uint64_t>(Minimized));
  }
  addAnimation(windowMinimizingAnimationName, height);
  height->start();
}

void Widget::windowMaximize() {
  if (windowState & Minimized) {
    AnimationBase* minimizing = getAnimation(windowMinimizingAnimationName);
    ORVEL_GUI_ASSERT_AS(minimizing != nullptr, "anim != NULL", kSource);
    minimizing->die();
    removeAnimation(windowMinimizingAnimationName);
    removeWindowState(Minimized);
  }
  if (AnimationBase* running = getAnimation(windowMaximizingAnimationName)) {
    running->reverse();
    running->setDeleteWhenDone(running->direction == AnimationBase::Backward);
    running->start();
    return;
  }
  auto* transition = new Transition();
  transition->deleteWhenDone = false;
  tieToWidget(transition, this);

  const float guiWidth = windowingSystem ? static_cast<float>(windowingSystem->guiWidth) : 1.0f;
  const float guiHeight = windowingSystem ? static_cast<float>(windowingSystem->guiHeight) : 1.0f;
  auto* size = new Animation<Vertex<3, float>>(&dimensions);
  size->useCurrentValue = true;
  size->deleteWhenDone = false;
  size->addKeyFrame(dimensions, 0);
  size->addKeyFrame(Vertex<3, float>(guiWidth, guiHeight - 2.0f, dimensions[2]), kWindowLength);
  relayAs(size, "tick", this, "dimensions changed");
  transition->addAnimation(size);

  auto* move = new Animation<Vertex<3, float>>(&position);
  move->useCurrentValue = true;
  move->deleteWhenDone = false;
  move->addKeyFrame(position, 0);
  move->addKeyFrame(Vertex<3, float>(0.0f, 1.0f, 0.0f), kWindowLength);
  relayAs(move, "tick", this, "position changed");
  transition->addAnimation(move);

  relayAs(transition, "ended", this, "window maximized");
  if (SignalRegistry_t* registry = getSignalRegistry()) {
    registry->connect(transition, "ended forward", this, &Widget::addWindowState,
                      static_cast<uint64_t>(Maximized));
    registry->connect(transition, "ended backward", this, &Widget::removeWindowState,
                      static_cast<uint64_t>(Maximized));
  }
  addAnimation(windowMaximizingAnimationName, transition);
  transition->start();
}

// The map is searched by the text of the name: the slot that forgets an entry when its animation
// dies receives its own copy of the name, not the constant.
AnimationBase* Widget::addAnimation(const char* name, AnimationBase* animation) {
  auto found = std::find_if(animations.begin(), animations.end(),
                            [name](const auto& entry) { return std::strcmp(entry.first, name) == 0; });
  if (found != animations.end())
    found->second = animation;
  else
    animations[name] = animation;
  if (SignalRegistry_t* registry = getSignalRegistry())
    registry->connect(animation, "dying", this, &Widget::removeAnimation, name);
  return animation;
}

bool Widget::hasAnimation(const char* name) { return getAnimation(name) != nullptr; }

AnimationBase* Widget::getAnimation(const char* name) {
  for (const auto& entry : animations)
    if (std::strcmp(entry.first, name) == 0) return entry.second;
  return nullptr;
}

bool Widget::removeAnimation(const char* name) {
  auto found = std::find_if(animations.begin(), animations.end(),
                            [name](const auto& entry) { return std::strcmp(entry.first, name) == 0; });
  if (found == animations.end()) return false;
  if (SignalRegistry_t* registry = getSignalRegistry())
    registry->disconnect(found->second, "dying", this, &Widget::removeAnimation);
  animations.erase(found);
  return true;
}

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

// Where the sub-position goes to show the far end (positive) or the near end (negative) of the
// content on each axis; a zero component leaves that axis alone.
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

// Update units needed to cover the distance at speed / 3 units per update; 0 when there is no
// distance or no usable speed (the move is then immediate).
float scrollSteps(const Vertex<3, float>& d, float speed) {
  const float length = std::sqrt(d.magnitudeSquared());
  if (length == 0) return 0;
  const float r = length * 3 / speed;
  return std::isfinite(r) && r > 0 ? r : 0;
}

}  // namespace

void Widget::scroll(float dx, float dy, float dz, float speed) {
  const Vertex<3, float> t = scrollTarget(this, dx, dy, dz);
  const Vertex<3, float> d = t - subPosition;
  const float r = scrollSteps(d, speed);
  if (r >= 1)
    subPosition += d / r;
  else
    subPosition = t;
  emitChange("sub position changed");
}

void Widget::scrollAnimated(float dx, float dy, float dz, float speed) {
  // One scroll at a time: two would fight over the sub-position every frame.
  stopScrolling();
  const Vertex<3, float> t = scrollTarget(this, dx, dy, dz);
  auto* animation = new Animation<Vertex<3, float>>(&subPosition, this);
  animation->addKeyFrame(subPosition, 0);
  animation->addKeyFrame(t, scrollSteps(t - subPosition, speed));
  relayAs(animation, "tick", this, "sub position changed");
  animation->start();
  addAnimation(scrollingAnimationName, animation);
}

void Widget::stopScrolling() {
  if (AnimationBase* animation = getAnimation(scrollingAnimationName)) animation->end();
}

void Widget::takeFocus() {
  if (windowingSystem != nullptr) windowingSystem->giveFocusTo(this);
}

void Widget::tabSelect(Entity* child, int32_t step) {
  const int n = static_cast<int>(children.size());
  auto found = std::find(children.begin(), children.end(), child);
  ORVEL_GUI_ASSERT_AS(found != children.end(), "found", kSource);
  const int own = static_cast<int>(found - children.begin());
  int j = own;
  for (;;) {
    j = ((j + step) % n + n) % n;
    if (j == own) return;
    if (children[j]->acceptsFocus()) {
      if (windowingSystem != nullptr) windowingSystem->giveFocusTo(children[j]);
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
  if (conflux == nullptr || windowingSystem == nullptr || conflux->windowWidth <= 0 ||
      conflux->windowHeight <= 0)
    return true;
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
  if (mouseOverCursor == nullptr || windowingSystem == nullptr) return Entity::mouseEntered(event);
  windowingSystem->setCursor();
  windowingSystem->pushCursor(mouseOverCursor);
  return false;
}

bool Widget::mouseExited(InputEvent& event) {
  if (mouseOverCursor != nullptr && windowingSystem != nullptr && !windowingSystem->cursorStack.empty() &&
      windowingSystem->cursorStack.back().texture == mouseOverCursor) {
    windowingSystem->popCursor();
    return false;
  }
  return Entity::mouseExited(event);
}

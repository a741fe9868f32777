/*
 * Each entity takes the next id from a process-wide counter, joins the application object's
 * updated set and, when given a parent, that parent's children. Input enters through
 * dispatchEvent: a redirect passes everything on; otherwise, unless the entity or the event's kind
 * is locked, the virtual handler runs, and a handler that answers true has its signal fired
 * through the signal registry and ends the event. Events left unhandled go to the listeners whose
 * mask covers the kind, then up the parent chain. Lock counts are changed through member pointers
 * across the whole subtree. die fires "dying", which the connections made by setEventRedirect and
 * addListener use to drop their references before deletion is queued.
 */
#include "gui/Entity.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "gui/Conflux_t.h"
#include "gui/WindowingSystem_t.h"

namespace {
// Ids are never reused; the first entity of the process gets 1.
uint32_t nextEntityId = 1;
}  // namespace

// The counter moves on with every construction: the third entity built in the process gets id 3,
// whatever its parent. Registration with the application object comes before the parent link.
Entity::Entity(Entity* parentEntity) : parent(parentEntity), id(nextEntityId++) {
  assert(conflux != nullptr && "OrvelGUI/Entity: the application object must exist before any entity");
  conflux->addUpdatable(this);
  if (parent != nullptr) parent->addChild(this);
}

Entity::~Entity() = default;

// Does nothing here; subclasses override it.
void Entity::update(float dt) {}

void Entity::markChanged() {}

bool Entity::isWidget() { return false; }

// Without a signal registry nothing is fired and nothing is reported. The id goes along so that a
// handler can tell which entity fired.
void Entity::fire(const char* signal, InputEvent& event) {
  if (SignalRegistry_t* registry = getSignalRegistry()) registry->callSignal(this, signal, event, id);
}

// These defaults fire their own signal and answer false. dispatchEvent then neither fires the
// signal a second time nor stops the event, so listeners and the parent still get it.
bool Entity::keyPressed(InputEvent& event) {
  fire("key pressed", event);
  return false;
}
bool Entity::keyReleased(InputEvent& event) {
  fire("key released", event);
  return false;
}
bool Entity::textEntered(InputEvent& event) {
  fire("text entered", event);
  return false;
}
bool Entity::mousePressed(InputEvent& event) {
  fire("mouse pressed", event);
  return false;
}
bool Entity::mouseReleased(InputEvent& event) {
  fire("mouse released", event);
  return false;
}
bool Entity::mouseMoved(InputEvent& event) {
  fire("mouse moved", event);
  return false;
}
bool Entity::mouseDragged(InputEvent& event) {
  fire("mouse dragged", event);
  return false;
}
bool Entity::mouseClicked(InputEvent& event) {
  fire("mouse clicked", event);
  return false;
}
bool Entity::mouseDoubleClicked(InputEvent& event) {
  fire("mouse double clicked", event);
  return false;
}
bool Entity::mouseScrolled(InputEvent& event) {
  fire("mouse scrolled", event);
  return false;
}
bool Entity::mouseEntered(InputEvent& event) {
  fire("mouse entered", event);
  return false;
}
bool Entity::mouseExited(InputEvent& event) {
  fire("mouse exited", event);
  return false;
}
bool Entity::focusLost(InputEvent& event) {
  fire("focus lost", event);
  return false;
}
bool Entity::focusGained(InputEvent& event) {
  fire("focus gained", event);
  return false;
}

// Any int32 value is stored. acceptsFocus and ignoresFocus compare exactly, so a value other than
// the three enum values neither accepts nor ignores focus.
void Entity::setFocusBehavior(int32_t behavior) { focusBehavior = behavior; }
void Entity::acceptFocus() { setFocusBehavior(AcceptFocus); }
void Entity::refuseFocus() { setFocusBehavior(RefuseFocus); }
void Entity::ignoreFocus() { setFocusBehavior(IgnoreFocus); }
bool Entity::acceptsFocus() { return focusBehavior == AcceptFocus; }
bool Entity::ignoresFocus() { return focusBehavior == IgnoreFocus; }

// Replacing the redirect leaves the earlier target's "dying" connection in place.
// clearEventRedirect passes nullptr, which connects nothing.
void Entity::setEventRedirect(Entity* target) {
  eventRedirect = target;
  // A redirect target that dies is forgotten, so no event is ever handed to a deleted entity.
  if (target != nullptr) {
    if (SignalRegistry_t* registry = getSignalRegistry())
      registry->connect(target, "dying", this, &Entity::forgetEventRedirect, target);
  }
}

void Entity::clearEventRedirect() { setEventRedirect(nullptr); }

// Compares with the current redirect, so a "dying" from an earlier, replaced target leaves the
// current redirect alone.
void Entity::forgetEventRedirect(Entity* target) {
  if (eventRedirect == target) eventRedirect = nullptr;
}

// A null listener is still recorded, but dispatchEvent skips it. Each addition makes its own
// "dying" connection, so a listener added twice is removed twice when it dies.
void Entity::addListener(Entity* listener, int32_t kindMask) {
  listeners.push_back({listener, kindMask});
  if (listener != nullptr) {
    if (SignalRegistry_t* registry = getSignalRegistry())
      registry->connect(listener, "dying", this, &Entity::removeListener, listener);
  }
}

// Only the first matching record goes. For example, with two records for one listener, its death
// fires two connections and the two calls empty both.
void Entity::removeListener(Entity* listener) {
  auto it = std::find_if(listeners.begin(), listeners.end(),
                         [listener](const Listener& l) { return l.listener == listener; });
  if (it != listeners.end()) listeners.erase(it);
}

// The "dying" connections stay; when one fires later, removeListener finds no record and does
// nothing.
void Entity::clearListeners() { listeners.clear(); }

void Entity::becomePressTarget() {
  if (windowingSystem != nullptr) windowingSystem->pressTarget = this;
}

// A redirect always continues with toParent true, whatever this call was given. It also skips this
// entity's own handlers, listeners and parent chain.
void Entity::dispatchEvent(InputEvent& event, bool toParent) {
  if (event.handled) return;
  if (eventRedirect != nullptr) {
    eventRedirect->dispatchEvent(event, true);
    return;
  }

  // With the whole entity locked, no handler runs, but listeners and the parent still get the
  // event.
  if (!locked()) {
    // Starts true, so a kind the switch does not know counts as locked and goes straight on to
    // listeners and parent.
    bool kindLocked = true;
    bool handled = false;
    const char* signal = nullptr;
    switch (event.kind) {
      case MousePress:
        if ((kindLocked = mousePressLocked())) break;
        handled = mousePressed(event);
        signal = "mouse pressed";
        break;
      case MouseRelease:
        if ((kindLocked = mouseReleaseLocked())) break;
        handled = mouseReleased(event);
        signal = "mouse released";
        break;
      case MouseMove:
        if ((kindLocked = mouseMoveLocked())) break;
        handled = mouseMoved(event);
        signal = "mouse moved";
        break;
      case MouseDrag:
        if ((kindLocked = mouseDragLocked())) break;
        handled = mouseDragged(event);
        signal = "mouse dragged";
        break;
      case MouseDoubleClick:
        if ((kindLocked = mouseDoubleClickLocked())) break;
        handled = mouseDoubleClicked(event);
        signal = "mouse double clicked";
        break;
      case MouseScroll:
        if ((kindLocked = mouseScrollLocked())) break;
        handled = mouseScrolled(event);
        signal = "mouse scrolled";
        break;
      case MouseEnter:
        if ((kindLocked = mouseEnterLocked())) break;
        handled = mouseEntered(event);
        signal = "mouse entered";
        break;
      case MouseExit:
        if ((kindLocked = mouseExitLocked())) break;
        handled = mouseExited(event);
        signal = "mouse exited";
        break;
      case KeyPress:
        if ((kindLocked = keyPressLocked())) break;
        handled = keyPressed(event);
        signal = "key pressed";
        break;
      case KeyRelease:
        if ((kindLocked = keyReleaseLocked())) break;
        handled = keyReleased(event);
        signal = "key released";
        break;
      case TextEntry:
        // Typing is a key press's work: locking key presses locks typing too.
        if ((kindLocked = keyPressLocked())) break;
        handled = textEntered(event);
        signal = "text entered";
        break;
      // The focus kinds leave signal null: their signal comes only from the default handlers,
      // never from dispatch.
      case FocusLost:
        if ((kindLocked = focusLostLocked())) break;
        handled = focusLost(event);
        break;
      case FocusGained:
        if ((kindLocked = focusGainedLocked())) break;
        handled = focusGained(event);
        break;
      default:
        break;
    }
    if (!kindLocked && handled) {
      // The signal goes out before the event is marked handled.
      if (signal != nullptr) fire(signal, event);
      // Only a handled press claims the mouse release that follows it.
      if (event.kind == MousePress) becomePressTarget();
      event.handled = true;
      return;
    }
    // A handler may mark the event handled and still answer false; then the event stops here, with
    // no signal and no listeners.
    if (event.handled) return;
  }

  // Listeners may remove themselves or others while handling, so the list is read afresh each time.
  for (size_t i = 0; i < listeners.size() && !event.handled; ++i) {
    // The record is copied because the listener's own dispatch may change this vector.
    Listener record = listeners[i];
    // Every bit of the kind must be in the mask. For example, kind 0b0100 with mask 0b0110 passes,
    // but with mask 0b0010 it does not. Listeners are called with toParent false, so the event
    // climbs only this entity's parent chain.
    if ((event.kind & record.kindMask) == event.kind && record.listener != nullptr)
      record.listener->dispatchEvent(event, false);
  }
  if (toParent && parent != nullptr) parent->dispatchEvent(event, true);
}

void Entity::changeCount(LockCount count, int32_t delta, bool reportUnderflow) {
  // The sum is done in 64 bits, so that 0 plus -1 gives -1 to test rather than wrapping.
  int64_t value = static_cast<int64_t>(this->*count) + delta;
  if (value < 0) {
    // A child added after its parent was locked never got that lock; the parent's unlock leaves
    // it at 0 rather than below.
    if (reportUnderflow) errorPrinter.newLine() << "unlock without a matching lock on entity " << id;
    value = 0;
  }
  this->*count = static_cast<int32_t>(value);
  // The delta, not the clamped result, goes to each child. For example, after an unlock on a
  // parent at 0 with a child at 3, the parent stays at 0 and reports, and the child drops to 2.
  // Children never report.
  for (Entity* child : children) child->changeCount(count, delta, false);
}

// Each adjuster picks its count by member pointer and reports underflow on the entity it was
// called on.
void Entity::changeLockCount(int32_t d) { changeCount(&Entity::lockCount, d, true); }
void Entity::changeMousePressLockCount(int32_t d) { changeCount(&Entity::mousePressLockCount, d, true); }
void Entity::changeMouseReleaseLockCount(int32_t d) { changeCount(&Entity::mouseReleaseLockCount, d, true); }
void Entity::changeMouseMoveLockCount(int32_t d) { changeCount(&Entity::mouseMoveLockCount, d, true); }
void Entity::changeMouseDragLockCount(int32_t d) { changeCount(&Entity::mouseDragLockCount, d, true); }
void Entity::changeKeyPressLockCount(int32_t d) { changeCount(&Entity::keyPressLockCount, d, true); }
void Entity::changeKeyReleaseLockCount(int32_t d) { changeCount(&Entity::keyReleaseLockCount, d, true); }
void Entity::changeMouseEnterLockCount(int32_t d) { changeCount(&Entity::mouseEnterLockCount, d, true); }
void Entity::changeMouseExitLockCount(int32_t d) { changeCount(&Entity::mouseExitLockCount, d, true); }
void Entity::changeMouseScrollLockCount(int32_t d) { changeCount(&Entity::mouseScrollLockCount, d, true); }
void Entity::changeMouseDoubleClickLockCount(int32_t d) {
  changeCount(&Entity::mouseDoubleClickLockCount, d, true);
}
void Entity::changeFocusLostLockCount(int32_t d) { changeCount(&Entity::focusLostLockCount, d, true); }
void Entity::changeFocusGainedLockCount(int32_t d) { changeCount(&Entity::focusGainedLockCount, d, true); }

// changeCount never stores a negative count, so only a direct write to the public field can trip
// this abort.
bool Entity::countAbove0(LockCount count, const char* condition, const char* query) {
  if (this->*count < 0) {
    std::fprintf(stderr, "OrvelGUI/Entity: %s: assertion \"%s\" failed\n", query, condition);
    std::abort();
  }
  return this->*count > 0;
}

// __func__ puts the query's own name, such as "locked", into the abort message.
bool Entity::locked() { return countAbove0(&Entity::lockCount, "lockCount >= 0", __func__); }
bool Entity::mousePressLocked() {
  return countAbove0(&Entity::mousePressLockCount, "mousePressLockCount >= 0", __func__);
}
bool Entity::mouseReleaseLocked() {
  return countAbove0(&Entity::mouseReleaseLockCount, "mouseReleaseLockCount >= 0", __func__);
}
bool Entity::mouseMoveLocked() {
  return countAbove0(&Entity::mouseMoveLockCount, "mouseMoveLockCount >= 0", __func__);
}
bool Entity::mouseDragLocked() {
  return countAbove0(&Entity::mouseDragLockCount, "mouseDragLockCount >= 0", __func__);
}
bool Entity::mouseEnterLocked() {
  return countAbove0(&Entity::mouseEnterLockCount, "mouseEnterLockCount >= 0", __func__);
}
bool Entity::mouseExitLocked() {
  return countAbove0(&Entity::mouseExitLockCount, "mouseExitLockCount >= 0", __func__);
}
bool Entity::mouseScrollLocked() {
  return countAbove0(&Entity::mouseScrollLockCount, "mouseScrollLockCount >= 0", __func__);
}
bool Entity::keyPressLocked() {
  return countAbove0(&Entity::keyPressLockCount, "keyPressLockCount >= 0", __func__);
}
bool Entity::keyReleaseLocked() {
  return countAbove0(&Entity::keyReleaseLockCount, "keyReleaseLockCount >= 0", __func__);
}
bool Entity::mouseDoubleClickLocked() {
  return countAbove0(&Entity::mouseDoubleClickLockCount, "mouseDoubleClickLockCount >= 0", __func__);
}
bool Entity::focusLostLocked() {
  return countAbove0(&Entity::focusLostLockCount, "focusLostLockCount >= 0", __func__);
}
bool Entity::focusGainedLocked() {
  return countAbove0(&Entity::focusGainedLockCount, "focusGainedLockCount >= 0", __func__);
}

void Entity::addChild(Entity* child) { children.push_back(child); }

// Answers false when the child is not there and changes nothing.
bool Entity::removeChild(Entity* child) {
  auto it = std::find(children.begin(), children.end(), child);
  if (it == children.end()) return false;
  children.erase(it);
  return true;
}

// Only membership moves: lock counts are not taken over from the new parent. Setting the same
// parent again moves the entity to the end of that parent's children.
void Entity::setParent(Entity* newParent) {
  if (parent != nullptr) parent->removeChild(this);
  if (newParent != nullptr) newParent->addChild(this);
  parent = newParent;
}

void Entity::die() {
  // "dying" goes out first, so that redirecters and listeners drop their references while the tree
  // is still intact.
  if (SignalRegistry_t* registry = getSignalRegistry()) registry->callSignal(this, "dying");
  // The parent field keeps its value: the entity stays fully alive until the next tick.
  if (parent != nullptr) parent->removeChild(this);
  // Each child's die removes it from this vector through removeChild, so the loop walks a copy;
  // walking the original would skip every other child.
  std::vector<Entity*> dying = children;
  for (Entity* child : dying) child->die();
  if (conflux != nullptr) conflux->queueDeletion(this);
}

bool Entity::command(const std::string& name, const std::vector<std::string>& arguments,
                     std::string& result) {
  if (name == "lock" || name == "unlock") {
    // Arguments after the first are ignored. Only the whole lock and four mouse kinds can be
    // reached by command.
    int32_t delta = name == "lock" ? 1 : -1;
    if (arguments.empty()) {
      changeLockCount(delta);
    } else if (arguments[0] == "MousePress") {
      changeMousePressLockCount(delta);
    } else if (arguments[0] == "MouseRelease") {
      changeMouseReleaseLockCount(delta);
    } else if (arguments[0] == "MouseDrag") {
      changeMouseDragLockCount(delta);
    } else if (arguments[0] == "MouseMove") {
      changeMouseMoveLockCount(delta);
    } else {
      // An unknown lock kind answers false and is not passed on to Principis.
      return false;
    }
    return true;
  }
  if (name == "setFocusBehavior") {
    if (arguments.size() == 1 && arguments[0] == "RefuseFocus") {
      setFocusBehavior(RefuseFocus);
    } else if (arguments.size() == 1 && arguments[0] == "AcceptFocus") {
      setFocusBehavior(AcceptFocus);
    } else if (arguments.size() == 1 && arguments[0] == "IgnoreFocus") {
      setFocusBehavior(IgnoreFocus);
    } else {
      // Wrong arguments are reported here, yet the command still answers true and Principis never
      // sees it.
      printCommandError();
    }
    return true;
  }
  // Every other command name falls back to Principis.
  return Principis::command(name, arguments, result);
}

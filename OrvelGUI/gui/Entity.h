// The base of everything that receives input or is updated every frame: widgets, the game widget,
// cameras and animations. It gives each object an id, a place in a parent-child tree, input locks
// per event kind, a focus behaviour, an event redirect and listeners, and the one event dispatch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Principis.h"
#include "core/UseCounter.h"
#include "gui/InputEvent.h"

enum FocusBehavior : int32_t {
  RefuseFocus = 0,
  AcceptFocus = 1,
  IgnoreFocus = 2,
};

class Entity : public Principis, public UseCounter<Entity> {
 public:
  // An entity that also gets the events of the kinds in its mask that this one leaves unhandled.
  struct Listener {
    Entity* listener;
    int32_t kindMask;
  };

  Entity* parent = nullptr;
  const uint32_t id;
  std::vector<Entity*> children;
  // Lock counts: while one is above 0 the handlers of its kind (or all of them, for lockCount) are
  // skipped. Locks from different callers stack; a count never goes below 0.
  int32_t lockCount = 0;
  int32_t mousePressLockCount = 0;
  int32_t mouseReleaseLockCount = 0;
  int32_t mouseMoveLockCount = 0;
  int32_t mouseDragLockCount = 0;
  int32_t mouseScrollLockCount = 0;
  int32_t mouseEnterLockCount = 0;
  int32_t mouseExitLockCount = 0;
  int32_t mouseDoubleClickLockCount = 0;
  int32_t keyPressLockCount = 0;
  int32_t keyReleaseLockCount = 0;
  int32_t focusLostLockCount = 0;
  int32_t focusGainedLockCount = 0;
  int32_t focusBehavior = RefuseFocus;
  // When set, every event is handed to this entity instead.
  Entity* eventRedirect = nullptr;
  std::vector<Listener> listeners;

  // Joins the application object's updated set (which must exist) and, with a parent, the
  // parent's children.
  explicit Entity(Entity* parent = nullptr);
  ~Entity() override;
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  // "lock" / "unlock" [MousePress | MouseRelease | MouseDrag | MouseMove] and
  // "setFocusBehavior" RefuseFocus | AcceptFocus | IgnoreFocus.
  bool command(const std::string& name, const std::vector<std::string>& arguments,
               std::string& result) override;

  // Fires "dying", leaves the parent, lets the children die and asks the application object to
  // delete this entity at the start of the next tick. Until then it stays fully alive.
  virtual void die();
  // Per-frame work; dt counts sixtieths of a second.
  virtual void update(float dt);
  virtual void markChanged();

  // Handlers answer true when they handled the event. These defaults fire the signal of the same
  // words ("key pressed", "mouse moved" ...) with the event and the id, and answer false.
  virtual bool keyPressed(InputEvent& event);
  virtual bool keyReleased(InputEvent& event);
  // A typed character (TextEntry); fires "text entered".
  virtual bool textEntered(InputEvent& event);
  virtual bool mousePressed(InputEvent& event);
  virtual bool mouseReleased(InputEvent& event);
  virtual bool mouseMoved(InputEvent& event);
  virtual bool mouseDragged(InputEvent& event);
  virtual bool mouseClicked(InputEvent& event);
  virtual bool mouseDoubleClicked(InputEvent& event);
  virtual bool mouseScrolled(InputEvent& event);
  virtual bool mouseEntered(InputEvent& event);
  virtual bool mouseExited(InputEvent& event);
  virtual bool focusLost(InputEvent& event);
  virtual bool focusGained(InputEvent& event);

  virtual void setFocusBehavior(int32_t behavior);
  virtual void acceptFocus();
  virtual void refuseFocus();
  virtual void ignoreFocus();
  virtual void setEventRedirect(Entity* target);
  virtual void clearEventRedirect();
  virtual void forgetEventRedirect(Entity* target);
  // The same listener may be added more than once; each addition is a record of its own.
  virtual void addListener(Entity* listener, int32_t kindMask);
  // Removes the first record of that listener.
  virtual void removeListener(Entity* listener);
  virtual void clearListeners();

  // Offers the event to this entity's handler, then its listeners and, with toParent, its parent,
  // until one handles it; a redirect sends everything to its target instead.
  virtual void dispatchEvent(InputEvent& event, bool toParent);

  // Lock adjusters change the count on this entity and on its whole subtree. A count that would go
  // below 0 stays at 0; on the entity itself that is reported as an unlock without a lock.
  virtual void changeLockCount(int32_t delta);
  virtual void changeMousePressLockCount(int32_t delta);
  virtual void changeMouseReleaseLockCount(int32_t delta);
  virtual void changeMouseMoveLockCount(int32_t delta);
  virtual void changeMouseDragLockCount(int32_t delta);
  virtual void changeKeyPressLockCount(int32_t delta);
  virtual void changeKeyReleaseLockCount(int32_t delta);
  virtual void changeMouseEnterLockCount(int32_t delta);
  virtual void changeMouseExitLockCount(int32_t delta);
  virtual void changeMouseScrollLockCount(int32_t delta);
  virtual void changeMouseDoubleClickLockCount(int32_t delta);
  virtual void changeFocusLostLockCount(int32_t delta);
  virtual void changeFocusGainedLockCount(int32_t delta);

  virtual bool locked();
  virtual bool mousePressLocked();
  virtual bool mouseReleaseLocked();
  virtual bool mouseMoveLocked();
  virtual bool mouseDragLocked();
  virtual bool mouseEnterLocked();
  virtual bool mouseExitLocked();
  virtual bool mouseScrollLocked();
  virtual bool keyPressLocked();
  virtual bool keyReleaseLocked();
  virtual bool mouseDoubleClickLocked();
  virtual bool focusLostLocked();
  virtual bool focusGainedLocked();

  virtual bool acceptsFocus();
  virtual bool ignoresFocus();

  // addChild does not check for duplicates; removeChild removes the first occurrence.
  virtual void addChild(Entity* child);
  virtual bool removeChild(Entity* child);
  virtual void setParent(Entity* newParent);
  virtual bool isWidget();

 private:
  using LockCount = int32_t Entity::*;
  void changeCount(LockCount count, int32_t delta, bool reportUnderflow);
  // Whether a lock count is above 0; a negative count is a broken invariant.
  bool countAbove0(LockCount count, const char* condition, const char* query);
  // Fires a handler's signal with the event and the id.
  void fire(const char* signal, InputEvent& event);
  // Makes this entity the one that gets the mouse release that follows a press it handled.
  void becomePressTarget();
};

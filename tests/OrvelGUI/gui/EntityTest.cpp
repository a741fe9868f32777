/*
 * Tests of Entity: numbering, registration with the app, tree links, event dispatch, locks, focus
 * words, redirects, listeners and deferred death. A Probe logs each handler call, its updates and
 * its destructor into a shared Log, and flags choose whether each handler reports the event as
 * handled. An Observer connects to an entity's signals through the signal registry and logs each
 * emission. Every test compares the final log with the sequence it expects. Dispatch order is
 * checked by these logs: the entity's own handler, then its signal, then its listeners, then its
 * parent. Each step depends on the handled flag, the locks and any redirect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "gui/Conflux_t.h"
#include "gui/Entity.h"

namespace {

// Keeps a log of what happened, shared by the entities and observers of one test.
using Log = std::vector<std::string>;

// An entity whose press, release and focus-gained handlers answer as told, and whose
// destructor and updates leave traces.
class Probe : public Entity {
 public:
  // Joins live() so TearDown can delete any probe that the app did not delete.
  Probe(const std::string& name, Log& log, Entity* parent = nullptr) : Entity(parent), name(name), log(log) {
    live().insert(this);
  }
  ~Probe() override {
    live().erase(this);
    log.push_back("deleted " + name);
  }
  static std::set<Probe*>& live() {
    static std::set<Probe*> probes;
    return probes;
  }

  // With logArrivals set, the log shows every event that reaches this probe, even when no handler
  // runs; the log shows the kind as a number.
  void dispatchEvent(InputEvent& event, bool toParent) override {
    if (logArrivals) log.push_back(name + " got " + std::to_string(event.kind));
    Entity::dispatchEvent(event, toParent);
  }

  bool mousePressed(InputEvent& event) override {
    log.push_back(name + " handler press");
    // When handlesPress is false, the base Entity result decides, and the event is passed on.
    return handlesPress ? true : Entity::mousePressed(event);
  }
  bool mouseReleased(InputEvent& event) override {
    log.push_back(name + " handler release");
    return handlesRelease ? true : Entity::mouseReleased(event);
  }
  bool keyReleased(InputEvent& event) override {
    log.push_back(name + " handler key release");
    return handlesKeyRelease ? true : Entity::keyReleased(event);
  }
  // Always reports the event as handled, which the focus test uses to check that no signal fires.
  bool focusGained(InputEvent& event) override {
    log.push_back(name + " handler focus gained");
    return true;
  }
  void update(float dt) override { log.push_back("update " + name + " " + std::to_string(dt)); }

  std::string name;
  Log& log;
  bool handlesPress = false;
  bool handlesRelease = false;
  bool handlesKeyRelease = false;
  bool logArrivals = false;
};

// Listens to the signals of entities and writes each emission to the log.
class Observer : public Principis {
 public:
  explicit Observer(Log& log) : log(log) {}
  void watch(Entity* entity, const char* signal) {
    // The id argument passed to heard is what the tests compare against the id of the emitting
    // entity.
    getSignalRegistry()->connect(entity, signal, this, &Observer::heard);
    names[entity] = signal;
  }
  void watchDying(Entity* entity, const std::string& name) {
    // The name given here is bound at connection and comes back as heardDying's argument.
    getSignalRegistry()->connect(entity, "dying", this, &Observer::heardDying, name);
  }
  void heard(InputEvent& event, int id) { log.push_back("signal from " + std::to_string(id)); }
  void heardDying(std::string name) { log.push_back("dying " + name); }

  Log& log;
  std::map<Entity*, std::string> names;
};

// initialized is set so that tick() deletes and updates without a full initialize().
class EntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new Conflux_t();
    app->initialized = true;
  }
  void TearDown() override {
    // Iterates over a copy, because each delete erases its probe from live().
    std::set<Probe*> rest = Probe::live();
    for (Probe* p : rest) delete p;
    delete app;
  }
  Probe* make(const std::string& name, Entity* parent = nullptr) { return new Probe(name, log, parent); }
  static InputEvent event(int32_t kind) {
    InputEvent e;
    e.kind = kind;
    return e;
  }
  std::string idOf(Entity* e) { return std::to_string(e->id); }

  Conflux_t* app = nullptr;
  Log log;
};

// Ids are consecutive in creation order, and every entity joins the app's updatables when it is
// constructed. A new Entity is not a widget and refuses focus.
TEST_F(EntityTest, ConstructionNumbersJoinsTheUpdatedSetAndTheParent) {
  Probe* a = make("a");
  Probe* b = make("b", a);
  EXPECT_EQ(b->id, a->id + 1);
  EXPECT_EQ(app->updatables.count(a), 1u);
  EXPECT_EQ(app->updatables.count(b), 1u);
  EXPECT_EQ(b->parent, a);
  ASSERT_EQ(a->children.size(), 1u);
  EXPECT_EQ(a->children[0], b);
  EXPECT_FALSE(a->isWidget());
  EXPECT_EQ(a->focusBehavior, RefuseFocus);
}

// Once the child handles the press, only its handler and its own signal run. The listener and the
// parent, which both could receive it, never do.
TEST_F(EntityTest, HandledPressFiresOnceBecomesHandledAndStopsThere) {
  Probe* parent = make("parent");
  Probe* child = make("child", parent);
  Probe* listener = make("listener");
  child->addListener(listener, MousePress);
  child->handlesPress = true;
  Observer observer(log);
  observer.watch(child, "mouse pressed");
  observer.watch(parent, "mouse pressed");

  InputEvent e = event(MousePress);
  child->dispatchEvent(e, true);
  EXPECT_TRUE(e.handled);
  EXPECT_EQ(log, (Log{"child handler press", "signal from " + idOf(child)}));
}

// An unhandled press runs, in order, the child's handler and signal, then the listener's, then the
// parent's; the event still ends unhandled.
TEST_F(EntityTest, UnhandledPressFiresFromTheDefaultThenGoesToListenersAndParent) {
  Probe* parent = make("parent");
  Probe* child = make("child", parent);
  Probe* listener = make("listener");
  child->addListener(listener, MousePress | MouseRelease);
  Observer observer(log);
  observer.watch(child, "mouse pressed");
  observer.watch(listener, "mouse pressed");
  observer.watch(parent, "mouse pressed");

  InputEvent e = event(MousePress);
  child->dispatchEvent(e, true);
  EXPECT_FALSE(e.handled);
  EXPECT_EQ(log,
            (Log{"child handler press", "signal from " + idOf(child), "listener handler press",
                 "signal from " + idOf(listener), "parent handler press", "signal from " + idOf(parent)}));
}

// Only kinds in a listener's mask reach it. MouseMove matches no mask and reaches nobody, and the
// press listener's parent never gets what its child heard as a listener.
TEST_F(EntityTest, ListenersOnlyHearTheKindsOfTheirMaskAndNeverPassToTheirParent) {
  Probe* source = make("source");
  Probe* listenerParent = make("listener parent");
  Probe* pressListener = make("press listener", listenerParent);
  Probe* stateListener = make("state listener");
  source->addListener(pressListener, MousePress | MouseRelease);
  source->addListener(stateListener, ModifierState);
  for (Probe* p : {pressListener, stateListener, listenerParent}) p->logArrivals = true;

  for (int32_t kind : {MousePress, MouseRelease, MouseMove, ModifierState}) {
    InputEvent e = event(kind);
    source->dispatchEvent(e, false);
  }
  EXPECT_EQ(log, (Log{"source handler press", "press listener got 1", "press listener handler press",
                      "source handler release", "press listener got 2", "press listener handler release",
                      "state listener got 256"}));
}

// The "key released" signal fires the same way whether the handler handled the event or left it to
// the default.
TEST_F(EntityTest, AHandledKeyReleaseFiresTheSameSignalAsTheDefault) {
  Probe* handling = make("handling");
  Probe* passing = make("passing");
  handling->handlesKeyRelease = true;
  Observer observer(log);
  observer.watch(handling, "key released");
  observer.watch(passing, "key released");
  InputEvent a = event(KeyRelease);
  InputEvent b = event(KeyRelease);
  handling->dispatchEvent(a, false);
  passing->dispatchEvent(b, false);
  EXPECT_EQ(log, (Log{"handling handler key release", "signal from " + idOf(handling),
                      "passing handler key release", "signal from " + idOf(passing)}));
}

// A handled FocusGained event emits no "focus gained" signal.
TEST_F(EntityTest, HandledFocusKindsFireNoSignal) {
  Probe* p = make("p");
  Observer observer(log);
  observer.watch(p, "focus gained");
  InputEvent e = event(FocusGained);
  p->dispatchEvent(e, false);
  EXPECT_TRUE(e.handled);
  EXPECT_EQ(log, (Log{"p handler focus gained"}));
}

// A general lock skips the child's handler and its signal. The listener and the parent are still
// reached.
TEST_F(EntityTest, GeneralLockSkipsHandlersButNotListenersOrParent) {
  Probe* parent = make("parent");
  Probe* child = make("child", parent);
  Probe* listener = make("listener");
  child->addListener(listener, MousePress);
  child->handlesPress = true;
  Observer observer(log);
  observer.watch(child, "mouse pressed");
  child->changeLockCount(1);
  EXPECT_TRUE(child->locked());

  InputEvent e = event(MousePress);
  child->dispatchEvent(e, true);
  EXPECT_EQ(log, (Log{"listener handler press", "parent handler press"}));
}

// A MousePress lock hands the press to the parent. The release is still handled by the child.
TEST_F(EntityTest, KindLockSkipsOnlyItsKind) {
  Probe* parent = make("parent");
  Probe* child = make("child", parent);
  child->handlesPress = true;
  child->handlesRelease = true;
  child->changeMousePressLockCount(1);
  InputEvent press = event(MousePress);
  InputEvent release = event(MouseRelease);
  child->dispatchEvent(press, true);
  child->dispatchEvent(release, true);
  EXPECT_TRUE(release.handled);
  EXPECT_EQ(log, (Log{"parent handler press", "child handler release"}));
}

TEST_F(EntityTest, LocksCoverTheSubtreeAsItStandsAndNeverGoBelowZero) {
  Probe* parent = make("parent");
  Probe* child = make("child", parent);
  std::string result;
  // "lock" adds one to every entity in the subtree as it stands now. A child added afterwards
  // stays unlocked.
  EXPECT_TRUE(parent->command("lock", {}, result));
  EXPECT_EQ(child->lockCount, 1);
  Probe* late = make("late", parent);
  EXPECT_FALSE(late->locked());

  // Unlocking the parent must not push the late child below zero.
  EXPECT_TRUE(parent->command("unlock", {}, result));
  EXPECT_EQ(parent->lockCount, 0);
  EXPECT_EQ(child->lockCount, 0);
  EXPECT_EQ(late->lockCount, 0);
  EXPECT_FALSE(late->locked());

  // Nested locks stack.
  parent->command("lock", {"MousePress"}, result);
  parent->command("lock", {"MousePress"}, result);
  parent->command("unlock", {"MousePress"}, result);
  EXPECT_TRUE(child->mousePressLocked());
  parent->command("unlock", {"MousePress"}, result);
  EXPECT_FALSE(child->mousePressLocked());
}

TEST_F(EntityTest, UnlockWithoutLockIsReportedNotFatal) {
  Probe* p = make("p");
  std::string result;
  errorPrinter.capturing = true;
  errorPrinter.captureBuffer.clear();
  // The command returns true but writes "unlock without a matching lock", and the count stays at
  // 0.
  EXPECT_TRUE(p->command("unlock", {"MouseMove"}, result));
  errorPrinter.capturing = false;
  EXPECT_NE(errorPrinter.captureBuffer.find("unlock without a matching lock"), std::string::npos);
  EXPECT_EQ(p->mouseMoveLockCount, 0);
  EXPECT_FALSE(p->mouseMoveLocked());
}

TEST_F(EntityTest, LockCommandsNameOnlyTheGeneralAndFourMouseLocks) {
  Probe* p = make("p");
  std::string result;
  struct {
    const char* argument;
    int32_t Entity::*count;
  } cases[] = {{"MousePress", &Entity::mousePressLockCount},
               {"MouseRelease", &Entity::mouseReleaseLockCount},
               {"MouseDrag", &Entity::mouseDragLockCount},
               {"MouseMove", &Entity::mouseMoveLockCount}};
  for (const auto& c : cases) {
    // Extra arguments after the first are ignored.
    EXPECT_TRUE(p->command("lock", {c.argument, "ignored"}, result)) << c.argument;
    EXPECT_EQ(p->*c.count, 1) << c.argument;
  }
  // KeyPress is not a lockable kind, and both the kind and the command name must match their case
  // exactly; each of these returns false and changes no count.
  EXPECT_FALSE(p->command("lock", {"KeyPress"}, result));
  EXPECT_FALSE(p->command("lock", {"mousepress"}, result));
  EXPECT_EQ(p->keyPressLockCount, 0);
  EXPECT_FALSE(p->command("Lock", {}, result));
  EXPECT_EQ(p->lockCount, 0);
}

TEST_F(EntityTest, SetFocusBehaviorTakesExactlyOneExactWord) {
  Probe* p = make("p");
  std::string result;
  EXPECT_TRUE(p->command("setFocusBehavior", {"AcceptFocus"}, result));
  EXPECT_TRUE(p->acceptsFocus());
  EXPECT_TRUE(p->command("setFocusBehavior", {"IgnoreFocus"}, result));
  EXPECT_TRUE(p->ignoresFocus());

  errorPrinter.capturing = true;
  errorPrinter.captureBuffer.clear();
  // Each wrong form still returns true but reports "failed, incorrect arguments" and keeps the
  // previous IgnoreFocus.
  EXPECT_TRUE(p->command("setFocusBehavior", {"acceptfocus"}, result));
  EXPECT_TRUE(p->command("setFocusBehavior", {"AcceptFocus", "RefuseFocus"}, result));
  EXPECT_TRUE(p->command("setFocusBehavior", {}, result));
  errorPrinter.capturing = false;
  EXPECT_NE(errorPrinter.captureBuffer.find("failed, incorrect arguments"), std::string::npos);
  EXPECT_TRUE(p->ignoresFocus());

  EXPECT_TRUE(p->command("setFocusBehavior", {"RefuseFocus"}, result));
  EXPECT_FALSE(p->acceptsFocus());
  EXPECT_FALSE(p->ignoresFocus());
}

// The redirect target receives the event instead of a, ahead of a's lock, its handler and its
// listener. b's death clears the redirect, and once a is unlocked it handles the press itself.
TEST_F(EntityTest, RedirectTakesEverythingUntilItsTargetDies) {
  Probe* a = make("a");
  Probe* b = make("b");
  Probe* listener = make("listener");
  a->addListener(listener, MousePress);
  a->handlesPress = true;
  a->changeLockCount(1);
  a->setEventRedirect(b);

  InputEvent e = event(MousePress);
  a->dispatchEvent(e, false);
  EXPECT_EQ(log, (Log{"b handler press"}));

  b->die();
  EXPECT_EQ(a->eventRedirect, nullptr);
  a->changeLockCount(-1);
  log.clear();
  InputEvent again = event(MousePress);
  a->dispatchEvent(again, false);
  EXPECT_EQ(log, (Log{"a handler press"}));
}

TEST_F(EntityTest, DyingListenersAreForgottenAndDuplicatesRemovedOneAtATime) {
  Probe* source = make("source");
  Probe* listener = make("listener");
  Probe* other = make("other");
  source->addListener(listener, MousePress);
  source->addListener(other, MousePress);
  source->addListener(listener, MousePress);
  // removeListener drops only the first entry for that listener and keeps the order of the rest.
  source->removeListener(listener);
  ASSERT_EQ(source->listeners.size(), 2u);
  EXPECT_EQ(source->listeners[0].listener, other);
  EXPECT_EQ(source->listeners[1].listener, listener);

  // A listener's death removes all of its remaining entries from the source.
  listener->die();
  ASSERT_EQ(source->listeners.size(), 1u);
  EXPECT_EQ(source->listeners[0].listener, other);
}

TEST_F(EntityTest, TreeOperationsKeepOrderAndReportMisses) {
  Probe* a = make("a");
  Probe* b = make("b");
  Probe* c = make("c", a);
  // setParent takes c out of a's children, so a later removeChild(c) on a returns false.
  c->setParent(b);
  EXPECT_TRUE(a->children.empty());
  ASSERT_EQ(b->children.size(), 1u);
  EXPECT_EQ(c->parent, b);
  EXPECT_FALSE(a->removeChild(c));
  b->addChild(a);
  b->addChild(c);
  // removeChild returns true and keeps the order of the remaining children, leaving {a, c} after
  // the first c is removed.
  EXPECT_TRUE(b->removeChild(c));
  EXPECT_EQ(b->children, (std::vector<Entity*>{a, c}));
  c->setParent(nullptr);
  EXPECT_EQ(c->parent, nullptr);
  EXPECT_EQ(b->children, (std::vector<Entity*>{a}));
}

TEST_F(EntityTest, DieWalksTheTreeAndDeletesAtTheNextTick) {
  Probe* parent = make("parent");
  Probe* first = make("first", parent);
  Probe* second = make("second", parent);
  Observer observer(log);
  observer.watchDying(parent, "parent");
  observer.watchDying(first, "first");
  observer.watchDying(second, "second");

  // die() emits "dying" for the parent and then for each child in order, and empties the parent's
  // children list. The children keep their parent pointer, and all three wait in pendingDeletions.
  parent->die();
  EXPECT_EQ(log, (Log{"dying parent", "dying first", "dying second"}));
  EXPECT_TRUE(parent->children.empty());
  EXPECT_EQ(first->parent, parent);
  EXPECT_EQ(app->pendingDeletions, (std::set<Entity*>{parent, first, second}));

  // Still updated in the frame it died in, gone at the next tick, never updated after.
  log.clear();
  // Entities that died this frame are still updated; the next tick deletes each once and updates
  // none.
  app->update(1.0f);
  EXPECT_EQ(log.size(), 3u);
  log.clear();
  app->tick(1.0f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "deleted parent"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "deleted first"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "deleted second"), 1);
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("update", 0) == 0; }),
      0);
  EXPECT_TRUE(app->updatables.empty());
  EXPECT_TRUE(app->pendingDeletions.empty());
}

}  // namespace

/*
 * Tests for SignalRegistry_t, which connects a sender's named signal to member functions, free
 * relay functions or named slots on receivers. Emission runs functors in connection order and then
 * relays to slots. An argument count that does not match is reported and that connection is
 * skipped. Bound values replace emitted arguments and are stored as the registry's own copies.
 * Numbers and class pointers convert, and other mismatched types are reported. Destroying a
 * Principis removes it as both sender and receiver. Listeners may connect, disconnect or destroy
 * objects while an emission is running, and runaway relay cycles are cut off at a nesting limit.
 * Listeners record what happened in one shared journal, and diagnostics are compared against
 * captured stdout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/OrvelString.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "gui/InputEvent.h"
#include "geometry/Vertex.h"

namespace {
// Runs body while capturing stdout through googletest's internal capture, so tests can compare
// what the registry printed.
std::string stdoutOf(const std::function<void()>& body) {
  testing::internal::CaptureStdout();
  body();
  return testing::internal::GetCapturedStdout();
}

// Everything the listeners below do is appended to one shared log.
std::vector<std::string> journal;

// Each method appends its receiver's name, the method and its arguments to the journal. The tests
// check which connection ran, in what order and with what values.
class Node : public Principis {
 public:
  explicit Node(std::string n) : name(std::move(n)) {}
  std::string name;

  void ping() { journal.push_back(name + ".ping"); }
  void id(unsigned int v) { journal.push_back(name + ".id " + toString(v)); }
  void state(int v) { journal.push_back(name + ".state " + toString(v)); }
  void pair(int a, bool b) { journal.push_back(name + ".pair " + toString(a) + " " + toString(b)); }
  void moved(float x, float y) { journal.push_back(name + ".moved " + toString(x) + " " + toString(y)); }
  void four(float a, float b, float c, float d) {
    journal.push_back(name + ".four " + toString(Vertex<4, float>(a, b, c, d)));
  }
  void text(std::string s) {
    journal.push_back(name + ".text " + s);
    // The string was taken by value, so the change never reaches the next listener, which still
    // logs the original text.
    s += "!";  // a change to its own copy only
  }
  void ctext(const char* s) { journal.push_back(name + ".ctext " + s); }
  void event(InputEvent& e, unsigned int entity) {
    journal.push_back(name + ".event " + toString(e.keyCode) + " handled " + toString(e.handled) + " id " +
                      toString(entity));
    // Marks the shared event, so a later listener that takes it by reference sees handled 1.
    e.handled = true;
  }
  void eventCopy(InputEvent e) {
    journal.push_back(name + ".copy handled " + toString(e.handled));
    e.handled = true;
  }
  void pointer(Node* n) {
    std::string who = "none";
    if (n) who = n->name;
    journal.push_back(name + ".pointer " + who);
  }
  virtual void greet() { journal.push_back(name + ".greet base"); }
};

class LoudNode : public Node {
 public:
  using Node::Node;
  void greet() override { journal.push_back(name + ".greet loud"); }
};

// Connects its virtual greet in the base constructor, as library components do.
class Component : public Principis {
 public:
  // Connects during the base constructor, before any derived part exists. The call happens later,
  // after construction has finished, so FontComponent's override runs.
  explicit Component(Principis* library) {
    getSignalRegistry()->connect(library, "register", this, &Component::hello);
  }
  virtual void hello() { journal.push_back("component base"); }
};
class FontComponent : public Component {
 public:
  using Component::Component;
  void hello() override { journal.push_back("font component"); }
};

class Signals : public testing::Test {
 protected:
  // The journal is global, so it is cleared before each test. The fixture's registry is the one
  // getSignalRegistry() returns during the test.
  void SetUp() override { journal.clear(); }
  SignalRegistry_t registry;
  Node a{"a"}, b{"b"}, c{"c"};
};

using Log = std::vector<std::string>;
}  // namespace

TEST_F(Signals, FunctorsRunInConnectionOrderDuplicatesIncluded) {
  registry.connect(&a, "tick", &b, &Node::ping);
  registry.connect(&a, "tick", &c, &Node::ping);
  registry.connect(&a, "tick", &b, &Node::ping);
  registry.callSignal(&a, "tick");
  EXPECT_EQ(journal, (Log{"b.ping", "c.ping", "b.ping"}));
  // Duplicate connections are kept and each one runs.
  EXPECT_EQ(registry.connectionCount(&a, "tick"), 3u);
}

TEST_F(Signals, UnconnectedSignalsDoNothing) {
  EXPECT_EQ(stdoutOf([&] { registry.callSignal(&a, "nothing", 5); }), "");
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(registry.connectionCount(&a, "nothing"), 0u);
}

TEST_F(Signals, ArityRule) {
  // A parameterless target ignores the emitted value. A one-parameter target takes it, and a bound
  // value replaces it. Only the two-parameter target is reported and skipped.
  registry.connect(&a, "checked state changed", &b, &Node::ping);  // no parameters: always runs
  registry.connect(&a, "checked state changed", &b, &Node::state);
  registry.connect(&a, "checked state changed", &c, &Node::pair);       // wrong arity: reported, skipped
  registry.connect(&a, "checked state changed", &c, &Node::state, 99);  // bound: its own value
  const std::string out = stdoutOf([&] { registry.callSignal(&a, "checked state changed", 1); });
  EXPECT_EQ(out, "\nWrong number of arguments to for signal call \"checked state changed\"");
  EXPECT_EQ(journal, (Log{"b.ping", "b.state 1", "c.state 99"}));

  journal.clear();
  // The reverse case also applies: a target that wants one value from an emission that carries
  // none is reported, while ping still runs.
  registry.connect(&a, "tick", &b, &Node::state);
  registry.connect(&a, "tick", &c, &Node::ping);
  EXPECT_EQ(stdoutOf([&] { registry.callSignal(&a, "tick"); }),
            "\nWrong number of arguments to for signal call \"tick\"");
  EXPECT_EQ(journal, (Log{"c.ping"}));
}

TEST_F(Signals, BoundValuesReplaceEmittedArguments) {
  // Bound values of other numeric types (double, long long, int, unsigned long) convert to each
  // target's parameter types. The emitted 0.25 and -0.5 are never used.
  registry.connect(&a, "resizer dragged", &b, &Node::moved, 1.5, 2.5);
  registry.connect(&a, "resizer dragged", &b, &Node::pair, 7LL, true);
  registry.connect(&a, "resizer dragged", &b, &Node::four, 1.0, 2.0, 3.0, 4.0);
  registry.connect(&a, "resizer dragged", &b, &Node::four, 5, 6.0, 7.0, 8.0);
  registry.connect(&a, "resizer dragged", &b, &Node::state, 3ul);
  registry.connect(&a, "resizer dragged", &b, &Node::pointer, &c);
  registry.callSignal(&a, "resizer dragged", 0.25f, -0.5f);
  EXPECT_EQ(journal, (Log{"b.moved 1.5 2.5", "b.pair 7 1", "b.four (1,2,3,4)", "b.four (5,6,7,8)",
                          "b.state 3", "b.pointer c"}));
}

TEST_F(Signals, BoundTextsAreOwnedCopies) {
  {
    std::string temporary = "from a temporary";
    // The pointer belongs to a string that is destroyed before either call. The logged text proves
    // the registry kept its own copy.
    registry.connect(&a, "go", &b, &Node::ctext, temporary.c_str());
    registry.connect(&a, "go", &b, &Node::text, std::string("bound"));
  }
  registry.callSignal(&a, "go");
  registry.callSignal(&a, "go");
  EXPECT_EQ(journal,
            (Log{"b.ctext from a temporary", "b.text bound", "b.ctext from a temporary", "b.text bound"}));
}

TEST_F(Signals, ArgumentsConvertBetweenNumbersButNotOtherTypes) {
  registry.connect(&a, "dimensions changed", &b, &Node::state);  // int target, unsigned emission
  registry.connect(&a, "dimensions changed", &b, &Node::id);
  registry.connect(&a, "dimensions changed", &c, &Node::text);
  const std::string out = stdoutOf([&] { registry.callSignal(&a, "dimensions changed", 12u); });
  EXPECT_EQ(journal, (Log{"b.state 12", "b.id 12"}));
  // rfind with position 0 checks that the output starts with the report; the string target is
  // reported and not run.
  EXPECT_EQ(out.rfind("\n<!>Arguments of \"<!><!>dimensions changed<!><!>\" do not fit", 0), 0u) << out;
}

TEST_F(Signals, ObjectPointersConvertAlongTheClassHierarchy) {
  class Picky : public Node {
   public:
    using Node::Node;
    void loud(LoudNode* n) {
      std::string who = "none";
      if (n) who = n->name;
      journal.push_back(name + ".loud " + who);
    }
  } picky("p");
  LoudNode loud("l");
  registry.connect(&a, "selected item changed", &b, &Node::pointer);
  // &Picky::loud takes a LoudNode*. A LoudNode* fits both targets, and nullptr reaches both as
  // "none".
  registry.connect(&a, "selected item changed", &picky, &Picky::loud);
  registry.callSignal(&a, "selected item changed", &loud);    // derived pointer to both
  registry.callSignal(&a, "selected item changed", nullptr);  // none selected
  EXPECT_EQ(journal, (Log{"b.pointer l", "p.loud l", "b.pointer none", "p.loud none"}));
  journal.clear();
  Node* plain = &c;
  std::string out = stdoutOf([&] { registry.callSignal(&a, "selected item changed", plain); });
  // A Node* whose object is not a LoudNode converts for pointer but is refused for loud.
  EXPECT_EQ(journal, (Log{"b.pointer c"}));  // a plain node is no LoudNode: reported, not run
  EXPECT_NE(out.find("do not fit"), std::string::npos);
}

TEST_F(Signals, ReferenceAndCopyForms) {
  registry.connect(&a, "key pressed", &b, &Node::event);
  registry.connect(&a, "key pressed", &c, &Node::event);
  InputEvent e;
  e.keyCode = 65307;
  // An lvalue is passed by reference, so c sees b's change and the caller's e comes back handled.
  registry.callSignal(&a, "key pressed", e, 4u);
  EXPECT_EQ(journal, (Log{"b.event 65307 handled 0 id 4", "c.event 65307 handled 1 id 4"}));
  EXPECT_TRUE(e.handled);

  journal.clear();
  e.handled = false;
  registry.connect(&a, "mouse scrolled", &b, &Node::event);
  registry.connect(&a, "mouse scrolled", &c, &Node::event);
  // An rvalue is copied separately for each listener, so both see handled 0 and the caller's e
  // stays false.
  registry.callSignal(&a, "mouse scrolled", InputEvent(e), 0u);  // copy form: a fresh copy each
  EXPECT_EQ(journal, (Log{"b.event 65307 handled 0 id 0", "c.event 65307 handled 0 id 0"}));
  EXPECT_FALSE(e.handled);

  journal.clear();
  class Console : public Node {
   public:
    using Node::Node;
    void command(OrvelString s) { journal.push_back(name + ".command " + s); }
  } console("console");
  registry.connect(&a, "console command entered", &b, &Node::text);
  registry.connect(&a, "console command entered", &console, &Console::command);
  // OrvelString and std::string each convert to the other's parameter type.
  registry.callSignal(&a, "console command entered", OrvelString("help"));
  registry.callSignal(&a, "console command entered", std::string("quit"));
  EXPECT_EQ(journal, (Log{"b.text help", "console.command help", "b.text quit", "console.command quit"}));

  journal.clear();
  registry.connect(&a, "file chosen", &b, &Node::text);
  registry.connect(&a, "file chosen", &c, &Node::text);
  registry.callSignal(&a, "file chosen", std::string("/tmp/x"));
  EXPECT_EQ(journal, (Log{"b.text /tmp/x", "c.text /tmp/x"}));
}

TEST_F(Signals, VirtualTargetsDispatchOnTheReceiver) {
  LoudNode loud("loud");
  // Connected through a Node* and &Node::greet, yet LoudNode's override runs, so the call
  // dispatches on the receiver.
  registry.connect(&a, "hi", static_cast<Node*>(&loud), &Node::greet);
  registry.callSignal(&a, "hi");
  FontComponent font(&a);
  registry.callSignal(&a, "register");
  EXPECT_EQ(journal, (Log{"loud.greet loud", "font component"}));
}

TEST_F(Signals, NamesCompareExactly) {
  registry.connect(&a, "mouse pressed", &b, &Node::ping);
  registry.callSignal(&a, "Mouse Pressed");
  registry.callSignal(&a, "mousepressed");
  EXPECT_TRUE(journal.empty());
}

TEST_F(Signals, Disconnect) {
  registry.connect(&a, "tick", &b, &Node::ping);
  registry.connect(&a, "tick", &c, &Node::ping);
  registry.connect(&a, "tick", &b, &Node::ping);
  // Removes only the earliest matching connection, leaving c then the later b.
  registry.disconnect(&a, "tick", &b, &Node::ping);
  registry.callSignal(&a, "tick");
  EXPECT_EQ(journal, (Log{"c.ping", "b.ping"}));

  // A different function, an unknown signal, or a match already removed each print the same
  // report.
  EXPECT_EQ(stdoutOf([&] { registry.disconnect(&a, "tick", &b, &Node::greet); }),
            "\nDisconnect called for signal \"tick\" but no connection found");
  EXPECT_EQ(stdoutOf([&] { registry.disconnect(&a, "never", &b, &Node::ping); }),
            "\nDisconnect called for signal \"never\" but no connection found");
  registry.disconnect(&a, "tick", &b, &Node::ping);
  EXPECT_EQ(stdoutOf([&] { registry.disconnect(&a, "tick", &b, &Node::ping); }),
            "\nDisconnect called for signal \"tick\" but no connection found");
  EXPECT_EQ(registry.connectionCount(&a, "tick"), 1u);
}

TEST_F(Signals, RemovingAReceiverKeepsTheOthersInOrder) {
  auto gone = std::make_unique<Node>("gone");
  registry.connect(&a, "tick", &b, &Node::ping);
  registry.connect(&a, "tick", gone.get(), &Node::ping);
  registry.connect(&a, "tick", &c, &Node::ping);
  // The object is a sender on two signals, one of them connected to itself, and a receiver on a's
  // tick. Destroying it must clear all of these.
  registry.connect(gone.get(), "tick", gone.get(), &Node::ping);  // to itself
  registry.connect(gone.get(), "tock", &b, &Node::ping);
  Node* raw = gone.get();
  gone.reset();
  EXPECT_FALSE(registry.knows(raw));
  registry.callSignal(&a, "tick");
  EXPECT_EQ(journal, (Log{"b.ping", "c.ping"}));
}

TEST_F(Signals, RemovingASenderLeavesReceiversConsistent) {
  auto sender = std::make_unique<Node>("s");
  registry.connect(sender.get(), "tick", &b, &Node::ping);
  registry.connect(sender.get(), "tick", &b, &Node::id, 1u);
  sender.reset();
  // b's index still names the gone sender; removing b must tolerate that.
  auto receiver = std::make_unique<Node>("r");
  registry.connect(&a, "tick", receiver.get(), &Node::ping);
  // Destroying the receiver prints nothing even though b's records still mention the destroyed
  // sender.
  EXPECT_EQ(stdoutOf([&] { receiver.reset(); }), "");
  registry.removeObject(&b);
  EXPECT_FALSE(registry.knows(&b));
  Node never("never");
  // Removing an object the registry never saw is allowed.
  registry.removeObject(&never);
  registry.callSignal(&a, "tick");
  // The only listener on a's tick was the destroyed receiver, so nothing runs.
  EXPECT_TRUE(journal.empty());
}

TEST_F(Signals, RelaySignalForms) {
  registry.connect(&b, "dimensions changed", &c, &Node::id);
  registry.connect(&b, "family color changed", &c, &Node::ping);
  // a's "tick" becomes b's "family color changed"; a's "dimensions changed" becomes b's own with b's id.
  registry.connect(&a, "tick", &b, &relaySignal, "family color changed");
  // a's "tick" re-emits b's "family color changed" with no value. a's "dimensions changed"
  // re-emits b's own with 17, replacing the emitted 3.
  registry.connect(&a, "dimensions changed", &b, &relaySignal, "dimensions changed", 17u);
  registry.callSignal(&a, "tick");
  registry.callSignal(&a, "dimensions changed", 3u);
  EXPECT_EQ(journal, (Log{"c.ping", "c.id 17"}));

  // A relay without a value into a signal whose listener wants one is reported.
  journal.clear();
  registry.connect(&a, "tick", &b, &relaySignal, "dimensions changed");
  EXPECT_EQ(stdoutOf([&] { registry.callSignal(&a, "tick"); }),
            "\nWrong number of arguments to for signal call \"dimensions changed\"");
  EXPECT_EQ(journal, (Log{"c.ping"}));
  // The cast selects the relay form that takes only a name, matching the connection made just
  // above.
  registry.disconnect(&a, "tick", &b, static_cast<void (*)(Principis*, const char*)>(&relaySignal));
  registry.callSignal(&a, "tick");
}

TEST_F(Signals, Slots) {
  EXPECT_FALSE(registry.hasSlot(&b, "fold"));
  // Triggering a slot that was never added does nothing, but it records an empty entry, so hasSlot
  // turns true.
  registry.triggerSlot(&b, "fold", 1u);
  EXPECT_TRUE(registry.hasSlot(&b, "fold"));  // a trigger files an empty list

  registry.addSlot(&c, "unfold", &Node::id);
  EXPECT_TRUE(registry.hasSlot(&c, "unfold"));
  registry.triggerSlot(&c, "unfold", 5u);
  EXPECT_EQ(journal, (Log{"c.id 5"}));

  EXPECT_EQ(stdoutOf([&] { registry.triggerSlot(&c, "unfold", 1, 2); }),
            "\n<!>Wrong number of arguments to slot trigger \"<!><!>unfold<!><!>\"<!>");

  auto owner = std::make_unique<Node>("owner");
  registry.addSlot(owner.get(), "fold", &Node::id);
  Node* raw = owner.get();
  owner.reset();
  // Destroying the owner removes its slots.
  EXPECT_FALSE(registry.hasSlot(raw, "fold"));
}

TEST_F(Signals, RelaysToSlotsRunAfterTheFunctors) {
  registry.addSlot(&c, "fold", &Node::id);
  registry.addSlot(&b, "fold", &Node::id);
  registry.connectSignalToSlot(&a, "selected", &c, "fold");
  registry.connectSignalToSlot(&a, "selected", &b, "fold");
  registry.connectSignalToSlot(&a, "selected", &b, "missing");  // nothing there: nothing happens
  registry.connect(&a, "selected", &b, &Node::ping);
  EXPECT_EQ(stdoutOf([&] { registry.callSignal(&a, "selected", 8u); }), "");
  // The functor runs before any relay, even though it was connected last. Slot relays follow in
  // their connection order, and the missing slot is silent.
  EXPECT_EQ(journal, (Log{"b.ping", "c.id 8", "b.id 8"}));

  journal.clear();
  {
    Node gone("gone");
    registry.addSlot(&gone, "fold", &Node::id);
    registry.connectSignalToSlot(&a, "selected", &gone, "fold");
  }
  registry.callSignal(&a, "selected", 9u);
  // The slot on the destroyed object is skipped silently, and the earlier listeners run unchanged.
  EXPECT_EQ(journal, (Log{"b.ping", "c.id 9", "b.id 9"}));
}

TEST_F(Signals, NamedValues) {
  // An unset name reads as 0. removeObject clears the object's named values too.
  EXPECT_EQ(registry.getNamedValue<int>(&a, "x"), 0);
  registry.setNamedValue<long long>(&a, "x", -5);
  EXPECT_EQ(registry.getNamedValue<long long>(&a, "x"), -5);
  registry.removeObject(&a);
  EXPECT_EQ(registry.getNamedValue<int>(&a, "x"), 0);
}

// Listeners that change the registry while it walks their list.
namespace {
// Logs its name and then runs action, so a test can change the registry from inside a listener.
class Mutator : public Principis {
 public:
  std::function<void()> action;
  std::string name;
  void run() {
    journal.push_back(name);
    if (action) action();
  }
};
}  // namespace

TEST_F(Signals, ListenerAddedDuringEmissionRunsInTheSameEmission) {
  Mutator adder;
  adder.name = "adder";
  adder.action = [&] {
    // Clears itself first so that the new listener is added only once.
    adder.action = nullptr;
    registry.connect(&a, "tick", &c, &Node::ping);
  };
  registry.connect(&a, "tick", &adder, &Mutator::run);
  registry.connect(&a, "tick", &b, &Node::ping);
  registry.callSignal(&a, "tick");
  // The listener added during the emission runs at the end of that same emission.
  EXPECT_EQ(journal, (Log{"adder", "b.ping", "c.ping"}));
}

TEST_F(Signals, SelfDisconnectDoesNotSkipTheNextListener) {
  Mutator leaver;
  leaver.name = "leaver";
  leaver.action = [&] { registry.disconnect(&a, "tick", &leaver, &Mutator::run); };
  registry.connect(&a, "tick", &leaver, &Mutator::run);
  registry.connect(&a, "tick", &b, &Node::ping);
  registry.callSignal(&a, "tick");
  registry.callSignal(&a, "tick");
  // The leaver runs once and b is not skipped in the first emission; after that only b is left.
  EXPECT_EQ(journal, (Log{"leaver", "b.ping", "b.ping"}));
  EXPECT_EQ(registry.connectionCount(&a, "tick"), 1u);
}

TEST_F(Signals, ReceiversDestroyedDuringEmissionAreNotRun) {
  auto later = std::make_unique<Node>("later");
  auto self = std::make_unique<Mutator>();
  self->name = "self";
  Mutator killer;
  killer.name = "killer";
  killer.action = [&] {
    later.reset();  // a listener further down
    self.reset();   // the listener that is running right now
  };
  registry.connect(&a, "tick", self.get(), &Mutator::run);
  // Runs killer from inside self's own call, so self is destroyed while it is still executing.
  self->action = [&] { killer.run(); };
  registry.connect(&a, "tick", &b, &Node::ping);
  registry.connect(&a, "tick", later.get(), &Node::ping);
  registry.connect(&a, "tick", &c, &Node::ping);
  registry.callSignal(&a, "tick");
  // The destroyed later listener is not called, while b and c, before and after it, still run.
  EXPECT_EQ(journal, (Log{"self", "killer", "b.ping", "c.ping"}));
}

TEST_F(Signals, SenderDestroyedDuringItsOwnEmission) {
  auto sender = std::make_unique<Node>("sender");
  Mutator killer;
  killer.name = "killer";
  killer.action = [&] { sender.reset(); };
  registry.connect(sender.get(), "tick", &killer, &Mutator::run);
  registry.connect(sender.get(), "tick", &b, &Node::ping);
  // The relay is connected before the slot exists; the slot is added afterwards.
  registry.connectSignalToSlot(sender.get(), "tick", &c, "fold");
  registry.addSlot(&c, "fold", &Node::ping);
  Node* raw = sender.get();
  registry.callSignal(raw, "tick");
  // Once the sender is gone, neither its remaining functor nor its slot relay runs.
  EXPECT_EQ(journal, (Log{"killer"}));
  EXPECT_FALSE(registry.knows(raw));
}

TEST_F(Signals, NestedEmissionRunsDepthFirst) {
  Mutator nester;
  nester.name = "outer";
  nester.action = [&] { registry.callSignal(&b, "inner"); };
  registry.connect(&a, "tick", &nester, &Mutator::run);
  registry.connect(&a, "tick", &c, &Node::ping);
  registry.connect(&b, "inner", &b, &Node::ping);
  registry.callSignal(&a, "tick");
  // The inner signal finishes completely before the outer emission moves on to c.
  EXPECT_EQ(journal, (Log{"outer", "b.ping", "c.ping"}));
}

TEST_F(Signals, ConnectionCyclesAreCutOff) {
  registry.connect(&a, "tick", &b, &relaySignal, "tock");
  registry.connect(&b, "tock", &a, &relaySignal, "tick");
  registry.connect(&b, "tock", &c, &Node::ping);
  const std::string out = stdoutOf([&] { registry.callSignal(&a, "tick"); });
  EXPECT_NE(out.find("the connections form a cycle"), std::string::npos);
  // Each pass around the a→b→a loop uses two nesting levels and logs c.ping once, so the journal
  // holds half of kMaxNesting.
  EXPECT_EQ(journal.size(), static_cast<size_t>(SignalRegistry_t::kMaxNesting / 2));
  journal.clear();
  // After the cut-off, emitting and connecting work normally again.
  registry.callSignal(&c, "tick");  // the registry is usable afterwards
  registry.connect(&c, "tick", &b, &Node::ping);
  registry.callSignal(&c, "tick");
  EXPECT_EQ(journal, (Log{"b.ping"}));
}

TEST_F(Signals, RegistryIsTheGlobalOneWhileItLives) { EXPECT_EQ(getSignalRegistry(), &registry); }

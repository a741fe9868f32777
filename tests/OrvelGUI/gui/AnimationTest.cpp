/*
 * Exercises keyframed animations, chains and transitions, all advanced by the application object's
 * tick, where dt is added to each running animation's time per frame, so keys at 0 and 20 are
 * crossed in 20 frames of dt 1. Animations are created with new and end through die; the
 * application object deletes them at a later tick, and TearDown runs two empty frames so deletions
 * from one test finish before the next. A Recorder connects through the signal registry and logs
 * each signal with an optional label, so tests can compare the exact order of starts, ticks, ends
 * and deaths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/SignalRegistry_t.h"
#include "gui/Animation.h"
#include "gui/AnimationChain.h"
#include "gui/Conflux_t.h"
#include "gui/Transition.h"

namespace {

// Used only by the cosine easing reference below.
const double kPi = 3.14159265358979323846;

// Writes every signal it is connected to into a shared log, tagged with a label.
class Recorder : public Principis {
 public:
  std::vector<std::string> log;
  // The logged entry is the signal name, or the label, a space and the signal name.
  void listen(Principis* sender, const std::string& signal, const std::string& label = "") {
    getSignalRegistry()->connect(sender, signal.c_str(), this, &Recorder::note,
                                 label.empty() ? signal : label + " " + signal);
  }
  void note(std::string entry) { log.push_back(entry); }
  bool heard(const std::string& entry) const {
    for (const std::string& e : log)
      if (e == entry) return true;
    return false;
  }
};

class AnimationTest : public ::testing::Test {
 protected:
  // The new object is not stored here; conflux is read right after, so its constructor must set
  // it; initialized is forced on so ticks run.
  static void SetUpTestSuite() {
    if (conflux == nullptr) new Conflux_t();
    conflux->initialized = true;
  }
  // One frame of the application object: deferred deletions, then every update.
  static void frame(float dt = 1.0f) { conflux->tick(dt); }
  // Two frames that advance no time but run deferred deletions twice, so an object that dies
  // during the first is gone after the second.
  static void settle() {
    frame(0.0f);
    frame(0.0f);
  }
  void TearDown() override { settle(); }

  static void listenAll(Recorder& r, Principis* a, const std::string& label = "") {
    for (const char* s : {"started", "started forward", "started backward", "tick", "ended", "ended forward",
                          "ended backward", "direction reversed", "dying"})
      r.listen(a, s, label);
  }
};

// Reference cosine easing: u = (1 - cos(pi f)) / 2 blends from and to, so f = 0.5 gives the
// midpoint and f = 0 or 1 the ends.
float cosineAt(double from, double to, double f) {
  const double u = (1 - std::cos(kPi * f)) / 2;
  return static_cast<float>(to * u + from * (1 - u));
}

// Keys at times 0 and 20 with values 0 and 1; each frame adds 1, so after frame k the fraction is
// k / 20.
TEST_F(AnimationTest, ForwardRunEasesFramesAndEndsInTheUpdateThatReachesTheLastKey) {
  struct Case {
    int interpolation;
    bool postCondition;
  };
  for (const Case& c : {Case{Cosine, false}, Case{Cosine, true}, Case{Linear, false}}) {
    SCOPED_TRACE(std::to_string(c.interpolation) + (c.postCondition ? " with post" : ""));
    float value = -1;
    auto* a = new Animation<float>(&value);
    a->interpolation = c.interpolation;
    a->addKeyFrame(0.0f, 0);
    a->addKeyFrame(1.0f, 20);
    if (c.postCondition) a->enablePostCondition(0.25f);
    Recorder r;
    listenAll(r, a);
    // The live count is recorded so the deletion one tick after the end can be checked.
    const int64_t aliveBefore = UseCounter<AnimationBase>::instancesAlive();

    ASSERT_TRUE(a->start());
    EXPECT_FLOAT_EQ(value, 0.0f) << "start writes the value of the starting time at once";
    EXPECT_EQ(r.log, (std::vector<std::string>{"started", "started forward"}));
    for (int k = 1; k < 20; ++k) {
      frame();
      const float expected = c.interpolation == Cosine ? cosineAt(0, 1, k / 20.0) : k / 20.0f;
      ASSERT_NEAR(value, expected, 1e-6) << "frame " << k;
      ASSERT_TRUE(a->active);
    }
    r.log.clear();
    // The 20th frame reaches the last key: one tick, then the end signals and dying in that order;
    // with a post condition the final value is 0.25 instead of the last key's 1.
    frame();
    EXPECT_FLOAT_EQ(value, c.postCondition ? 0.25f : 1.0f);
    EXPECT_EQ(r.log, (std::vector<std::string>{"tick", "ended", "ended forward", "dying"}));
    EXPECT_FALSE(a->active);
    EXPECT_TRUE(a->ended);
    frame();
    // The dead animation is deleted at the next frame, lowering the live count by one.
    EXPECT_EQ(UseCounter<AnimationBase>::instancesAlive(), aliveBefore - 1) << "deleted at the next tick";
  }
}

// Keys at 0, 10 and 30: the index is the segment's first key, -2 at or past the last key and -1
// before the first when running backward; 9.99 gives 0 and 10 gives 1.
TEST_F(AnimationTest, AppropriateKeyIndexPicksTheSegment) {
  float value = 0;
  auto& a = *new Animation<float>(&value);
  for (double t : {0.0, 10.0, 30.0}) a.addKeyFrame(0.0f, t);
  struct Case {
    double t;
    int direction;
    int index;
  };
  for (const Case& c : {Case{0, AnimationBase::Forward, 0}, Case{9.99, AnimationBase::Forward, 0},
                        Case{10, AnimationBase::Forward, 1}, Case{29.9, AnimationBase::Backward, 1},
                        Case{30, AnimationBase::Forward, -2}, Case{45, AnimationBase::Forward, -2},
                        Case{-0.01, AnimationBase::Backward, -1}}) {
    a.direction = c.direction;
    EXPECT_EQ(a.appropriateKeyIndex(c.t), c.index) << "t = " << c.t;
  }
  // With the first key moved to 5, a forward time of 2 still gives segment 0, not -1.
  a.keyTimes[0] = 5;
  a.direction = AnimationBase::Forward;
  EXPECT_EQ(a.appropriateKeyIndex(2), 0) << "before the first key";
  // Uses die instead of delete so the deferred deletion in TearDown frees it.
  a.die();
}

TEST_F(AnimationTest, RestartsFromTheEndThatMatchesTheDirection) {
  float value = 0;
  auto* a = new Animation<float>(&value);
  a->addKeyFrame(2.0f, 0);
  a->addKeyFrame(4.0f, 10);
  // Kept after its end so it can be restarted.
  a->setDeleteWhenDone(false);
  a->start();
  for (int i = 0; i < 10; ++i) frame();
  ASSERT_TRUE(a->ended);
  EXPECT_FLOAT_EQ(value, 4.0f);

  a->start();
  // A second forward start after the end goes back to time 0 and writes key 0's value, 2.
  EXPECT_DOUBLE_EQ(a->time, 0.0) << "an ended forward run restarts at time 0";
  EXPECT_FLOAT_EQ(value, 2.0f);
  for (int i = 0; i < 10; ++i) frame();
  ASSERT_TRUE(a->ended);

  Recorder r;
  listenAll(r, a);
  // Reversing an ended run returns true and only flips the direction.
  EXPECT_TRUE(a->reverse());
  EXPECT_FALSE(a->active) << "reversing never starts a run";
  a->start();
  // A backward start begins just inside the last key, at 9.999, so the value is near 4 but eased
  // from fraction 0.9999.
  EXPECT_NEAR(a->time, 9.999, 1e-9);
  EXPECT_NEAR(value, cosineAt(2, 4, 0.9999), 1e-5);
  // dt 5 takes the time to 4.999, fraction 0.4999; the next frame of 5 reaches key 0, so the value
  // is 2 and the run ends backward.
  frame(5);
  EXPECT_NEAR(value, cosineAt(2, 4, 0.4999), 1e-5);
  frame(5);
  EXPECT_FLOAT_EQ(value, 2.0f);
  // No "dying" appears because deleting when done was turned off.
  EXPECT_EQ(r.log, (std::vector<std::string>{"direction reversed", "started", "started backward", "tick",
                                             "tick", "ended", "ended backward"}));
  a->die();
}

TEST_F(AnimationTest, StartWhileRunningIsRefusedSilently) {
  float value = 0;
  auto* a = new Animation<float>(&value);
  a->addKeyFrame(0.0f, 0);
  a->addKeyFrame(1.0f, 20);
  a->start();
  frame(5);
  Recorder r;
  listenAll(r, a);
  const double time = a->time;
  // Starting while running returns false, emits nothing and leaves the time as it was.
  EXPECT_FALSE(a->start());
  EXPECT_TRUE(r.log.empty());
  EXPECT_DOUBLE_EQ(a->time, time);
  a->die();
}

TEST_F(AnimationTest, UseCurrentValueStartsFromThePresentValueAndReversingForgetsIt) {
  float value = 7;
  auto* a = new Animation<float>(&value);
  a->addKeyFrame(0.0f, 0);
  a->addKeyFrame(10.0f, 10);
  a->useCurrentValue = true;
  a->setDeleteWhenDone(false);
  a->start();
  EXPECT_TRUE(a->hasCurrentValue);
  // Key 0 is replaced by the present value, so start writes 7 instead of 0.
  EXPECT_FLOAT_EQ(value, 7.0f) << "key 0 is replaced by the present value";
  frame(5);
  // Time 5 of 10 is halfway, eased between 7 and 10.
  EXPECT_NEAR(value, cosineAt(7, 10, 0.5), 1e-5);
  a->reverse();
  // Reversing drops the captured value; one backward frame takes the time to 4, fraction 0.4
  // between the original key 0 and 10.
  EXPECT_FALSE(a->hasCurrentValue);
  frame(1);
  EXPECT_NEAR(value, cosineAt(0, 10, 0.4), 1e-5) << "going back the first segment uses key 0 again";
  a->die();
}

TEST_F(AnimationTest, BackwardRunFromTheEndCapturesThePresentValueForTheLastSegment) {
  float height = 5;
  auto* a = new Animation<float>(&height);
  a->addKeyFrame(5.0f, 0);
  a->addKeyFrame(0.0f, 30);
  a->useCurrentValue = true;
  a->setDeleteWhenDone(false);
  a->start();
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_FLOAT_EQ(height, 0.0f);
  // The target is changed from outside between the end and the reversed start.
  height = 1;  // changed by someone else while minimised
  a->reverse();
  a->start();
  EXPECT_TRUE(a->hasCurrentValue);
  // The backward start captures the present value 1 for the last key, so it begins near 1 instead
  // of 0.
  EXPECT_NEAR(height, 1.0f, 1e-3);
  for (int i = 0; i < 30; ++i) frame();
  // Thirty backward frames return to key 0's value of 5.
  EXPECT_FLOAT_EQ(height, 5.0f);
  a->die();
}

TEST_F(AnimationTest, BoolTurnsTrueAtOnceAndFalseOnlyAtTheEnd) {
  struct Case {
    bool from, to;
    // Eleven values: the one right after start, then one per frame.
    std::vector<bool> frames;  // after start, then after each of 10 frames
  };
  const std::vector<bool> upward = {false, true, true, true, true, true, true, true, true, true, true};
  const std::vector<bool> downward = {true, true, true, true, true, true, true, true, true, true, false};
  // Worked: false to true turns true at start's first frame already, while true to false stays
  // true until the frame that reaches the last key.
  for (const Case& c : {Case{false, true, upward}, Case{true, false, downward}}) {
    bool value = c.from;
    auto* a = new Animation<bool>(&value);
    a->addKeyFrame(c.from, 0);
    a->addKeyFrame(c.to, 10);
    a->start();
    std::vector<bool> seen = {value};
    for (int i = 0; i < 10; ++i) {
      frame();
      seen.push_back(value);
    }
    EXPECT_EQ(seen, c.frames) << c.from << " to " << c.to;
  }
}

TEST_F(AnimationTest, VertexMovesComponentByComponent) {
  Vertex<3, float> v;
  auto* a = new Animation<Vertex<3, float>>(&v);
  a->addKeyFrame(Vertex<3, float>(0, 10, -4), 0);
  a->addKeyFrame(Vertex<3, float>(2, 0, 4), 10);
  a->interpolation = Linear;
  a->start();
  // Linear, 5 of 10: each component sits halfway, giving 1, 5 and 0.
  frame(5);
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  EXPECT_FLOAT_EQ(v[1], 5.0f);
  EXPECT_FLOAT_EQ(v[2], 0.0f);
  a->die();
}

TEST_F(AnimationTest, UnknownInterpolationLeavesTheTargetAlone) {
  float value = 3;
  auto* a = new Animation<float>(&value);
  a->addKeyFrame(0.0f, 0);
  a->addKeyFrame(1.0f, 10);
  // 7 is neither Cosine nor Linear, so updates leave the target at 3.
  a->interpolation = 7;
  a->start();
  frame();
  EXPECT_FLOAT_EQ(value, 3.0f);
  a->die();
}

TEST_F(AnimationTest, TickSignalGoesToTheParentAfterEveryTickIncludingTheLast) {
  Entity* parent = new Entity();
  Recorder r;
  r.listen(parent, "moved");
  float value = 0;
  auto* a = new Animation<float>(&value, parent);
  a->tickSignal = "moved";
  a->addKeyFrame(0.0f, 0);
  a->addKeyFrame(1.0f, 3);
  a->start();
  for (int i = 0; i < 5; ++i) frame();
  // Keys 0 to 3 give three ticks, the last being the one that ends the run; frames 4 and 5 add
  // nothing.
  EXPECT_EQ(r.log.size(), 3u);

  float other = 0;
  auto* orphan = new Animation<float>(&other);
  orphan->tickSignal = "moved";
  orphan->addKeyFrame(0.0f, 0);
  orphan->addKeyFrame(1.0f, 3);
  orphan->start();
  for (int i = 0; i < 5; ++i) frame();
  // Without a parent no "moved" signal goes anywhere, yet the orphan still runs to 1.
  EXPECT_EQ(r.log.size(), 3u);
  EXPECT_FLOAT_EQ(other, 1.0f);
  parent->die();
}

TEST_F(AnimationTest, ParentDeathTakesTheAnimationWithIt) {
  Entity* parent = new Entity();
  float value = 0;
  auto* a = new Animation<float>(&value, parent);
  a->addKeyFrame(0.0f, 0);
  a->addKeyFrame(1.0f, 20);
  a->start();
  Recorder r;
  r.listen(a, "dying");
  parent->die();
  // The parent's death makes its child animation emit "dying".
  EXPECT_TRUE(r.heard("dying"));
}

TEST_F(AnimationTest, ConditionSettersNeedTheConditionEnabledFirst) {
  float value = 0;
  auto& a = *new Animation<float>(&value);
  // The assertion text names the flag that must be set first.
  EXPECT_DEATH(a.setPreCondition(1.0f), "hasPreCondition");
  EXPECT_DEATH(a.setPostCondition(1.0f), "hasPostCondition");
  a.enablePostCondition(1.0f);
  a.setPostCondition(2.0f);
  EXPECT_FLOAT_EQ(a.postCondition, 2.0f);
  a.die();
}

TEST_F(AnimationTest, StartingWithoutTwoKeysStopsTheProgram) {
  float value = 0;
  auto& a = *new Animation<float>(&value);
  a.addKeyFrame(1.0f, 0);
  // A start with fewer than two keys fails an assertion instead of returning false.
  EXPECT_DEATH(a.start(), "start: assertion");
  a.die();
}

// A chain of three float animations, one after another.
struct ChainFixture {
  float values[3] = {0, 0, 0};
  AnimationChain* chain = new AnimationChain();
  Animation<float>* members[3];
  // Each member goes from 0 to 1 over length frames, 2 by default.
  explicit ChainFixture(double length = 2) {
    for (int i = 0; i < 3; ++i) {
      members[i] = new Animation<float>(&values[i]);
      members[i]->addKeyFrame(0.0f, 0);
      members[i]->addKeyFrame(1.0f, length);
      chain->addAnimation(members[i]);
    }
  }
};

TEST_F(AnimationTest, ChainRunsMembersInOrderAndNamesEachEndByPosition) {
  ChainFixture f;
  f.chain->setDeleteWhenDone(false);
  Recorder r;
  // The first member's end is heard by the bare prefix; members 1 and 2 by the prefix, a byte
  // holding their position and " ended".
  r.listen(f.chain, "sub animation ");
  r.listen(f.chain, "sub animation \x01 ended");
  r.listen(f.chain, "sub animation \x02 ended");
  r.listen(f.chain, "ended forward");
  // Adding a member turns off its deletion when done.
  EXPECT_FALSE(f.members[0]->deleteWhenDone) << "chain members survive their end";
  f.chain->start();
  EXPECT_TRUE(f.members[0]->active);
  EXPECT_FALSE(f.members[1]->active);
  frame();
  frame();
  EXPECT_FLOAT_EQ(f.values[0], 1.0f);
  // After two frames member 0 ends, and member 1 is already running in that same update.
  EXPECT_TRUE(f.members[1]->active) << "the next member starts inside the previous member's end";
  for (int i = 0; i < 4; ++i) frame();
  // After six frames every member has ended and current is 3, one past the last.
  EXPECT_EQ(f.chain->current, 3);
  EXPECT_FLOAT_EQ(f.values[2], 1.0f);
  // The chain ends at its own tick after the last member's end: in the same frame or the next,
  // depending on the order of the updates.
  frame();
  EXPECT_FALSE(f.chain->active);
  EXPECT_EQ(r.log, (std::vector<std::string>{"sub animation ", "sub animation \x01 ended",
                                             "sub animation \x02 ended", "ended forward"}));
  f.chain->die();
}

TEST_F(AnimationTest, ReversedChainRunsFromTheLastMemberDown) {
  ChainFixture f;
  f.chain->setDeleteWhenDone(false);
  f.chain->start();
  // Seven frames: six for the members and one for the chain's own end.
  for (int i = 0; i < 7; ++i) frame();
  ASSERT_TRUE(f.chain->ended);
  std::vector<int> ends;
  Recorder r;
  for (int i = 0; i < 3; ++i) r.listen(f.members[i], "ended backward", std::to_string(i));
  f.chain->reverse();
  // Reversing an ended chain points current at the last member, index 2.
  EXPECT_EQ(f.chain->current, 2);
  f.chain->start();
  EXPECT_TRUE(f.members[2]->active);
  // Member 2 restarts backward just inside its last key, at 1.999 of 2.
  EXPECT_FLOAT_EQ(f.values[2], cosineAt(0, 1, 1.999 / 2)) << "member restarts from its last key";
  for (int i = 0; i < 7; ++i) frame();
  EXPECT_EQ(r.log, (std::vector<std::string>{"2 ended backward", "1 ended backward", "0 ended backward"}));
  // After the first member's backward end, current is -1, one below the first member.
  EXPECT_EQ(f.chain->current, -1);
  EXPECT_TRUE(f.chain->ended);
  EXPECT_FLOAT_EQ(f.values[0], 0.0f);
  f.chain->die();
}

TEST_F(AnimationTest, ChainDeathTakesMembersUnlessTold) {
  for (bool kill : {true, false}) {
    ChainFixture f;
    f.chain->killMembersOnDie = kill;
    Recorder r;
    r.listen(f.members[1], "dying");
    f.chain->die();
    EXPECT_EQ(r.heard("dying"), kill);
    // When the chain keeps its members, the test kills them itself.
    if (!kill)
      for (auto* m : f.members) m->die();
  }
}

TEST_F(AnimationTest, ChainPassesOverAMemberThatDiedAndWasDeleted) {
  ChainFixture f;
  f.chain->setDeleteWhenDone(false);
  f.members[1]->die();
  // One frame runs the deferred deletion of member 1.
  frame();  // member 1 is deleted now
  f.chain->start();
  // With member 1 gone, members 0 and 2 need four frames, and six are enough for member 2 to end
  // and the chain to stop.
  for (int i = 0; i < 6; ++i) frame();
  EXPECT_FLOAT_EQ(f.values[2], 1.0f);
  EXPECT_FALSE(f.chain->active);
  f.chain->die();
}

TEST_F(AnimationTest, BackOfAnEmptyChainStopsTheProgram) {
  auto* chain = new AnimationChain();
  // The expected message is a regex, so the parentheses are escaped.
  EXPECT_DEATH(chain->back(), "! chain.empty\\(\\)");
  chain->die();
}

TEST_F(AnimationTest, TransitionAdvancesMembersTogetherWithoutTickSignal) {
  float a = 0, b = 0;
  auto* t = new Transition();
  auto* first = new Animation<float>(&a);
  first->addKeyFrame(0.0f, 0);
  first->addKeyFrame(1.0f, 4);
  auto* second = new Animation<float>(&b);
  second->addKeyFrame(0.0f, 0);
  second->addKeyFrame(1.0f, 8);
  t->addAnimation(first);
  t->addAnimation(second);
  // Added members are disabled, so only the transition advances them.
  EXPECT_FALSE(first->enabled);
  Recorder r;
  listenAll(r, t);
  EXPECT_TRUE(t->start());
  for (int i = 0; i < 4; ++i) frame();
  // After four frames the first member has reached its key at 4, and the second is halfway to its
  // key at 8.
  EXPECT_FLOAT_EQ(a, 1.0f) << "advanced once per frame by the transition, not twice";
  EXPECT_NEAR(b, cosineAt(0, 1, 0.5), 1e-6);
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_FLOAT_EQ(b, 1.0f);
  // The transition emits no tick signal; it ends when its longest member does and then dies
  // because it deletes when done.
  EXPECT_EQ(r.log,
            (std::vector<std::string>{"started", "started forward", "ended", "ended forward", "dying"}));
}

TEST_F(AnimationTest, EmptyTransitionEndsAtItsFirstUpdate) {
  auto* t = new Transition();
  Recorder r;
  listenAll(r, t);
  EXPECT_TRUE(t->start());
  // With no members the first update ends the transition at once.
  frame();
  EXPECT_EQ(r.log,
            (std::vector<std::string>{"started", "started forward", "ended", "ended forward", "dying"}));
}

TEST_F(AnimationTest, TransitionReversesItsMembersAndForgetsDeletedOnes) {
  float a = 0, b = 0;
  auto* t = new Transition();
  t->setDeleteWhenDone(false);
  auto* kept = new Animation<float>(&a);
  kept->addKeyFrame(0.0f, 0);
  kept->addKeyFrame(1.0f, 2);
  kept->setDeleteWhenDone(false);
  auto* dropped = new Animation<float>(&b);
  dropped->addKeyFrame(0.0f, 0);
  dropped->addKeyFrame(1.0f, 2);
  t->addAnimation(kept);
  t->addAnimation(dropped);
  t->start();
  frame();
  frame();
  // The dropped member ends at the second frame and is deleted at the third, leaving the
  // transition one member.
  frame();  // the dropped member ended, died and is deleted now
  ASSERT_TRUE(t->ended);
  EXPECT_EQ(t->members.size(), 1u);
  EXPECT_TRUE(t->reverse());
  // Reversing the transition sends its direction on to each remaining member.
  EXPECT_EQ(kept->direction, AnimationBase::Backward);
  t->start();
  // Three backward frames of dt 1 take the kept member from time 2 back to 0.
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_FLOAT_EQ(a, 0.0f);
  t->die();
}

}  // namespace

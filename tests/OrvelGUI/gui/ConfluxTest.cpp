/*
 * Tests of Conflux_t without OpenGL: the globals it sets, where it places the window, its
 * configuration keys, its tick loop, its handling of modifier events and arguments, and its shader
 * stack. Counted entities register themselves in static sets and counters that the fixture resets
 * or cleans up, and they log their updates and deletions. Hooks on those entities run code during
 * an update pass or in a destructor. This lets the tests check update order, when spawned entities
 * start updating, exactly-once deletion, and shutdown in the middle of a pass. Several tests set
 * initialized by hand so that tick() does its work without initialize().
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/ConfigurationArgument.h"
#include "core/Printer_t.h"
#include "core/SignalRegistry_t.h"
#include "gui/Conflux_t.h"
#include "gui/Entity.h"

namespace {

// An entity that counts its updates and deletions and can run a step in either.
class Counted : public Entity {
 public:
  // Joins live() so the fixture can delete any entity a test did not let the app delete.
  Counted() { live().insert(this); }
  ~Counted() override {
    live().erase(this);
    ++deletions();
    // Runs inside the destructor, so a test can react while the app's deletion pass is still
    // going.
    if (onDelete) onDelete();
  }
  void update(float dt) override {
    ++updates;
    lastDt = dt;
    // One list shared by every Counted instance. It records the sequence of all updates in a tick,
    // and SetUp clears it.
    order().push_back(this);
    if (onUpdate) onUpdate();
  }
  // Function-local statics outlive each test. SetUp resets deletions() and order(); live() empties
  // as entities are destroyed.
  static std::set<Counted*>& live() {
    static std::set<Counted*> s;
    return s;
  }
  static int& deletions() {
    static int n = 0;
    return n;
  }
  static std::vector<Entity*>& order() {
    static std::vector<Entity*> v;
    return v;
  }

  int updates = 0;
  float lastDt = 0;
  std::function<void()> onUpdate;
  std::function<void()> onDelete;
};

class ConfluxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new Conflux_t();
    Counted::deletions() = 0;
    Counted::order().clear();
  }
  void TearDown() override {
    // Iterates over a copy, because each delete erases the entity from live(). onDelete is cleared
    // first so that leftover hooks, whose captured entities may already be gone, do not run.
    std::set<Counted*> rest = Counted::live();
    for (Counted* c : rest) {
      c->onDelete = nullptr;
      delete c;
    }
    // The app goes last, after every entity that could still refer to it.
    delete app;
  }
  Conflux_t* app = nullptr;
};

TEST_F(ConfluxTest, ConstructionSetsTheGlobalsAndTheInitialFields) {
  EXPECT_EQ(conflux, app);
  EXPECT_NE(getSignalRegistry(), nullptr);
  EXPECT_FLOAT_EQ(app->nearPlane, 0.1f);
  EXPECT_FLOAT_EQ(app->farPlane, 1000.0f);
  EXPECT_FALSE(app->glReady);
  EXPECT_FALSE(app->initialized);
  EXPECT_FALSE(app->noShaders);
  EXPECT_EQ(app->modifierState, 0u);
  EXPECT_EQ(app->clearColor, (Vertex<4, float>(0.0f, 0.0f, 0.0f, 0.0f)));
  Conflux_t* second = new Conflux_t();
  delete second;
  EXPECT_EQ(conflux, nullptr);
  conflux = app;
}

// Each case is centred, at most 1024x768, and at most the screen less 16 across and 32 down. For
// 1920x1057: x = (1920-1024)/2 = 448 and y = (1057-768)/2 = 144.5. For 1000x700 the limits give
// 984x668 at (8, 16).
TEST_F(ConfluxTest, WindowIsSizedForTheScreenAndCentred) {
  struct {
    float screenWidth, screenHeight;
    float x, y, width, height;
  } cases[] = {
      {1920, 1057, 448, 144.5f, 1024, 768},
      {1000, 700, 8, 16, 984, 668},
      {1280, 1024, 128, 128, 1024, 768},
      {1040, 800, 8, 16, 1024, 768},
  };
  for (const auto& c : cases) {
    app->placeWindow(c.screenWidth, c.screenHeight);
    EXPECT_FLOAT_EQ(app->windowX, c.x) << c.screenWidth;
    EXPECT_FLOAT_EQ(app->windowY, c.y) << c.screenWidth;
    EXPECT_FLOAT_EQ(app->windowWidth, c.width) << c.screenWidth;
    EXPECT_FLOAT_EQ(app->windowHeight, c.height) << c.screenWidth;
  }
}

TEST_F(ConfluxTest, ConfigureKeysIgnoreCaseAndBlanks) {
  struct {
    const char* key;
    float Conflux_t::*field;
  } cases[] = {{"x", &Conflux_t::windowX},           {"Window  X", &Conflux_t::windowX},
               {"y", &Conflux_t::windowY},           {"window\ty", &Conflux_t::windowY},
               {"width", &Conflux_t::windowWidth},   {"W", &Conflux_t::windowWidth},
               {"height", &Conflux_t::windowHeight}, {"h", &Conflux_t::windowHeight},
               {"s_near", &Conflux_t::nearPlane},    {"S_FAR", &Conflux_t::farPlane}};
  // Each case writes a different value (3.5, 4.5, …), so a key that reached the wrong field would
  // fail on a later case.
  float value = 3.5f;
  for (const auto& c : cases) {
    app->configure(ConfigurationArgument(c.key, value));
    EXPECT_FLOAT_EQ(app->*(c.field), value) << c.key;
    value += 1.0f;
  }
}

// Before initialized is set, tick() neither updates nor deletes. The queued death is kept and
// carried out by the first tick after initialization.
TEST_F(ConfluxTest, TicksBeforeInitialisationDoNothing) {
  Counted* a = new Counted();
  a->die();
  app->tick(1.0f);
  EXPECT_EQ(a->updates, 0);
  EXPECT_EQ(Counted::deletions(), 0);
  app->initialized = true;
  app->tick(1.0f);
  EXPECT_EQ(Counted::deletions(), 1);
}

// The five updates must come in ascending pointer order, and each must receive the dt given to
// tick() unchanged.
TEST_F(ConfluxTest, UpdatesRunInAddressOrderWithTheFramesDt) {
  app->initialized = true;
  std::vector<Counted*> made;
  for (int i = 0; i < 5; ++i) made.push_back(new Counted());
  app->tick(2.5f);
  std::vector<Entity*> sorted(made.begin(), made.end());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(Counted::order(), sorted);
  for (Counted* c : made) EXPECT_FLOAT_EQ(c->lastDt, 2.5f);
}

// The spawner creates its entity inside the pass. That entity must not be updated until the
// following tick.
TEST_F(ConfluxTest, EntitiesMadeDuringAPassAreUpdatedFromTheNextOne) {
  app->initialized = true;
  Counted* spawner = new Counted();
  Counted* spawned = nullptr;
  spawner->onUpdate = [&] {
    if (spawned == nullptr) spawned = new Counted();
  };
  app->tick(1.0f);
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->updates, 0);
  app->tick(1.0f);
  EXPECT_EQ(spawned->updates, 1);
}

// Calling die() twice queues one deletion. The death queued from inside the destructor does not
// stop later from being updated in the first tick; the second tick deletes it.
TEST_F(ConfluxTest, EachQueuedEntityIsDeletedExactlyOnce) {
  app->initialized = true;
  Counted* twice = new Counted();
  Counted* later = new Counted();
  twice->die();
  twice->die();
  // A destructor that makes another entity die: that one goes at the following tick.
  twice->onDelete = [later] { later->die(); };
  app->tick(1.0f);
  EXPECT_EQ(Counted::deletions(), 1);
  EXPECT_EQ(later->updates, 1);
  app->tick(1.0f);
  EXPECT_EQ(Counted::deletions(), 2);
  EXPECT_TRUE(app->pendingDeletions.empty());
  EXPECT_TRUE(app->updatables.empty());
}

// Each destructor queues the other entity while it is already being deleted. The pass must delete
// each once and end with an empty queue, so the next tick deletes nothing more.
TEST_F(ConfluxTest, AnEntityQueuedAgainWhileDeletionsRunIsNotDeletedTwice) {
  app->initialized = true;
  Counted* a = new Counted();
  Counted* b = new Counted();
  // Whichever is deleted first queues the other again, which is already being deleted.
  a->onDelete = [b] { conflux->queueDeletion(b); };
  b->onDelete = [a] { conflux->queueDeletion(a); };
  a->die();
  b->die();
  app->tick(1.0f);
  EXPECT_EQ(Counted::deletions(), 2);
  EXPECT_TRUE(app->pendingDeletions.empty());
  app->tick(1.0f);
  EXPECT_EQ(Counted::deletions(), 2);
}

// After shutdown() the app holds no entity and deletes none. TearDown then frees kept and queued
// through live().
TEST_F(ConfluxTest, ShutdownForgetsEveryEntityWithoutDeletingAny) {
  app->initialized = true;
  Counted* kept = new Counted();
  Counted* queued = new Counted();
  queued->die();
  app->shutdown();
  EXPECT_TRUE(app->updatables.empty());
  EXPECT_TRUE(app->pendingDeletions.empty());
  app->tick(1.0f);
  EXPECT_EQ(kept->updates, 0);
  EXPECT_EQ(Counted::deletions(), 0);
}

// Whichever entity has the lower address is updated first. Calling shutdown() from its update must
// stop the pass before the other one is reached.
TEST_F(ConfluxTest, ShutdownDuringAnUpdatePassStopsThePass) {
  app->initialized = true;
  Counted* a = new Counted();
  Counted* b = new Counted();
  Counted* first = a < b ? a : b;
  Counted* second = a < b ? b : a;
  first->onUpdate = [] { conflux->shutdown(); };
  app->tick(1.0f);
  EXPECT_EQ(first->updates, 1);
  EXPECT_EQ(second->updates, 0);
}

TEST_F(ConfluxTest, OnlyModifierStateEventsChangeTheModifierState) {
  InputEvent key;
  key.kind = KeyPress;
  key.modifiers = 2;
  app->handleEvent(key);
  EXPECT_EQ(app->modifierState, 0u);
  InputEvent state;
  state.kind = ModifierState;
  // 2 | 8 = 10. The whole mask is copied, while the same bits on a KeyPress had no effect.
  state.modifiers = 2 | 8;
  app->handleEvent(state);
  EXPECT_EQ(app->modifierState, 10u);
}

TEST_F(ConfluxTest, NoShadersIsTheExactArgumentAnywhere) {
  struct {
    std::vector<std::string> arguments;
    bool noShaders;
  } cases[] = {
      {{"/bin/quillmere"}, false},
      {{"/bin/quillmere", "-noShaders"}, true},
      {{"/bin/quillmere", "-r", "res", "-noShaders", "x"}, true},
      {{"/bin/quillmere", "-noshaders"}, false},
      {{"/bin/quillmere", "--noShaders"}, false},
      {{"/bin/quillmere", "-noShaders "}, false},
  };
  for (const auto& c : cases) {
    Conflux_t* fresh = new Conflux_t();
    fresh->arguments = c.arguments;
    fresh->initialize();
    EXPECT_EQ(fresh->noShaders, c.noShaders) << c.arguments.back();
    EXPECT_TRUE(fresh->initialized);
    delete fresh;
  }
  conflux = app;
}

TEST_F(ConfluxTest, ShaderStackPushesAndPopsWithoutBinding) {
  // The addresses are only stored and compared, never dereferenced.
  auto* p1 = reinterpret_cast<OrvelShaderProgram*>(0x10);
  auto* p2 = reinterpret_cast<OrvelShaderProgram*>(0x20);
  app->pushShader(p1);
  app->pushShader(p2);
  EXPECT_EQ(app->shaderStack, (std::vector<OrvelShaderProgram*>{p1, p2}));
  app->popShader();
  app->popShader();
  EXPECT_TRUE(app->shaderStack.empty());
  errorPrinter.capturing = true;
  errorPrinter.captureBuffer.clear();
  // Popping an empty stack does not throw; it writes "empty shader stack" to errorPrinter, which
  // captures that text here.
  app->popShader();
  errorPrinter.capturing = false;
  EXPECT_NE(errorPrinter.captureBuffer.find("empty shader stack"), std::string::npos);
  // Without OpenGL there is nothing to unbind.
  app->applyShader();
}

}  // namespace

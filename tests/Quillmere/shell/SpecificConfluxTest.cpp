/*
 * Tests that initialising a SpecificConflux makes one object of its template type and adds it to
 * the updatables, and that the game object, once dead, leaves them on the next tick.
 */
#include <gtest/gtest.h>

#include "gui/Entity.h"
#include "shell/ArsTalpinis.h"
#include "shell/SpecificConflux.h"

namespace {

struct Made : Entity {
  Made() { ++count(); }
  // The count lives in a function-local static, so it is shared by every Made in the process.
  static int& count() {
    static int n = 0;
    return n;
  }
};

TEST(SpecificConflux, InitialisationCreatesOneApplicationObjectOfItsKind) {
  auto* app = new SpecificConflux<Made>();
  // Constructing the application makes it the global conflux, before initialize runs.
  EXPECT_EQ(conflux, app);
  app->arguments = {"quillmere"};
  app->initialize();
  EXPECT_EQ(Made::count(), 1);
  EXPECT_TRUE(app->initialized);
  // The new object found its own way into the frame, beside the GUI's camera.
  Made* made = nullptr;
  for (Entity* e : app->updatables)
    if (dynamic_cast<Made*>(e) != nullptr) made = static_cast<Made*>(e);
  ASSERT_NE(made, nullptr);
  delete made;
  delete app;
}

TEST(SpecificConflux, TheGameObjectJoinsTheFrame) {
  auto* app = new SpecificConflux<Quillmere::ArsTalpinis>();
  app->initialize();
  Entity* game = nullptr;
  for (Entity* e : app->updatables)
    if (dynamic_cast<Quillmere::ArsTalpinis*>(e) != nullptr) game = e;
  ASSERT_NE(game, nullptr);
  game->die();
  // Dying alone does not remove the game; the tick does.
  app->tick(1.0f);
  EXPECT_EQ(app->updatables.count(game), 0u);
  delete app;
}

}  // namespace

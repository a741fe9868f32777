#include <gtest/gtest.h>

#include "gui/Entity.h"
#include "shell/ArsTalpinis.h"
#include "shell/SpecificConflux.h"

namespace {

struct Made : Entity {
  Made() { ++count(); }
  static int& count() {
    static int n = 0;
    return n;
  }
};

TEST(SpecificConflux, InitialisationCreatesOneApplicationObjectOfItsKind) {
  auto* app = new SpecificConflux<Made>();
  EXPECT_EQ(conflux, app);
  app->arguments = {"quillmere"};
  app->initialize();
  EXPECT_EQ(Made::count(), 1);
  EXPECT_TRUE(app->initialized);
  // The new object found its own way into the frame.
  ASSERT_EQ(app->updatables.size(), 1u);
  delete *app->updatables.begin();
  delete app;
}

TEST(SpecificConflux, TheGameObjectJoinsTheFrame) {
  auto* app = new SpecificConflux<ArsTalpinis>();
  app->initialize();
  ASSERT_EQ(app->updatables.size(), 1u);
  Entity* game = *app->updatables.begin();
  EXPECT_NE(dynamic_cast<ArsTalpinis*>(game), nullptr);
  game->die();
  app->tick(1.0f);
  EXPECT_TRUE(app->updatables.empty());
  delete app;
}

}  // namespace

/*
 * Starts an application and builds the BulletTest scene, then checks its two elevators and one
 * player. Elevator 0 starts upward and elevator 1 downward. Thirty one-second updates with 'd'
 * held raise elevator 0 along z alone and push the player past 1 along x. One update after the key
 * is released brings the player's x speed back to about zero.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BulletTest.h"
#include "gui/Entity.h"
#include "gui/InputEvent.h"
#include "shell/SpecificConflux.h"

using Quillmere::BulletTest;

namespace {

// An entity type with nothing added, given to SpecificConflux and later matched by dynamic_cast to
// find what to delete.
struct Nothing : Entity {};

TEST(BulletTestScene, ElevatorsShuttleVerticallyAndThePlayerWalksOnKeys) {
  auto* app = new SpecificConflux<Nothing>();
  app->arguments = {"quillmere"};
  app->initialize();
  auto* scene = new BulletTest();
  ASSERT_EQ(scene->elevators.size(), 2u);
  ASSERT_EQ(scene->players.size(), 1u);
  EXPECT_FLOAT_EQ(scene->elevators[0]->direction, 1.0f);
  EXPECT_FLOAT_EQ(scene->elevators[1]->direction, -1.0f);

  const btVector3 up0 = scene->elevators[0]->body->getWorldTransform().getOrigin();
  InputEvent key;
  key.keyCode = 'd';
  EXPECT_TRUE(scene->keyPressed(key));
  for (int i = 0; i < 30; ++i) scene->update(1.0f);
  const btVector3 up1 = scene->elevators[0]->body->getWorldTransform().getOrigin();
  EXPECT_GT(up1.z(), up0.z());
  EXPECT_FLOAT_EQ(up1.x(), up0.x());
  EXPECT_FLOAT_EQ(up1.y(), up0.y());
  EXPECT_GT(scene->players[0]->body->getLinearVelocity().x(), 1.0f);
  EXPECT_TRUE(scene->keyReleased(key));
  scene->update(1.0f);
  EXPECT_NEAR(scene->players[0]->body->getLinearVelocity().x(), 0.0f, 1e-4f);
  scene->die();
  app->tick(1.0f);
  // The application made one stand-in game object for itself; it belongs to the test.
  for (Entity* e : std::vector<Entity*>(app->updatables.begin(), app->updatables.end()))
    if (dynamic_cast<Nothing*>(e) != nullptr) delete e;
  delete app;
}

}  // namespace

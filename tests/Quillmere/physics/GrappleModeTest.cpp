/*
 * Drives the grappling hook through the player's input handling inside a Bullet world set up by
 * CharacterTest. SetUp lays a floor, places the player and puts the hook in hand. hookAt sets the
 * hit the fixture's raycast will report and then clicks, which switches the player to a
 * GrappleControlMode. Tests read the mode's anchor, rope length and rope constraint, step frames,
 * and compare the world's constraint count, the body's damping and the walking input. TearDown
 * clears the control mode before removing constructions, because dropping the mode is what takes
 * the rope constraint out of the world.
 */
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CharacterFixtures.h"
#include "geometry/BulletConversions.h"
#include "physics/Construction.h"
#include "physics/GrappleControlMode.h"
#include "physics/btGrappleConstraint.h"

using namespace Quillmere;
using CharacterFixtures::CharacterTest;
using CharacterFixtures::key;
using CharacterFixtures::press;

namespace {

class GrappleTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    layFloor(0);
    addPlayer(Vertex<3, float>(8.5f, 8.5f, 12));
    holdTool(ToolId::GrapplingHook);
  }
  void TearDown() override {
    // Guarded in case a test left no player; clearing the mode first removes any rope before the
    // bodies it may join are removed.
    if (player) player->setControlMode(NoControlMode);
    for (auto& c : constructions) physics->removeConstruction(c.get());
    constructions.clear();
    CharacterTest::TearDown();
  }
  // Fires the hook with a hit at that share of its range.
  GrappleControlMode* hookAt(float fraction, int64_t constructionId = 0) {
    // The fraction scales the hook's 100-unit range, so 0.375 gives an anchor 37.5 units from the
    // eye. A fraction of 1000, as in the miss test, hooks nothing.
    context.hit.fraction = fraction;
    context.hit.constructionId = constructionId;
    EXPECT_TRUE(player->mousePressed(press()));
    // Null when the click did not leave a grapple mode in place; the tests catch that with
    // ASSERT_TRUE.
    return dynamic_cast<GrappleControlMode*>(player->getControlMode());
  }
  int constraints() { return physics->world->getNumConstraints(); }
  std::vector<std::unique_ptr<Construction>> constructions;
};

}  // namespace

// The ray runs from the eye and is 100 units long. The anchor lies 37.5 units along the facing,
// one constraint is added, and damping is 0.05 while hooked.
TEST_F(GrappleTest, ClickWithTheHookInHandFiresAndHooks) {
  GrappleControlMode* g = hookAt(0.375f);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->getKind(), GrappleMode);
  EXPECT_NEAR(g->ropeLength, 37.5f, 1e-4f);
  EXPECT_EQ(context.lastFrom, player->getEyePosition());
  EXPECT_NEAR((context.lastTo - context.lastFrom).magnitude(), 100, 1e-3f);
  const Vertex<3, float> expected = player->getEyePosition() + player->getFacing() * 37.5f;
  EXPECT_LT((g->anchor - expected).magnitude(), 1e-3f);
  EXPECT_EQ(g->constructionId, 0);
  ASSERT_TRUE(g->rope);
  EXPECT_EQ(constraints(), 1);
  EXPECT_FLOAT_EQ(body()->getLinearDamping(), 0.05f);
  EXPECT_TRUE(g->overridesWalking());
}

// A miss still consumes the click and keeps grapple mode. With no rope, walking keys keep their
// normal meaning.
TEST_F(GrappleTest, MissIsConsumedAndHooksNothing) {
  GrappleControlMode* g = hookAt(1000);
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->isAttached());
  EXPECT_EQ(constraints(), 0);
  EXPECT_FALSE(g->overridesWalking());
  // Not hooked, 'w' walks.
  EXPECT_TRUE(player->keyDown(key('w')));
  EXPECT_FLOAT_EQ(player->forwardInput, 1);
}

// The anchor sits 10 units away (0.1 of the range). After 120 frames of swinging, the eye must
// still be within 0.1 of that distance.
TEST_F(GrappleTest, RopeHoldsThePlayerAtItsLength) {
  player->pitch = 45;  // up and ahead
  GrappleControlMode* g = hookAt(0.1f);
  ASSERT_TRUE(g && g->rope);
  frames(120);
  const float distance = (g->getAnchorWorldPosition() - player->getEyePosition()).magnitude();
  EXPECT_NEAR(distance, 10.0f, 0.1f);
}

// Pitch 0 aims up here, so the anchor is 60 units above the eye. Holding w sets reel to -1, and
// one update of 1/60 s takes the length from 60 to 60 - 0.3 * 3.4 = 58.98. The constraint's own
// length follows that value.
TEST_F(GrappleTest, ReelingIsMeasuredFromThePresentDistance) {
  player->pitch = 0;  // straight up
  GrappleControlMode* g = hookAt(0.6f);
  ASSERT_TRUE(g);
  EXPECT_TRUE(player->keyDown(key('w')));
  EXPECT_FLOAT_EQ(g->reel, -1);
  EXPECT_FLOAT_EQ(player->forwardInput, 0) << "hooked, 'w' reels instead of walking";
  player->update(body(), 1.0f / 60);
  EXPECT_NEAR(g->ropeLength, 60 - 0.3f * 3.4f, 1e-3f);
  EXPECT_NEAR(g->rope->length, g->ropeLength, 1e-6f);
  EXPECT_TRUE(player->keyUp(key('w')));
  player->update(body(), 1.0f / 60);
  EXPECT_NEAR(g->ropeLength, 60 - 0.3f * 3.4f, 1e-3f) << "no reel key, no change";

  // Letting out near the range stops at 100; pulling in close stops at 1.5.
  const Vertex<3, float> eyeRise = player->getEyePosition() - player->position;
  const Vertex<3, float> hook = g->getAnchorWorldPosition();
  player->position = hook - Vertex<3, float>(0, 0, 99.9f) - eyeRise;
  player->keyDown(key('s'));
  player->update(body(), 1.0f / 60);
  EXPECT_FLOAT_EQ(g->ropeLength, 100);
  player->keyUp(key('s'));
  player->position = hook - Vertex<3, float>(0, 0, 1.6f) - eyeRise;
  player->keyDown(key('w'));
  player->update(body(), 1.0f / 60);
  EXPECT_FLOAT_EQ(g->ropeLength, 1.5f);
}

// landingWait is cleared first so the test can see letting go set it again. After letting go,
// ropeLength reads -1000, the constraint is gone and damping is back to 0.
TEST_F(GrappleTest, SecondClickLetsGoAndKeepsTheSwing) {
  GrappleControlMode* g = hookAt(0.2f);
  ASSERT_TRUE(g);
  player->landingWait = false;
  EXPECT_TRUE(player->mousePressed(press(RightButton)));
  EXPECT_TRUE(player->mousePressed(press(LeftButton, ControlModifier)));
  EXPECT_TRUE(g->isAttached()) << "other buttons are consumed and change nothing";
  EXPECT_TRUE(player->mousePressed(press()));
  EXPECT_FALSE(g->isAttached());
  EXPECT_FLOAT_EQ(g->ropeLength, -1000);
  EXPECT_EQ(g->rope, nullptr);
  EXPECT_EQ(constraints(), 0);
  EXPECT_TRUE(player->landingWait);
  EXPECT_FLOAT_EQ(body()->getLinearDamping(), 0);
  EXPECT_EQ(player->getControlMode(), g) << "the hook stays in hand";
}

// Selecting the pick drops grapple mode, which removes the rope and resets damping. Unlike letting
// go with a click, this leaves landingWait unset.
TEST_F(GrappleTest, AnotherToolTakesTheRopeAway) {
  GrappleControlMode* g = hookAt(0.2f);
  ASSERT_TRUE(g && g->rope);
  player->landingWait = false;
  holdTool(ToolId::Pick);
  player->selectedItemChanged();
  EXPECT_EQ(player->getControlMode(), nullptr);
  EXPECT_EQ(constraints(), 0);
  EXPECT_FALSE(player->landingWait);
  EXPECT_FLOAT_EQ(body()->getLinearDamping(), 0);
}

// The construction stands 10 units from the player along x. A hit at 0.095 of the range that names
// its id ties the anchor to its transform, so moving the origin 2 along y moves the anchor's world
// position 2 along y.
TEST_F(GrappleTest, HookInAConstructionFollowsIt) {
  constructions.push_back(std::make_unique<Construction>(Vertex<3, float>(18.5f, 8.5f, 12.6f)));
  Construction* c = constructions.back().get();
  world->addConstruction(c, c->id);
  physics->addConstruction(c);
  c->addBlock(BlockId::TestBlock, 0, 0, 0);
  GrappleControlMode* g = hookAt(0.095f, c->id);
  ASSERT_TRUE(g && g->rope);
  EXPECT_EQ(g->constructionId, c->id);
  const Vertex<3, float> hooked = g->getAnchorWorldPosition();
  c->transform.setOrigin(c->transform.getOrigin() + btVector3(0, 2, 0));
  EXPECT_NEAR(g->getAnchorWorldPosition()[1], hooked[1] + 2, 1e-4f);

  // A hooked construction that leaves the world lets the hook go when the rope is rebuilt.
  const std::vector<unsigned char> bytes = PhysicsFixtures::recordOf(*player);
  player->setControlMode(NoControlMode);
  world->constructions.erase(c->id);
  ASSERT_TRUE(PhysicsFixtures::readRecord(*player, bytes));
  auto* lg = dynamic_cast<GrappleControlMode*>(player->getControlMode());
  ASSERT_TRUE(lg);
  EXPECT_TRUE(lg->isAttached());
  frames(1);
  EXPECT_FALSE(lg->isAttached());
  EXPECT_EQ(constraints(), 0);
  // Puts back the map entry erased above so the construction is in the world again when TearDown
  // removes it from physics.
  world->constructions[c->id] = c;
}

// The player's record holds the 232-byte entity, the inventory, 9 further bytes and the 25-byte
// grapple state. Reading it restores anchor and length, but the constraint is only built on the
// first frame.
TEST_F(GrappleTest, SavedHookIsRebuiltAtTheFirstFrame) {
  GrappleControlMode* g = hookAt(0.25f);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->getSerializedSize(), 25);
  const std::vector<unsigned char> bytes = PhysicsFixtures::recordOf(*player);
  const size_t m = player->inventory.getSerializedSize();
  ASSERT_EQ(bytes.size(), 232 + m + 9 + 25);
  EXPECT_EQ(bytes.back(), 0) << "the soft-rope byte";
  const Vertex<3, float> anchor = g->anchor;

  // The live player reads the record back, as a loaded world's player would.
  player->setControlMode(NoControlMode);
  ASSERT_EQ(constraints(), 0);
  ASSERT_TRUE(PhysicsFixtures::readRecord(*player, bytes));
  auto* lg = dynamic_cast<GrappleControlMode*>(player->getControlMode());
  ASSERT_TRUE(lg);
  EXPECT_TRUE(lg->isAttached());
  EXPECT_EQ(lg->anchor, anchor);
  EXPECT_FLOAT_EQ(lg->ropeLength, 25);
  EXPECT_EQ(lg->rope, nullptr);
  frames(1);
  EXPECT_TRUE(lg->rope);
  EXPECT_EQ(constraints(), 1);
}

// shiftReferencePoint moves the frame by p, so every stored position should land at its old value
// minus p, and the eye-to-anchor distance is unchanged. After a save and reload the anchor keeps
// its shifted value. Three frames rebuild the rope, and the player moves less than 2 units while
// they do.
TEST_F(GrappleTest, HookSavedAfterAShiftOfTheFrameReloadsWhereItWas) {
  GrappleControlMode* g = hookAt(0.25f);
  ASSERT_TRUE(g && g->rope);
  const Vertex<3, float> before = g->anchor;
  const float eyeToAnchor = (before - player->getEyePosition()).magnitude();
  const Vertex<3, float> p(300.0f, -200.0f, 50.0f);
  physics->shiftReferencePoint(p);
  // Anchor and player both moved with the frame: the rope between them is as long as before.
  EXPECT_LT((g->anchor - (before - p)).magnitude(), 1e-3f);
  EXPECT_LT((g->getAnchorWorldPosition() - g->anchor).magnitude(), 1e-3f);
  EXPECT_NEAR((g->anchor - player->getEyePosition()).magnitude(), eyeToAnchor, 1e-3f);

  const std::vector<unsigned char> bytes = PhysicsFixtures::recordOf(*player);
  player->setControlMode(NoControlMode);
  ASSERT_TRUE(PhysicsFixtures::readRecord(*player, bytes));
  auto* lg = dynamic_cast<GrappleControlMode*>(player->getControlMode());
  ASSERT_TRUE(lg && lg->isAttached());
  EXPECT_LT((lg->anchor - (before - p)).magnitude(), 1e-3f);
  const Vertex<3, float> standing = player->getPosition();
  frames(3);
  ASSERT_TRUE(lg->rope);
  EXPECT_LT((lg->getAnchorWorldPosition() - (before - p)).magnitude(), 1e-3f);
  // The rebuilt rope does not yank the player hundreds of units away.
  EXPECT_LT((player->getPosition() - standing).magnitude(), 2.0f);
}

/*
 * Tests the rope constraints against a live physics world: a rigid rope holding two bodies, or a
 * body and a fixed point, at a set length; the raw row it hands the solver; and a soft rope hung
 * from a point or between bodies. Each test builds free balls through the fixture, which keeps the
 * balls in its own list and takes them out of the physics world before the base teardown destroys
 * that world. Ropes live on the test's stack, so each test removes a rigid rope itself while the
 * soft rope's lifetime decides when its soft body leaves the world.
 */
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <gtest/gtest.h>

#include "PhysicsFixtures.h"
#include "physics/btGrappleConstraint.h"
#include "physics/btSoftGrappleConstraint.h"

using PhysicsFixtures::PhysicsWorldTest;
using Quillmere::btGrappleConstraint;
using Quillmere::btSoftGrappleConstraint;

namespace {

class RopeTest : public PhysicsWorldTest {
 protected:
  void SetUp() override {
    PhysicsWorldTest::SetUp();
    // The base fixture's frames expect a game entity; this one is parked far from the balls.
    addParkedEntity(Vertex<3, float>(30, 30, 30));
  }
  // Removal must come before the base teardown resets the physics world, and clearing must come
  // after it, so the world never holds a freed body.
  void TearDown() override {
    for (auto& b : bodies) physics->world->removeRigidBody(b.get());
    PhysicsWorldTest::TearDown();
    bodies.clear();
  }
  // A free ball of mass 1 that only the rope moves.
  btRigidBody* ball(const btVector3& at) {
    // With no motion state, the body's own world transform is what the tests read.
    btVector3 inertia;
    sphere.calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &sphere, inertia);
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* b = bodies.back().get();
    physics->world->addRigidBody(b);
    // Set after addRigidBody, which gives the body the world's gravity, so the ball does not fall.
    b->setGravity(btVector3(0, 0, 0));
    b->setActivationState(DISABLE_DEACTIVATION);
    return b;
  }
  btSphereShape sphere{0.2f};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

}  // namespace

TEST_F(RopeTest, GrappleHoldsTwoBodiesAtItsLength) {
  btRigidBody* a = ball(btVector3(10, 10, 20));
  btRigidBody* b = ball(btVector3(18, 10, 20));
  // The balls start 8 apart on a rope of 10, and the test expects 10 after the frames, so the rope
  // holds the length from both sides and does not act as a slack limit.
  btGrappleConstraint rope(*a, *b, btVector3(0, 0, 0), btVector3(0, 0, 0), 10);
  physics->world->addConstraint(&rope, false);
  frames(120);
  EXPECT_NEAR((b->getCenterOfMassPosition() - a->getCenterOfMassPosition()).length(), 10, 0.05);
  rope.length = 6;
  frames(120);
  EXPECT_NEAR((rope.anchorB() - rope.anchorA()).length(), 6, 0.05) << "reeling in pulls them together";
  physics->world->removeConstraint(&rope);
}

TEST_F(RopeTest, GrappleRowHasNoErrorAtItsLengthAndPullsAlongTheRope) {
  btRigidBody* a = ball(btVector3(0, 0, 0));
  btRigidBody* b = ball(btVector3(0, 3, 4));
  btGrappleConstraint rope(*a, *b, btVector3(0, 0, 0), btVector3(0, 0, 0), 5);
  // Calls getInfo1 and getInfo2 directly with hand-built buffers, as the solver would, so the row
  // can be checked without stepping.
  btTypedConstraint::btConstraintInfo1 one;
  rope.getInfo1(&one);
  EXPECT_EQ(one.m_numConstraintRows, 1);
  EXPECT_EQ(one.nub, 5);

  // The sentinel 99s show that getInfo2 writes both the error and the cfm.
  btScalar j1l[3] = {}, j1a[3] = {}, j2l[3] = {}, j2a[3] = {}, error = 99, cfm = 99, low = 0, high = 0;
  btTypedConstraint::btConstraintInfo2 two{};
  two.fps = 60;
  two.erp = 0.2f;
  two.m_J1linearAxis = j1l;
  two.m_J1angularAxis = j1a;
  two.m_J2linearAxis = j2l;
  two.m_J2angularAxis = j2a;
  // Rowskip 3 matches the three-element Jacobian arrays for the single row.
  two.rowskip = 3;
  two.m_constraintError = &error;
  two.cfm = &cfm;
  two.m_lowerLimit = &low;
  two.m_upperLimit = &high;
  rope.getInfo2(&two);
  EXPECT_NEAR(error, 0, 1e-5);
  EXPECT_EQ(cfm, 0);
  // B sits at (0, 3, 4) from A, 5 away, so the rope axis is (0, 0.6, 0.8), and B's row gets its
  // negation.
  EXPECT_NEAR(j1l[1], 0.6f, 1e-6);
  EXPECT_NEAR(j1l[2], 0.8f, 1e-6);
  EXPECT_NEAR(j2l[2], -0.8f, 1e-6);
  // Unbounded limits keep the row two-sided, pushing as well as pulling.
  EXPECT_LT(low, -1e30f);
  EXPECT_GT(high, 1e30f);

  rope.length = 4;
  rope.getInfo2(&two);
  // At length 4 with the bodies 5 apart, the error is 1 × fps 60 × erp 0.2 = 12.
  EXPECT_NEAR(error, 1 * 60 * 0.2f, 1e-4);
}

TEST_F(RopeTest, RopeToAFixedPointFollowsAReferenceShift) {
  btRigidBody* a = ball(btVector3(10, 10, 20));
  // With one body and a fixed world point, a shift of the reference point must move the anchor
  // with everything else.
  btGrappleConstraint rope(*a, btVector3(0, 0, 0), btVector3(10, 10, 25), 5);
  physics->world->addConstraint(&rope, false);
  physics->shiftReferencePoint(Vertex<3, float>(4, 0, 0));
  const btVector3 fixed = rope.anchorB();
  // A shift of 4 in x moves the anchor from 10 to 6, and the ball moves with it.
  EXPECT_NEAR(fixed.x(), 6, 1e-5);
  EXPECT_NEAR(a->getCenterOfMassPosition().x(), 6, 1e-5);
  frames(30);
  EXPECT_NEAR((rope.anchorB() - rope.anchorA()).length(), 5, 0.05);
  physics->world->removeConstraint(&rope);
}

TEST_F(RopeTest, SoftRopeHangsFromItsFixedPoint) {
  btRigidBody* a = ball(btVector3(10, 10, 20));
  a->setGravity(btVector3(0, 0, -10));
  {
    btSoftGrappleConstraint rope(*a, Vertex<3, float>(0, 0, 0), Vertex<3, float>(10, 10, 25), 10, 5);
    // The soft rope enters the world when it is built and leaves when it is destroyed, as the
    // count after the block shows.
    ASSERT_EQ(rope.rope->m_nodes.size(), 12);
    EXPECT_EQ(physics->world->getSoftBodyArray().size(), 1);
    frames(60);
    const btVector3 first = rope.rope->m_nodes[0].m_x;
    EXPECT_NEAR(first.x(), 10, 1e-4);
    EXPECT_NEAR(first.z(), 25, 1e-4);
    EXPECT_GT(a->getCenterOfMassPosition().z(), 18) << "the rope holds the ball up";
  }
  EXPECT_EQ(physics->world->getSoftBodyArray().size(), 0);
}

TEST_F(RopeTest, SoftRopeBetweenTwoBodies) {
  btRigidBody* a = ball(btVector3(10, 10, 20));
  btRigidBody* b = ball(btVector3(10, 15, 20));
  btSoftGrappleConstraint rope(*a, *b, Vertex<3, float>(0, 0, 0), Vertex<3, float>(0, 0, 0), 10, 5);
  EXPECT_EQ(rope.rope->m_anchors.size(), 2);
  // Node 0 sits on B at y 15 and the last node on A.
  EXPECT_NEAR(rope.rope->m_nodes[0].m_x.y(), 15, 1e-4) << "the rope runs from B to A";
  // B flies away from A: the rope drags A along and the two stay about a rope's length apart.
  b->setLinearVelocity(btVector3(0, 5, 0));
  frames(60);
  const btVector3 pa = a->getCenterOfMassPosition();
  const btVector3 pb = b->getCenterOfMassPosition();
  EXPECT_GT(pa.y(), 11) << "A is pulled after B";
  EXPECT_LT((pb - pa).length(), 6.5f);
  EXPECT_GT(0.5f * (pa.y() + pb.y()), 12.7f) << "the pair moves on together";
  // Each end of the rope stays on its body.
  const int last = rope.rope->m_nodes.size() - 1;
  EXPECT_LT((rope.rope->m_nodes[0].m_x - pb).length(), 0.3f);
  EXPECT_LT((rope.rope->m_nodes[last].m_x - pa).length(), 0.3f);
}

TEST_F(RopeTest, RopesStillInTheWorldAtTeardownLetItGo) {
  btRigidBody* a = ball(btVector3(10, 10, 20));
  btGrappleConstraint rope(*a, btVector3(0, 0, 0), btVector3(10, 10, 25), 5);
  // Added so that the bodies keep count of the constraints on them.
  physics->world->addConstraint(&rope, true);
  auto soft = std::make_unique<btSoftGrappleConstraint>(*a, Vertex<3, float>(0, 0, 0),
                                                        Vertex<3, float>(10, 10, 25), 4, 5);
  ASSERT_EQ(a->getNumConstraintRefs(), 1);
  for (auto& b : bodies) physics->world->removeRigidBody(b.get());
  // Destroying the physics world must take the still-added rope out and drop the ball's reference.
  physics.reset();
  // The world took the rope out on its way: the ball no longer refers to it.
  EXPECT_EQ(a->getNumConstraintRefs(), 0);

  // The next physics world holds a rope of its own; freeing the old soft rope leaves it alone.
  physics = std::make_unique<Quillmere::MachinaPhysici>();
  physics->referenceKeeper = &keeper;
  addParkedEntity(Vertex<3, float>(30, 30, 30));
  btRigidBody* c = ball(btVector3(10, 10, 20));
  btSoftGrappleConstraint fresh(*c, Vertex<3, float>(0, 0, 0), Vertex<3, float>(10, 10, 25), 4, 5);
  ASSERT_EQ(physics->world->getSoftBodyArray().size(), 1);
  // Freeing a soft rope built for the old world must leave the new world's soft body in place.
  soft.reset();
  ASSERT_EQ(physics->world->getSoftBodyArray().size(), 1);
  EXPECT_EQ(physics->world->getSoftBodyArray()[0], fresh.rope);
  frames(5);
  EXPECT_LT((fresh.rope->m_nodes[0].m_x - btVector3(10, 10, 25)).length(), 1e-3f);
}

// Most physics worlds never hold a rope, and the ropes' distance field is costly to make and to
// clear: it is made with the first step that has a rope, however many steps came before.
TEST_F(RopeTest, TheRopesDistanceFieldIsMadeWithTheFirstStepThatHasARope) {
  const auto& field = physics->softBodyWorldInfo.m_sparsesdf;
  // The sparse distance field stays empty through any number of steps without a rope, and building
  // a rope alone does not fill it.
  EXPECT_EQ(field.cells.size(), 0);
  frames(300);
  EXPECT_EQ(field.cells.size(), 0);
  btRigidBody* a = ball(btVector3(10, 10, 20));
  btSoftGrappleConstraint rope(*a, Vertex<3, float>(0, 0, 0), Vertex<3, float>(10, 10, 25), 10, 5);
  EXPECT_EQ(field.cells.size(), 0) << "adding the rope makes nothing yet";
  frames(1);
  EXPECT_GT(field.cells.size(), 0);
  frames(30);
  EXPECT_LT((rope.rope->m_nodes[0].m_x - btVector3(10, 10, 25)).length(), 1e-3f);
}

#include <gtest/gtest.h>

#include <memory>

#include "core/Printer_t.h"
#include "graphics/Bone.h"

namespace {

void expectNear(const Vertex<3, float>& actual, const Vertex<3, float>& expected) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], 1e-5f) << "component " << k;
}

struct TwoBones {
  Bone root, child;
  TwoBones() {
    root.setPosition(1, 1, 1);
    root.setLength(2);
    root.addChild(&child);
    child.setAngles(0, 0, 90);
  }
};

TEST(Bone, NewBoneDefaults) {
  Bone b;
  EXPECT_EQ(b.length, 1);
  EXPECT_EQ(b.parent, nullptr);
  EXPECT_TRUE(b.children.empty());
  EXPECT_TRUE(b.transform.identity);
  expectNear(b.direction, Vertex<3, float>(0, 0, 0));
}

TEST(Bone, ChildrenStartAtTheParentsTipAndTurnInItsFrame) {
  TwoBones s;
  expectNear(s.root.direction, Vertex<3, float>(1, 0, 0));
  expectNear(s.root.tip(), Vertex<3, float>(3, 1, 1));
  expectNear(s.child.position, Vertex<3, float>(3, 1, 1));
  expectNear(s.child.direction, Vertex<3, float>(0, 1, 0));
  // Turning the root carries the child along: now the root points along y and the child along -x.
  s.root.setAngles(0, 0, 90);
  expectNear(s.root.tip(), Vertex<3, float>(1, 3, 1));
  expectNear(s.child.position, Vertex<3, float>(1, 3, 1));
  expectNear(s.child.direction, Vertex<3, float>(-1, 0, 0));
  // The angles apply about x, then y, then z in the parent's frame.
  Bone b;
  b.setAngles(0, 90, 0);
  expectNear(b.direction, Vertex<3, float>(0, 0, -1));
  b.rotate(90, 0, 0);
  expectNear(b.angles, Vertex<3, float>(90, 90, 0));
  // Rx(90) Ry(90) (1, 0, 0): y first turns x into -z, then x turns -z into +y.
  expectNear(b.direction, Vertex<3, float>(0, 1, 0));
}

TEST(Bone, LocalCoordinatesRunAlongTheBoneInUnitsOfItsLength) {
  TwoBones s;
  expectNear(s.root.worldToLocal(s.root.tip()), Vertex<3, float>(1, 0, 0));
  expectNear(s.root.localToWorld(Vertex<3, float>(0.5f, 0, 0)), Vertex<3, float>(2, 1, 1));
  // Across the turned child: local y points along the child's left, which is world -x.
  expectNear(s.child.localToWorld(Vertex<3, float>(1, 2, 0)), Vertex<3, float>(1, 2, 1));
  expectNear(s.child.worldToLocal(Vertex<3, float>(1, 2, 1)), Vertex<3, float>(1, 2, 0));
}

TEST(Bone, OnlyRootsHaveAPositionOfTheirOwn) {
  TwoBones s;
  s.root.setPosition(5, 5, 5);
  // The descendants keep their positions until the root is updated.
  expectNear(s.child.position, Vertex<3, float>(3, 1, 1));
  s.root.translate(1, 0, 0);
  expectNear(s.root.position, Vertex<3, float>(6, 5, 5));
  s.root.update();
  expectNear(s.child.position, Vertex<3, float>(8, 5, 5));

  errorPrinter.capturing = true;
  errorPrinter.captureBuffer.clear();
  s.child.setPosition(0, 0, 0);
  s.child.translate(1, 1, 1);
  errorPrinter.capturing = false;
  expectNear(s.child.position, Vertex<3, float>(8, 5, 5));
  std::string message = "Position for bones with parents is a derived characteristic";
  size_t first = errorPrinter.captureBuffer.find(message);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(errorPrinter.captureBuffer.find(message, first + 1), std::string::npos);
}

TEST(Bone, LongChainsUpdateWithoutRecursion) {
  const int n = 200000;
  std::vector<std::unique_ptr<Bone>> chain;
  for (int i = 0; i < n; ++i) {
    chain.push_back(std::make_unique<Bone>());
    if (i > 0) chain[i - 1]->addChild(chain[i].get());
  }
  chain[0]->setLength(0.5f);
  expectNear(chain.back()->position, Vertex<3, float>(0.5f + (n - 2), 0, 0));
}

}  // namespace

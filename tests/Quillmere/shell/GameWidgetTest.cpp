#include <gtest/gtest.h>

#include <memory>

#include "shell/ArsTalpinis.h"
#include "shell/SpecificConflux.h"

using Quillmere::ArsTalpinis;
using Quillmere::theGame;

namespace {

// The application initialised without a window: the GUI exists and the game widget made itself.
struct GameFixture : ::testing::Test {
  SpecificConflux<ArsTalpinis>* app = nullptr;
  void SetUp() override {
    app = new SpecificConflux<ArsTalpinis>();
    app->arguments = {"quillmere"};
    app->initialize();
    ASSERT_NE(theGame, nullptr);
  }
  void TearDown() override { delete app; }
};

TEST_F(GameFixture, ReferencePointKeepsEachDecimalInTheUnitInterval) {
  theGame->adjustReferencePoint(Vertex<3, double>(2.5, -0.25, 0.0));
  EXPECT_EQ(theGame->referenceBlock, (Vertex<3, int64_t>(2, -1, 0)));
  EXPECT_DOUBLE_EQ(theGame->referenceDecimal[0], 0.5);
  EXPECT_DOUBLE_EQ(theGame->referenceDecimal[1], 0.75);
  EXPECT_DOUBLE_EQ(theGame->referenceDecimal[2], 0.0);

  // Shifts pile up through the decimals without losing the whole blocks.
  theGame->adjustReferencePoint(Vertex<3, double>(0.75, 0.25, -3.5));
  EXPECT_EQ(theGame->referenceBlock, (Vertex<3, int64_t>(3, 0, -4)));
  EXPECT_DOUBLE_EQ(theGame->referenceDecimal[0], 0.25);
  EXPECT_DOUBLE_EQ(theGame->referenceDecimal[1], 0.0);
  EXPECT_DOUBLE_EQ(theGame->referenceDecimal[2], 0.5);
}

TEST_F(GameFixture, ReferencePointNearTheSpawnKeepsWholeBlocksExact) {
  theGame->referenceBlock = Vertex<3, int64_t>(5120136, 5120136, 5120272);
  theGame->adjustReferencePoint(Vertex<3, double>(500.1, -500.1, 0.0));
  EXPECT_EQ(theGame->referenceBlock[0], 5120636);
  EXPECT_EQ(theGame->referenceBlock[1], 5119635);
  EXPECT_NEAR(theGame->referenceDecimal[0], 0.1, 1e-9);
  EXPECT_NEAR(theGame->referenceDecimal[1], 0.9, 1e-9);
  Vertex<3, float> r = theGame->getReferencePoint();
  EXPECT_FLOAT_EQ(r[0], 5120636.0f);
}

}  // namespace

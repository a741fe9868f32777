#include <gtest/gtest.h>

#include "gui/FrameClock.h"

namespace {

TEST(FrameClock, FirstFramePretendsToFollowAPredecessor) {
  FrameClock clock;
  float dt = clock.frameDelta(1234.5);
  EXPECT_NEAR(dt, 0.9996f, 1e-4f);
  EXPECT_NE(dt, 1.0f);
  // Exactly the product of the two single-precision constants.
  EXPECT_EQ(dt,
            static_cast<float>(static_cast<double>(0.01666f) * (1.0 / static_cast<double>(1.0f / 60.0f))));
}

TEST(FrameClock, CountsSixtiethsOfASecondSinceThePreviousFrame) {
  FrameClock clock;
  clock.frameDelta(10.0);
  EXPECT_NEAR(clock.frameDelta(10.0 + 1.0 / 30.0), 2.0f, 1e-5f);
  // A frame exactly a sixtieth later falls just short of 1, as the single-precision factor has it.
  float dt = clock.frameDelta(10.0 + 1.0 / 30.0 + 1.0 / 60.0);
  EXPECT_NEAR(dt, 0.99999995f, 1e-6f);
  EXPECT_LT(dt, 1.0f);
}

TEST(FrameClock, LongPausesAreNotClamped) {
  FrameClock clock;
  clock.frameDelta(0.0);
  EXPECT_NEAR(clock.frameDelta(5.0), 300.0f, 1e-3f);
  EXPECT_EQ(clock.frameDelta(5.0), 0.0f);
}

TEST(FrameClock, ConstantsAreTheSinglePrecisionValues) {
  EXPECT_DOUBLE_EQ(FrameClock::firstFrameAge, 0.016659999266266823);
  EXPECT_NEAR(FrameClock::sixtiethsPerSecond, 59.99999687075631, 1e-12);
}

}  // namespace

/*
 * Checks that HotbarLayout::along(width, selected) lays its ten displays out centred in the width,
 * with the selected display 4 wide, the others 3, and a 0.3 gap between neighbours.
 */
#include <gtest/gtest.h>

#include "shell/HotbarLayout.h"

using Quillmere::HotbarLayout;

namespace {

TEST(HotbarLayout, RowIsCentredWithTheSelectedDisplayEnlarged) {
  const HotbarLayout row = HotbarLayout::along(40.0f, 0);
  // Row length is 4 + 9×3 + 9×0.3 = 33.7, so the first offset is (40 − 33.7) / 2 = 3.15.
  EXPECT_FLOAT_EQ(row.offset[0], 3.15f);
  EXPECT_FLOAT_EQ(row.size[0], 4.0f);
  EXPECT_FLOAT_EQ(row.offset[1], 3.15f + 4.3f);
  for (int i = 1; i < HotbarLayout::slots; ++i) {
    EXPECT_FLOAT_EQ(row.size[i], 3.0f) << i;
    if (i > 1) EXPECT_NEAR(row.offset[i] - row.offset[i - 1], 3.3f, 1e-4f) << i;
  }
  // 33.7 units long, centred: as much room after the last display as before the first.
  const float end = row.offset[9] + row.size[9];
  EXPECT_NEAR(end - row.offset[0], 33.7f, 1e-4f);
  EXPECT_NEAR(40.0f - end, row.offset[0], 1e-4f);
}

TEST(HotbarLayout, SelectionMovesTheEnlargedDisplay) {
  const HotbarLayout row = HotbarLayout::along(60.0f, 9);
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(row.size[i], 3.0f) << i;
  EXPECT_FLOAT_EQ(row.size[9], 4.0f);
  // The nine displays before the last are all 3 wide, so each step is 3 + 0.3.
  EXPECT_NEAR(row.offset[9], row.offset[0] + 9 * 3.3f, 1e-4f);
}

}  // namespace

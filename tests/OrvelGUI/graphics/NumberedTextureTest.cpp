// Numbers are handed out once per run, so this runs as its own program.
#include <gtest/gtest.h>

#include "graphics/LATexture.h"

// Checks that textures get numeric ids 1, 2, 3 in creation order, whichever constructor is used.
// fromId finds live textures and returns null for 0, for unused ids and for freed ids, and the id
// of a deleted texture is not given out again.
TEST(NumberedTexture, NumbersAreGivenInOrderAndNeverReused) {
  for (uint32_t id : {0u, 1u, 2u, 100u}) EXPECT_EQ(LATexture::fromId(id), nullptr);

  auto* first = new LATexture("first.png");
  auto* second = new LATexture(2, 2);
  EXPECT_EQ(first->numericId, 1u);
  EXPECT_EQ(second->numericId, 2u);
  EXPECT_EQ(LATexture::fromId(1), first);
  EXPECT_EQ(LATexture::fromId(2), second);
  EXPECT_EQ(LATexture::fromId(0), nullptr);
  EXPECT_EQ(LATexture::fromId(3), nullptr);

  delete first;
  EXPECT_EQ(LATexture::fromId(1), nullptr);
  EXPECT_EQ(LATexture::fromId(2), second);
  LATexture third("third.png");
  EXPECT_EQ(third.numericId, 3u);
  EXPECT_EQ(LATexture::fromId(3), &third);
  EXPECT_EQ(third.getResourceType(), 1);
  delete second;
}

/*
 * Checks that the version string starts with "OrvelGUI".
 */
#include <gtest/gtest.h>

#include "core/OrvelVersion.h"

TEST(Version, NamesTheLibrary) { EXPECT_EQ(Orvel::versionString().rfind("OrvelGUI", 0), 0u); }

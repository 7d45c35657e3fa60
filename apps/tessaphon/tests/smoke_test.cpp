#include <gtest/gtest.h>

#include <cstdlib>

TEST(Executable, StartsAndEnds) { EXPECT_EQ(std::system(TESSAPHON_EXECUTABLE " >/dev/null 2>&1"), 0); }

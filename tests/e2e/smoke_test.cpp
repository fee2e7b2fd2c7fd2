#include <gtest/gtest.h>
#include <cstdlib>

TEST(Smoke, UsageExitsZero) {
    EXPECT_EQ(std::system(HUEPAGER_BINARY " > /dev/null"), 0);
}

/*
 * Expects the shared console to report 25 rows after reset(25).
 */
#include <gtest/gtest.h>
#include "console/text_console.h"
TEST(Console, Placeholder) { console.reset(25); EXPECT_EQ(console.rows(), 25); }

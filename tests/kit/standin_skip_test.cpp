// A stand-in test program for the kit's own test, never packed in the kit:
// it passes, with one case that skips itself, which the runner must name.
#include <gtest/gtest.h>

TEST(StandIn, Passes) {
    EXPECT_EQ(2, 1 + 1);
}

TEST(StandIn, NeedsWhatThisPcLacks) {
    GTEST_SKIP() << "as a test does without the foreground";
}

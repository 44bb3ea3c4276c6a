// The connections that showed no page's token: the oldest one that waits
// makes room, and one that stopped waiting is never closed for it.
#include "UnprovenConnections.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UnprovenConnections, TheOldestThatStillWaitsIsClosedFirst) {
    bridge::UnprovenConnections unproven;
    std::string closed;
    for (uint64_t number : {7, 3, 9, 5})
        unproven.Add(number, [&closed, number] { closed += std::to_string(number); });
    unproven.Remove(5);
    EXPECT_EQ(unproven.Count(), 3u);
    EXPECT_TRUE(unproven.CloseOldest());
    EXPECT_TRUE(unproven.CloseOldest());
    EXPECT_EQ(closed, "37");
    EXPECT_EQ(unproven.Count(), 1u);
    unproven.Remove(9);
    EXPECT_FALSE(unproven.CloseOldest());
    EXPECT_EQ(closed, "37");
}

TEST(UnprovenConnections, AConnectionThatWaitsAgainIsOneEntry) {
    bridge::UnprovenConnections unproven;
    int closed = 0;
    unproven.Add(1, [&closed] { ++closed; });
    unproven.Add(1, [&closed] { closed += 10; });
    EXPECT_EQ(unproven.Count(), 1u);
    EXPECT_TRUE(unproven.CloseOldest());
    EXPECT_EQ(closed, 10);
}

}  // namespace

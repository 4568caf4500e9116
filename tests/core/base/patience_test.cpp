#include "core/base/patience.h"

#include "support/instantclock.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zvq;
using namespace std::chrono_literals;

// Pauses double from 1 ms up to 100 ms; the last one ends just past the limit, and then
// the wait gives up.
TEST(Patience, PausesGrowUpToACapAndEndJustPastTheLimit) {
    struct Case {
        std::chrono::milliseconds limit;
        std::vector<std::chrono::milliseconds> pauses;
    } cases[] = {
        {0ms, {1ms}},
        {2ms, {1ms, 2ms}},
        {10ms, {1ms, 2ms, 4ms, 4ms}},
        {300ms, {1ms, 2ms, 4ms, 8ms, 16ms, 32ms, 64ms, 100ms, 74ms}},
    };
    for (const Case& c : cases) {
        test::InstantClock clock;
        Patience patience(c.limit, clock.clock());
        int attempts = 1;
        while (patience.pause())
            ++attempts;
        EXPECT_EQ(clock.pauses(), c.pauses) << c.limit.count();
        EXPECT_EQ(attempts, int(c.pauses.size()) + 1);
        EXPECT_EQ(clock.now(), c.limit + 1ms);
    }

    // The shared journal's limit of 8.64 s: about a hundred requests, not thousands.
    test::InstantClock clock;
    Patience patience(8640ms, clock.clock());
    int attempts = 1;
    while (patience.pause())
        ++attempts;
    EXPECT_EQ(clock.now(), 8641ms);
    EXPECT_LT(attempts, 100);
    const auto pauses = clock.pauses();
    EXPECT_EQ(*std::max_element(pauses.begin(), pauses.end()), 100ms);
}

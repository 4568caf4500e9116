#pragma once

#include "core/base/waitclock.h"

#include <chrono>

namespace zvq {

// Waiting for a file someone else holds: after a failed attempt, pause 1 ms, then twice
// as long after each further failure, up to 100 ms, and give up once more than the limit
// has passed since the first attempt. The first pauses are short, so a file is taken
// soon after it is free; the later ones long enough that waiting seconds for a busy
// network share does not flood its server with requests.
class Patience {
public:
    static constexpr std::chrono::milliseconds kFirstPause{1};
    static constexpr std::chrono::milliseconds kLongestPause{100};

    explicit Patience(std::chrono::milliseconds limit, WaitClock clock = WaitClock::system());

    // After a failed attempt: false once the limit has passed; otherwise pauses, never
    // past the limit by more than a millisecond, and returns true for the next attempt.
    bool pause();

private:
    WaitClock clock_;
    std::chrono::milliseconds deadline_;
    std::chrono::milliseconds next_ = kFirstPause;
};

} // namespace zvq

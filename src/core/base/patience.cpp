#include "core/base/patience.h"

#include <algorithm>

namespace zvq {

Patience::Patience(std::chrono::milliseconds limit, WaitClock clock)
    : clock_(std::move(clock)), deadline_(clock_.now() + limit) {}

bool Patience::pause() {
    const std::chrono::milliseconds now = clock_.now();
    if (now > deadline_)
        return false;
    // One attempt is made just after the limit rather than a long pause beyond it.
    clock_.sleep(std::min(next_, deadline_ - now + std::chrono::milliseconds(1)));
    next_ = std::min(2 * next_, kLongestPause);
    return true;
}

} // namespace zvq

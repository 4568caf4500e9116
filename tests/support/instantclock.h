#pragma once

#include "core/base/waitclock.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace zvq::test {

// A clock for waits that take no time: each pause moves the time on by its length and is
// recorded. The pauses may come from another thread (a journal's blocking steps).
class InstantClock {
public:
    WaitClock clock() const {
        return {[s = state_] {
                    const std::lock_guard<std::mutex> lock(s->mutex);
                    return s->now;
                },
                [s = state_](std::chrono::milliseconds pause) {
                    const std::lock_guard<std::mutex> lock(s->mutex);
                    s->now += pause;
                    s->pauses.push_back(pause);
                }};
    }
    std::vector<std::chrono::milliseconds> pauses() const {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->pauses;
    }
    std::chrono::milliseconds now() const {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->now;
    }

private:
    struct State {
        std::mutex mutex;
        std::chrono::milliseconds now{0};
        std::vector<std::chrono::milliseconds> pauses;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace zvq::test

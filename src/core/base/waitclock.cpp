/*
 * Builds the real WaitClock: time is read from the steady clock in whole milliseconds, and a pause
 * is a sleep of the calling thread.
 */
#include "core/base/waitclock.h"

#include <thread>

namespace zvq {

WaitClock WaitClock::system() {
    return {[] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch());
            },
            [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }};
}

} // namespace zvq

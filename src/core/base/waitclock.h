#pragma once

#include <chrono>
#include <functional>

namespace zvq {

// The time a wait for a busy file is measured by, and the way it pauses. Tests give one
// whose pauses pass at once, so that a limit of seconds is reached without waiting.
struct WaitClock {
    std::function<std::chrono::milliseconds()> now; // from any fixed origin, never backwards
    std::function<void(std::chrono::milliseconds)> sleep;

    // The steady clock of the system, and a real pause of the thread.
    static WaitClock system();
};

} // namespace zvq

#pragma once

#include <QFuture>

#include <functional>

namespace zvq {

// Runs a step that may block for long (a wait for a file another workstation holds, the
// reading or writing of a file on a slow share) on a worker thread, and returns once it
// has finished. Meanwhile the calling thread, when it runs the application's event loop,
// goes on processing its events except the user's input: windows keep painting and
// timers run, but no command can start in the middle of the step. The step must not
// touch what the caller's event handlers use.
void runOffThread(const std::function<void()>& step);

// Waits for work running elsewhere as runOffThread waits for its step.
void waitPainting(QFuture<void> done);

} // namespace zvq

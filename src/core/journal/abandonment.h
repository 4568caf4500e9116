#pragma once

#include <atomic>

namespace zvq {

// Said once, from any thread, to whatever waits on a connection of a link that is given up:
// a wait on sockets ends at once (the descriptor becomes readable and stays so), and a
// step that has not started yet sees abandoned() and does nothing.
class Abandonment {
public:
    Abandonment();
    ~Abandonment();
    Abandonment(const Abandonment&) = delete;
    Abandonment& operator=(const Abandonment&) = delete;

    void abandon();
    bool abandoned() const { return abandoned_; }
    // Readable once abandoned; to be polled beside a connection's socket.
    int descriptor() const { return fd_; }

private:
    int fd_;
    std::atomic<bool> abandoned_ = false;
};

} // namespace zvq

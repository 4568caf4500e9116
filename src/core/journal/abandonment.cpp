#include "core/journal/abandonment.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace zvq {

Abandonment::Abandonment() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Abandonment::~Abandonment() {
    if (fd_ >= 0)
        ::close(fd_);
}

void Abandonment::abandon() {
    if (abandoned_.exchange(true) || fd_ < 0)
        return;
    const std::uint64_t one = 1;
    // Never read back: the descriptor stays readable for every wait that follows.
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

} // namespace zvq

#include "core/base/largebuffer.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace zvq {

QByteArray largeBuffer(qsizetype capacity) {
    QByteArray b;
    b.reserve(capacity);
#ifdef MADV_HUGEPAGE
    // Only whole pages inside the buffer, and before anything touches them.
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto from = (uintptr_t(b.data()) + page - 1) & ~(page - 1);
    const auto to = (uintptr_t(b.data()) + uintptr_t(capacity)) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
    return b;
}

} // namespace zvq

#include "core/base/checksum.h"

#include <xxhash.h>
#if defined(__x86_64__)
// The checksum with the widest vector unit the processor has (the same value on any).
#include <xxh_x86dispatch.h>
#endif

namespace zvq {

void Checksum::Free::operator()(XXH3_state_s* s) const {
    XXH3_freeState(s);
}

Checksum::Checksum() : state_(XXH3_createState()) {
    XXH3_64bits_reset(state_.get());
}

Checksum::Checksum(const Checksum& other) : state_(XXH3_createState()) {
    XXH3_copyState(state_.get(), other.state_.get());
}

Checksum& Checksum::operator=(const Checksum& other) {
    if (this != &other)
        XXH3_copyState(state_.get(), other.state_.get());
    return *this;
}

Checksum::~Checksum() = default;

void Checksum::add(QByteArrayView bytes) {
    XXH3_64bits_update(state_.get(), bytes.data(), size_t(bytes.size()));
}

quint64 Checksum::value() const {
    return XXH3_64bits_digest(state_.get());
}

} // namespace zvq

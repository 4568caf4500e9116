#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <memory>

struct XXH3_state_s;

namespace zvq {

// A running XXH3 (64-bit) checksum: bytes are added piece by piece and the value can be
// read at any point, then more added. A copy goes on from where the original stood.
class Checksum {
public:
    Checksum();
    Checksum(const Checksum& other);
    Checksum& operator=(const Checksum& other);
    ~Checksum();

    void add(QByteArrayView bytes);
    quint64 value() const;

private:
    struct Free {
        void operator()(XXH3_state_s* s) const;
    };
    std::unique_ptr<XXH3_state_s, Free> state_;
};

} // namespace zvq

#pragma once

#include <QByteArray>

namespace zvq {

// An empty byte array with room for `capacity` bytes, which the system is asked to back
// with large memory pages. Filling a buffer of many megabytes then takes a fraction of
// the page faults, which dominate reading a large file into fresh memory.
QByteArray largeBuffer(qsizetype capacity);

} // namespace zvq

#pragma once

#include <QtGlobal>

namespace zvq {

// Whole reads and writes on a file descriptor: the calls are repeated after an interrupt
// and after a short transfer, as the system allows both. Each says false, with errno set,
// when the call failed; a read that meets the end of the file first returns what it got.
qsizetype preadUpTo(int fd, char* to, qsizetype size, qint64 at);
bool preadAll(int fd, char* to, qsizetype size, qint64 at);
bool pwriteAll(int fd, const char* from, qsizetype size, qint64 at);
bool writeAll(int fd, const char* from, qsizetype size);

} // namespace zvq

#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <sys/types.h>

namespace zvq {

// Whole reads and writes on a file descriptor: the calls are repeated after an interrupt
// and after a short transfer, as the system allows both. Each says false, with errno set,
// when the call failed; a read that meets the end of the file first returns what it got.
qsizetype preadUpTo(int fd, char* to, qsizetype size, qint64 at);
bool preadAll(int fd, char* to, qsizetype size, qint64 at);
bool pwriteAll(int fd, const char* from, qsizetype size, qint64 at);
bool writeAll(int fd, const char* from, qsizetype size);

// Opens a file that should be a regular one, as every file of ours in a folder others can
// write to: a FIFO or a device standing in its place is neither waited for (opening a
// FIFO blocks until a writer comes) nor used; it fails with errno EINVAL, as a directory
// does. `flags` as for open(2); the descriptor is close-on-exec and blocking.
int openRegularFile(const QByteArray& name, int flags, mode_t mode = 0666);

} // namespace zvq

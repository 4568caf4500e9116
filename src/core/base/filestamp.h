#pragma once

#include <QString>
#include <QtGlobal>

namespace zvq {

// What the directory entry of a file says about its last write, read without opening it.
struct FileStamp {
    bool exists = false;
    quint64 writeTime = 0; // last write, in 100-ns units since 1601-01-01 UTC
    quint64 size = 0;
};

FileStamp fileStamp(const QString& path);

} // namespace zvq

#pragma once

#include <QByteArray>
#include <QString>

namespace zvq {

// What became of a save: complete, or the system's error at the step that failed, with the
// file it was for. Whenever a save is not complete, the old file is whole.
class SaveResult {
public:
    SaveResult() = default; // complete
    SaveResult(int error, QString path) : error_(error), path_(std::move(path)) {}

    explicit operator bool() const { return error_ == 0; }
    int error() const { return error_; }
    const QString& path() const { return path_; }
    // Whether trying again shortly may succeed: a share that is reconnecting, a file busy
    // for a moment. A full disk or a missing right stays as it is.
    bool mayPass() const;
    // What to tell the user, naming the disk for a full one
    // («Недостаточно места на диске: /srv/zvq/ZVQData/»).
    QString reason() const { return fileWriteErrorText(error_, path_); }

    // The user's sentence for a failed write of `path` with the system error `error`.
    static QString fileWriteErrorText(int error, const QString& path);

private:
    int error_ = 0;
    QString path_;
};

// Writes the bytes to a new file beside `path` and renames it over `path`. Every write,
// the sync and the close are checked before the rename, so the old file is replaced only
// by a complete new one; a file that existed keeps its permissions.
SaveResult saveFileAtomically(const QString& path, const QByteArray& data);

// Reads at most maxBytes of a file. A missing or unreadable file gives an empty array
// and ok = false; a larger file gives its first maxBytes and truncated = true.
struct FileBytes {
    QByteArray data;
    bool ok = false;
    bool truncated = false;
};
FileBytes readFileBounded(const QString& path, qint64 maxBytes);

} // namespace zvq

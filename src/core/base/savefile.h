#pragma once

#include <QByteArray>
#include <QString>

namespace zvq {

// Writes the bytes to a new file beside `path` and renames it over `path`, so the old
// file stays whole unless the new one is complete. Returns false when nothing changed.
bool saveFileAtomically(const QString& path, const QByteArray& data);

// Reads at most maxBytes of a file. A missing or unreadable file gives an empty array
// and ok = false; a larger file gives its first maxBytes and truncated = true.
struct FileBytes {
    QByteArray data;
    bool ok = false;
    bool truncated = false;
};
FileBytes readFileBounded(const QString& path, qint64 maxBytes);

} // namespace zvq

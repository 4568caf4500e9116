/*
 * Writes a byte array so that the target is replaced only by a complete commit. Reads a file up to
 * a byte limit and says whether bytes were left unread.
 */
#include "base/savefile.h"

#include <QFile>
#include <QSaveFile>

namespace zvq {

bool saveFileAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    // With the fallback off, the open fails if no temporary file can be made, rather than writing
    // into the target in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

FileBytes readFileBounded(const QString& path, qint64 maxBytes) {
    FileBytes out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    out.data = file.read(maxBytes);
    out.ok = file.error() == QFileDevice::NoError;
    out.truncated = !file.atEnd();
    return out;
}

} // namespace zvq

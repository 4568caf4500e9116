#include "core/base/savefile.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace zvq {

bool saveFileAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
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
    // Read as far as the file goes: asking for maxBytes at once would allocate that much
    // for every small file.
    out.data.reserve(qsizetype(std::clamp<qint64>(file.size(), 0, maxBytes)));
    constexpr qint64 kChunk = 64 * 1024;
    while (out.data.size() < maxBytes) {
        const QByteArray chunk = file.read(std::min(kChunk, maxBytes - out.data.size()));
        if (chunk.isEmpty())
            break;
        out.data += chunk;
    }
    out.ok = file.error() == QFileDevice::NoError;
    out.truncated = !file.atEnd();
    return out;
}

} // namespace zvq

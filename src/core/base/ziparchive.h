#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zvq {

// One file inside a zip container.
struct ZipPart {
    QString name; // path inside the container, '/' separated
    QByteArray data;
    bool stored = false; // kept as it is: data that is compressed already (PNG)
};

// A zip container in memory holding the parts in the given order; nothing when the
// container cannot be built.
std::optional<QByteArray> zipArchive(const std::vector<ZipPart>& parts);

// The names of the parts of a container in memory; nothing when the bytes are no
// container. Reads any bytes.
std::optional<QStringList> zipPartNames(const QByteArray& archive);

// One part of a container in memory; nothing when the bytes are no container, the part is
// missing, damaged or larger than maxBytes. Reads any bytes.
std::optional<QByteArray> zipPart(const QByteArray& archive, const QString& name, qint64 maxBytes);

// The container with one existing part replaced by new data, compressed at the fastest
// level; the other parts are copied as they are, without compressing them again. Nothing when the
// part is missing or the bytes are no container.
std::optional<QByteArray> replaceZipPart(const QByteArray& archive, const QString& name,
                                         const QByteArray& data);

} // namespace zvq

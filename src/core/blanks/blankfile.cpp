#include "core/blanks/blankfile.h"

#include "core/base/savefile.h"
#include "core/blanks/standardblank.h"

#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace zvq {
namespace {

constexpr qsizetype kTablePayload = qsizetype(kBlankSlots) * kBlankRecordSize;
// How far a stream may inflate before it is taken for something that is not a blank.
constexpr qsizetype kInflateLimit = 1 << 20;
// No deflate stream of at most kInflateLimit bytes of payload needs a file this long.
constexpr qint64 kMaxFileBytes = 4 << 20;

// Records are little-endian on disk and the struct is the record: only a big-endian
// machine has anything to turn (the same swap goes both ways).
void toFileOrder(BlankRecord& r) {
    for (std::int32_t* v : {&r.inuse, &r.left, &r.top, &r.width, &r.height, &r.black, &r.kind,
                            &r.size, &r.bold})
        *v = qFromLittleEndian(*v);
}

} // namespace

QString blankpath(const QString& datapath, const QString& name) {
    return datapath + name + kBlankExtension;
}

std::optional<BlankPayload> inflateblank(QByteArrayView stream) {
    if (stream.size() > kMaxFileBytes)
        return std::nullopt;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    zs.avail_in = uInt(stream.size());

    // The table's worth of payload is kept; whatever follows is inflated into a scratch
    // buffer only to check the stream and is then dropped.
    QByteArray kept(kTablePayload, Qt::Uninitialized);
    std::unique_ptr<Bytef[]> scratch;
    constexpr uInt kScratch = 64 * 1024;
    qsizetype total = 0;
    int ret = Z_OK;
    while (ret == Z_OK) {
        if (total < kTablePayload) {
            zs.next_out = reinterpret_cast<Bytef*>(kept.data() + total);
            zs.avail_out = uInt(kTablePayload - total);
        } else {
            if (!scratch)
                scratch = std::make_unique<Bytef[]>(kScratch);
            zs.next_out = scratch.get();
            zs.avail_out = kScratch;
        }
        const uInt before = zs.avail_out;
        ret = inflate(&zs, Z_NO_FLUSH);
        total += qsizetype(before - zs.avail_out);
        if (total > kInflateLimit)
            ret = Z_DATA_ERROR;
    }
    inflateEnd(&zs);
    if (ret != Z_STREAM_END)
        return std::nullopt;

    BlankPayload out;
    const qsizetype keptBytes = std::min(total, kTablePayload);
    kept.truncate(keptBytes - keptBytes % kBlankRecordSize);
    out.bytes = std::move(kept);
    out.cut = total >= kTablePayload + kBlankRecordSize;
    out.records = int(total / kBlankRecordSize);
    return out;
}

QByteArray deflateblank(std::span<const BlankRecord> records) {
    QByteArray payload(qsizetype(records.size()) * kBlankRecordSize, Qt::Uninitialized);
    for (std::size_t i = 0; i < records.size(); ++i) {
        BlankRecord r = records[i];
        toFileOrder(r);
        std::memcpy(payload.data() + qsizetype(i) * kBlankRecordSize, &r, sizeof r);
    }
    uLongf length = compressBound(uLong(payload.size()));
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &length,
              reinterpret_cast<const Bytef*>(payload.constData()), uLong(payload.size()), 1);
    out.truncate(qsizetype(length));
    return out;
}

BlankRead loadblank(const QString& path, BlankTable& table) {
    BlankRead result;
    if (!QFileInfo(path).isFile()) {
        result.error = BlankError::missing;
        return result;
    }
    const FileBytes file = readFileBounded(path, kMaxFileBytes + 1);
    if (!file.ok) {
        result.error = BlankError::unreadable;
        return result;
    }
    return loadblankstream(file.data, table);
}

BlankRead loadblankstream(QByteArrayView stream, BlankTable& table) {
    BlankRead result;
    const std::optional<BlankPayload> payload = inflateblank(stream);
    if (!payload) {
        result.error = BlankError::corrupt;
        return result;
    }
    result.count = int(payload->bytes.size() / kBlankRecordSize);
    result.cut = payload->cut;
    result.records = payload->records;
    std::memcpy(table.records.data(), payload->bytes.constData(), std::size_t(payload->bytes.size()));
    for (int i = 0; i < result.count; ++i)
        toFileOrder(table.records[std::size_t(i)]);
    return result;
}

namespace {

BlankRead intoRenderTable(const BlankRead& result, RenderTable& render) {
    if (result.error != BlankError::none)
        return result;
    render.count = result.count;
    for (int i = 0; i < result.count; ++i) {
        BlankRecord& r = render.table.records[std::size_t(i)];
        r = heldToSheet(r);
    }
    return result;
}

} // namespace

BlankRead readblank(const QString& path, RenderTable& render) {
    return intoRenderTable(loadblank(path, render.table), render);
}

BlankRead readblankstream(QByteArrayView stream, RenderTable& render) {
    return intoRenderTable(loadblankstream(stream, render.table), render);
}

BlankSaveResult saveblank(const QString& path, std::span<const BlankElement> elements,
                          const QString& inUsePath, RenderTable& render) {
    BlankSaveResult result;
    auto table = std::make_unique<BlankTable>();
    int largest = -1;
    for (const BlankElement& e : elements) {
        if (e.slot < 0 || e.slot >= kBlankSlots) {
            ++result.skipped;
            continue;
        }
        largest = std::max(largest, e.slot);
        BlankRecord& r = table->records[std::size_t(e.slot)];
        r.left = e.rect.left();
        r.top = e.rect.top();
        r.width = e.rect.width();
        r.height = e.rect.height();
        r.black = e.black ? 1 : 0;
        r.kind = e.kind;
        r.setFontName(e.fontname);
        r.size = e.size;
        r.bold = e.bold ? 1 : 0;
        r.setTextString(e.text);
        r.inuse = 1;
    }
    // Compact: the occupied records move down in slot order, so the file holds the elements
    // back to front without the gaps their numbers had.
    int m = 0;
    for (int s = 0; s <= largest; ++s) {
        if (table->records[std::size_t(s)].inuse != 1)
            continue;
        if (s != m)
            table->records[std::size_t(m)] = table->records[std::size_t(s)];
        ++m;
    }
    const QByteArray bytes =
        deflateblank(std::span<const BlankRecord>(table->records.data(), std::size_t(m)));
    // A read-only blank (the owner's write bit off) is protected even from a user whom the
    // file system would let replace it.
    const QFileInfo target(path);
    const bool readOnly = target.exists() && !(target.permissions() & QFile::WriteOwner);
    if (readOnly) {
        result.status = BlankSave::noAccess;
        return result;
    }
    if (const SaveResult saved = saveFileAtomically(path, bytes); !saved) {
        result.status = BlankSave::noAccess;
        result.reason = saved.reason();
        return result;
    }
    result.written = m;
    if (path == inUsePath)
        result.renderRefreshed = readblank(path, render).error == BlankError::none;
    return result;
}

} // namespace zvq

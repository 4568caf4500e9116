#include "core/base/ziparchive.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zvq {
namespace {

// New parts: a good ratio for little time, as office suites write them. A replaced part is
// typically the large one of a container made elsewhere: compressed fastest.
constexpr zip_uint32_t kDeflateLevel = 6;
constexpr zip_uint32_t kReplaceLevel = 1;

struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

// An archive is closed (written) explicitly; one left open is discarded.
struct ArchiveDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

// A source over a copy of the bytes that the source owns. libzip may free the buffer of a
// source it rewrites (a failed write of a damaged container does), so it must never be
// given memory that belongs to someone else.
Source bufferSource(const QByteArray& data) {
    zip_error_t error;
    zip_error_init(&error);
    void* copy = data.isEmpty() ? nullptr : std::malloc(std::size_t(data.size()));
    if (copy)
        std::memcpy(copy, data.constData(), std::size_t(data.size()));
    Source s(data.isEmpty() || copy
                 ? zip_source_buffer_create(copy, zip_uint64_t(data.size()), copy ? 1 : 0, &error)
                 : nullptr);
    zip_error_fini(&error);
    if (!s)
        std::free(copy);
    return s;
}

// Opens an archive over the source. On success the archive takes a reference of its own,
// so the caller's handle stays valid after the archive is closed.
Archive openArchive(const Source& source, int flags) {
    zip_error_t error;
    zip_error_init(&error);
    zip_t* z = zip_open_from_source(source.get(), flags, &error);
    zip_error_fini(&error);
    if (z)
        zip_source_keep(source.get());
    return Archive(z);
}

// Writes the archive into its source and reads the source's new bytes.
std::optional<QByteArray> closeInto(Archive archive, const Source& source) {
    if (zip_close(archive.get()) != 0)
        return std::nullopt;
    archive.release(); // closed: freed by libzip
    if (zip_source_open(source.get()) != 0)
        return std::nullopt;
    std::optional<QByteArray> out;
    if (zip_source_seek(source.get(), 0, SEEK_END) == 0) {
        const zip_int64_t size = zip_source_tell(source.get());
        if (size >= 0 && size < (zip_int64_t(1) << 31) &&
            zip_source_seek(source.get(), 0, SEEK_SET) == 0) {
            QByteArray bytes(qsizetype(size), Qt::Uninitialized);
            if (zip_source_read(source.get(), bytes.data(), zip_uint64_t(size)) == size)
                out = std::move(bytes);
        }
    }
    zip_source_close(source.get());
    return out;
}

// Adds a part. The data is read when the archive is closed, so it must live until then.
bool addPart(zip_t* z, const QString& name, const QByteArray& data, bool stored,
             zip_uint32_t level = kDeflateLevel) {
    zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
    if (!s)
        return false;
    const zip_int64_t index = zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(s);
        return false;
    }
    return stored ? zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0
                  : zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, level) == 0;
}

} // namespace

std::optional<QByteArray> zipArchive(const std::vector<ZipPart>& parts) {
    const QByteArray empty;
    Source out = bufferSource(empty);
    if (!out)
        return std::nullopt;
    Archive z = openArchive(out, ZIP_CREATE | ZIP_TRUNCATE);
    if (!z)
        return std::nullopt;
    for (const ZipPart& part : parts)
        if (!addPart(z.get(), part.name, part.data, part.stored))
            return std::nullopt;
    return closeInto(std::move(z), out);
}

std::optional<QStringList> zipPartNames(const QByteArray& archive) {
    Source in = bufferSource(archive);
    if (!in)
        return std::nullopt;
    Archive z = openArchive(in, ZIP_RDONLY);
    if (!z)
        return std::nullopt;
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            names << QString::fromUtf8(name);
    return names;
}

std::optional<QByteArray> zipPart(const QByteArray& archive, const QString& name, qint64 maxBytes) {
    Source in = bufferSource(archive);
    if (!in)
        return std::nullopt;
    Archive z = openArchive(in, ZIP_RDONLY);
    if (!z)
        return std::nullopt;
    const zip_int64_t index = zip_name_locate(z.get(), name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || zip_stat_index(z.get(), zip_uint64_t(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(maxBytes))
        return std::nullopt;
    zip_file_t* f = zip_fopen_index(z.get(), zip_uint64_t(index), 0);
    if (!f)
        return std::nullopt;
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(f, data.data(), st.size);
    // One byte more than the stated size must not exist; reading it also checks the CRC.
    char extra = 0;
    const zip_int64_t more = zip_fread(f, &extra, 1);
    zip_fclose(f);
    if (read != zip_int64_t(st.size) || more != 0)
        return std::nullopt;
    return data;
}

std::optional<QByteArray> replaceZipPart(const QByteArray& archive, const QString& name,
                                         const QByteArray& data) {
    Source io = bufferSource(archive);
    if (!io)
        return std::nullopt;
    Archive z = openArchive(io, 0);
    if (!z)
        return std::nullopt;
    const zip_int64_t index = zip_name_locate(z.get(), name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    // Deleted and added anew rather than replaced: libzip keeps a replaced entry's method
    // and then ignores the level asked for.
    if (index < 0 || zip_delete(z.get(), zip_uint64_t(index)) != 0 ||
        !addPart(z.get(), name, data, false, kReplaceLevel))
        return std::nullopt;
    return closeInto(std::move(z), io);
}

} // namespace zvq

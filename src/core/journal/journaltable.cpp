#include "core/journal/journaltable.h"

#include "core/base/cp1251.h"
#include "core/base/largebuffer.h"

#include <algorithm>
#include <cstring>

namespace zvq {
namespace {

constexpr int kLegacyFields = 83;
constexpr int kLegacyId = 82;

// Room left after a growing arena, so that adding records one by one does not copy it
// each time, while the table stays close to the file's size.
qsizetype headroom(qsizetype n) {
    return std::max<qsizetype>(n / 8, 4096);
}

unsigned char lengthAt(const char* p) {
    return static_cast<unsigned char>(*p);
}

QByteArray encode(const JournalRecord& r) {
    QByteArray out;
    out.reserve(kJournalFields + r.lengthSum());
    for (int k = 0; k < kJournalFields; ++k) {
        const QByteArrayView f = r.bytes(k);
        out.append(char(f.size()));
        out.append(f);
    }
    return out;
}

} // namespace

JournalRow JournalTable::row(qsizetype i, int upTo) const {
    JournalRow r;
    r.rec_ = arena_.constData() + slots_[i].offset;
    quint16 q = 0;
    for (int k = 0; k < upTo; ++k) {
        r.off_[k] = q;
        q += 1 + lengthAt(r.rec_ + q);
    }
    return r;
}

QByteArrayView JournalTable::bytes(qsizetype i, int k) const {
    return row(i, k + 1).bytes(k);
}

void JournalTable::prefetch(qsizetype i, int bytes) const {
#if defined(__GNUC__)
    if (i < count()) {
        const char* rec = arena_.constData() + slots_[i].offset;
        for (int at = 0; at < bytes && at < slots_[i].size; at += 64)
            __builtin_prefetch(rec + at);
    }
#else
    Q_UNUSED(i);
    Q_UNUSED(bytes);
#endif
}

QString JournalTable::field(qsizetype i, int k) const {
    return cp1251::decode(bytes(i, k));
}

JournalRecord JournalTable::record(qsizetype i) const {
    JournalRecord r;
    const JournalRow rw = row(i);
    for (int k = 0; k < kJournalFields; ++k)
        r.setBytes(k, rw.bytes(k));
    return r;
}

void JournalTable::append(const JournalRecord& record) {
    slots_.push_back({0, 0});
    store(count() - 1, encode(record));
}

bool JournalTable::appendEncoded(QByteArrayView records) {
    const JournalTable added = parse(records.toByteArray(), kJournalFields);
    if (added.arena_ != records)
        return false;
    reserveFor(records.size());
    const qsizetype base = arena_.size();
    arena_.append(records);
    for (const Slot& s : added.slots_)
        slots_.push_back({base + s.offset, s.size});
    return true;
}

void JournalTable::setRecord(qsizetype i, const JournalRecord& record) {
    garbage_ += slots_[i].size;
    slots_[i] = {0, 0}; // so that a compaction on the way does not keep the old bytes
    store(i, encode(record));
}

void JournalTable::setField(qsizetype i, int k, QStringView value) {
    JournalRecord r = record(i);
    r.setField(k, value);
    setRecord(i, r);
}

void JournalTable::remove(qsizetype i) {
    garbage_ += slots_[i].size;
    slots_.erase(slots_.begin() + i);
    if (slots_.empty())
        clear();
    else if (garbage_ > liveBytes() / 2)
        compact(0);
}

void JournalTable::clear() {
    arena_ = QByteArray();
    slots_ = {};
    garbage_ = 0;
}

QByteArray JournalTable::release() {
    QByteArray b = std::move(arena_);
    clear();
    b.resize(0); // keeps the allocation
    return b;
}

qsizetype JournalTable::memoryBytes() const {
    return arena_.capacity() + qsizetype(slots_.capacity() * sizeof(Slot));
}

// The encoded record goes to the end of the arena; whatever record i had there before has
// already been counted as garbage by the caller.
void JournalTable::store(qsizetype i, const QByteArray& encoded) {
    if (garbage_ > liveBytes() / 2)
        compact(encoded.size());
    else
        reserveFor(encoded.size());
    slots_[i] = {arena_.size(), encoded.size()};
    arena_.append(encoded);
}

void JournalTable::reserveFor(qsizetype extra) {
    const qsizetype need = arena_.size() + extra;
    if (need <= arena_.capacity())
        return;
    if (garbage_ > 0)
        compact(extra);
    else
        arena_.reserve(need + headroom(need));
}

// Copies the records in index order into a fresh arena without gaps, with room for
// `extra` more bytes.
void JournalTable::compact(qsizetype extra) {
    const qsizetype live = encodedSize();
    QByteArray fresh;
    fresh.reserve(live + extra + headroom(live + extra));
    for (Slot& s : slots_) {
        const qsizetype at = fresh.size();
        fresh.append(arena_.constData() + s.offset, s.size);
        s.offset = at;
    }
    arena_ = std::move(fresh);
    garbage_ = 0;
}

qsizetype JournalTable::encodedSize() const {
    qsizetype live = 0;
    for (const Slot& s : slots_)
        live += s.size;
    return live;
}

QByteArray JournalTable::toBytes(qsizetype zeros) const {
    if (slots_.empty())
        return {};
    const qsizetype live = encodedSize();
    QByteArray out = largeBuffer(live + qsizetype(sizeof kJournalEndMark) + zeros);
    out.resize(live + qsizetype(sizeof kJournalEndMark) + zeros);
    char* d = out.data();
    // An edit that compacts the arena stores the edited record after the others, so the
    // arena is one copy only while the slots run through it in index order.
    bool inOrder = true;
    qsizetype next = 0;
    for (const Slot& s : slots_) {
        if (s.offset != next) {
            inOrder = false;
            break;
        }
        next += s.size;
    }
    if (inOrder) {
        std::memcpy(d, arena_.constData(), size_t(live));
        d += live;
    } else {
        for (const Slot& s : slots_) {
            std::memcpy(d, arena_.constData() + s.offset, size_t(s.size));
            d += s.size;
        }
    }
    std::memcpy(d, kJournalEndMark, sizeof kJournalEndMark);
    std::memset(d + sizeof kJournalEndMark, 0, size_t(zeros));
    return out;
}

// Parses in place: the buffer becomes the arena. A cut-off last record is completed with
// empty fields, which needs at most one record's worth of length bytes after the data.
JournalTable JournalTable::parse(QByteArray buf, int fieldsPerRecord) {
    const qsizetype size = buf.size();
    buf.reserve(size + fieldsPerRecord);
    const char* b = buf.constData();

    JournalTable t;
    qsizetype p = 0;
    int fields = 0; // of the last record
    while (p < size && fields == 0) {
        const qsizetype start = p;
        for (; fields < fieldsPerRecord; ++fields) {
            if (p >= size)
                break;
            const qsizetype len = lengthAt(b + p);
            if (p + 1 + len > size)
                break;
            if (readsAsEndMark(b + p, size - p))
                break;
            p += 1 + len;
        }
        if (fields == 0)
            break;
        t.slots_.push_back({start, p - start});
        if (fields == fieldsPerRecord)
            fields = 0;
    }
    if (t.slots_.empty())
        return t;
    const qsizetype missing = fields == 0 ? 0 : fieldsPerRecord - fields;
    buf.resize(p + missing);
    std::memset(buf.data() + p, 0, size_t(missing));
    t.slots_.back().size += missing;
    t.arena_ = std::move(buf);
    return t;
}

JournalTable JournalTable::fromBytes(QByteArray bytes) {
    return parse(std::move(bytes), kJournalFields);
}

JournalTable JournalTable::fromLegacyBytes(QByteArray bytes) {
    const JournalTable legacy = parse(std::move(bytes), kLegacyFields);
    constexpr int kAdded = kJournalFields - kLegacyFields;
    JournalTable t;
    if (legacy.isEmpty())
        return t;
    t.arena_.reserve(legacy.arena_.size() + kAdded * legacy.count());
    t.slots_.reserve(legacy.slots_.size());
    for (const Slot& s : legacy.slots_) {
        const char* rec = legacy.arena_.constData() + s.offset;
        qsizetype idAt = 0;
        for (int k = 0; k < kLegacyId; ++k)
            idAt += 1 + lengthAt(rec + idAt);
        const qsizetype at = t.arena_.size();
        t.arena_.append(rec, idAt);
        t.arena_.append(kAdded, '\0'); // fields 82..105 empty; the identifier stays last
        t.arena_.append(rec + idAt, s.size - idAt);
        t.slots_.push_back({at, s.size + kAdded});
    }
    return t;
}

} // namespace zvq

namespace zvq {

qsizetype findRecord(const JournalTable& table, QStringView id) {
    if (table.isEmpty() || id.isEmpty())
        return -1;
    const QByteArray want = cp1251::encode(id);
    if (cp1251::decode(want) != id)
        return -1; // a character no field can hold
    for (qsizetype i = 0; i < table.count(); ++i)
        if (table.bytes(i, jf::id) == want)
            return i;
    return -1;
}

} // namespace zvq

namespace zvq {

qsizetype firstDifferentRecord(const JournalTable& a, const JournalTable& b) {
    const qsizetype common = std::min(a.count(), b.count());
    for (qsizetype i = 0; i < common; ++i) {
        const JournalRow ra = a.row(i);
        const JournalRow rb = b.row(i);
        for (int k = 0; k < kJournalFields; ++k)
            if (ra.bytes(k) != rb.bytes(k))
                return i;
    }
    return a.count() == b.count() ? -1 : common;
}

qsizetype firstRecordTheFileLoses(const JournalTable& table) {
    return firstDifferentRecord(table, JournalTable::fromBytes(table.toBytes(0)));
}

} // namespace zvq

#pragma once

#include "core/journal/journalrecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <vector>

namespace zvq {

// The three bytes after the last record of "Journal.dat"; readers stop at them.
inline constexpr char kJournalEndMark[] = {0x06, 0x07, 0x06};

// Whether a stored field (its length byte, then its text; `size` bytes of it at hand) reads
// as the end mark: a value of six bytes that begins with 07 06 ends the journal there, so
// no reader of the file ever sees it or the records after it.
inline bool readsAsEndMark(const char* field, qsizetype size) {
    return size >= 3 && field[0] == kJournalEndMark[0] && field[1] == kJournalEndMark[1] &&
           field[2] == kJournalEndMark[2];
}

// The fields of one stored record, located once so that each is reached directly.
class JournalRow {
public:
    QByteArrayView bytes(int k) const {
        const unsigned char len = static_cast<unsigned char>(rec_[off_[k]]);
        return QByteArrayView(rec_ + off_[k] + 1, len);
    }
    bool isEmpty(int k) const { return rec_[off_[k]] == 0; }

private:
    friend class JournalTable;
    const char* rec_ = nullptr;
    std::array<quint16, kJournalFields> off_{}; // a record never exceeds 107 * 256 bytes
};

// The in-memory journal: records in file order, index 0 the oldest, without a fixed
// capacity. Records are kept in their file encoding (a length byte and the text of each
// field) in one byte arena, so the table takes little more memory than the file, reading
// is one pass over the file's bytes and writing is one copy. An edited record moves to
// the end of the arena; the space it leaves is reclaimed once it grows large.
class JournalTable {
public:
    qsizetype count() const { return qsizetype(slots_.size()); }
    bool isEmpty() const { return slots_.empty(); }

    // Locates fields 0 .. upTo-1 of record i; only those may be asked of the row.
    JournalRow row(qsizetype i, int upTo = kJournalFields) const;
    QByteArrayView bytes(qsizetype i, int k) const;
    // Asks the processor to fetch the first `bytes` bytes of record i, if there is one,
    // ahead of a pass over many records: a large journal is far bigger than the caches.
    void prefetch(qsizetype i, int bytes) const;
    QString field(qsizetype i, int k) const;
    // The sum of the field lengths of record i.
    qsizetype lengthSum(qsizetype i) const { return slots_[i].size - kJournalFields; }
    // Record i as the file stores it, and all records together: where the end mark stands.
    QByteArrayView encodedRecord(qsizetype i) const {
        return QByteArrayView(arena_.constData() + slots_[i].offset, slots_[i].size);
    }
    qsizetype encodedSize() const;
    JournalRecord record(qsizetype i) const;

    void append(const JournalRecord& record);
    // Appends records as the file stores them; false, and nothing appended, unless the
    // bytes are whole records that read back as they are.
    bool appendEncoded(QByteArrayView records);
    void setRecord(qsizetype i, const JournalRecord& record);
    // The value is cut to 255 cp1251 bytes.
    void setField(qsizetype i, int k, QStringView value);
    void remove(qsizetype i);
    void clear();
    // Empties the table and hands over its memory, for reading the next file into.
    QByteArray release();

    // The heap memory the table holds.
    qsizetype memoryBytes() const;

    // "Journal.dat": every record's fields, each a length byte and that many bytes; then
    // 06 07 06 and `zeros` zero bytes. A journal without records is no bytes at all.
    QByteArray toBytes(qsizetype zeros) const;
    // Reads any bytes: reading stops at the terminator, or at a field that would run past
    // the end; a record cut short there keeps its fields read so far, the rest empty.
    static JournalTable fromBytes(QByteArray bytes);
    // "Journ.dat", 83 fields a record, converted: its fields 0..81 become fields 0..81,
    // its field 82 the identifier 106; fields 82..105 are empty.
    static JournalTable fromLegacyBytes(QByteArray bytes);

private:
    struct Slot {
        qsizetype offset;
        qsizetype size; // 107 + the record's length sum
    };
    static JournalTable parse(QByteArray buf, int fieldsPerRecord);
    void store(qsizetype i, const QByteArray& encoded);
    void reserveFor(qsizetype extra);
    void compact(qsizetype extra);
    qsizetype liveBytes() const { return arena_.size() - garbage_; }

    QByteArray arena_;
    std::vector<Slot> slots_;
    qsizetype garbage_ = 0; // arena bytes no record uses any more
};

} // namespace zvq

namespace zvq {

// The index of the first record whose identifier (field 106) equals id exactly, or -1;
// -1 at once for an empty table or an empty id.
qsizetype findRecord(const JournalTable& table, QStringView id);

} // namespace zvq

namespace zvq {

// The index of the first record that differs between the two tables, a record one of them
// lacks included; -1 when they hold the same records.
qsizetype firstDifferentRecord(const JournalTable& a, const JournalTable& b);
// The first record that would not read back from "Journal.dat" as it is in the table (a
// field that reads as the end mark ends the journal there), or -1.
qsizetype firstRecordTheFileLoses(const JournalTable& table);

} // namespace zvq

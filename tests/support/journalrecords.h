#pragma once

// Journal records for the tests and the benchmarks: name the fields that matter, the
// others stay empty.
//   t.append(test::journalRecord().number(u"12").start(u"15.03.24", u"08").id(u"ID0"));
#include "core/journal/journalrecord.h"
#include "core/journal/journalstore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

namespace zvq::test {

class JournalRecordBuilder {
public:
    JournalRecordBuilder& field(int k, QStringView value) {
        record_.setField(k, value);
        return *this;
    }
    // Bytes as they stand in the file, for contents no text encodes.
    JournalRecordBuilder& bytes(int k, QByteArrayView value) {
        record_.setBytes(k, value);
        return *this;
    }
    JournalRecordBuilder& number(QStringView v) { return field(jf::number, v); }
    JournalRecordBuilder& place(QStringView v) { return field(jf::place, v); }
    JournalRecordBuilder& what(QStringView v) { return field(jf::what, v); }
    JournalRecordBuilder& issuer(QStringView v) { return field(jf::issuer, v); }
    JournalRecordBuilder& manager(QStringView v) { return field(jf::manager, v); }
    JournalRecordBuilder& admitter(QStringView v) { return field(jf::admitter, v); }
    JournalRecordBuilder& performer(QStringView v) { return field(jf::performer, v); }
    JournalRecordBuilder& observer(QStringView v) { return field(jf::observer, v); }
    // Brigade members from the first on.
    JournalRecordBuilder& brigade(std::initializer_list<QStringView> members) {
        int k = jf::brigade;
        for (QStringView m : members)
            field(k++, m);
        return *this;
    }
    // The start or end: date as stored ("dd.mm.yy"), hour and minute.
    JournalRecordBuilder& start(QStringView date, QStringView hour = {}, QStringView minute = {}) {
        return field(jf::startDate, date).field(jf::startHour, hour).field(jf::startMinute, minute);
    }
    JournalRecordBuilder& end(QStringView date, QStringView hour = {}, QStringView minute = {}) {
        return field(jf::endDate, date).field(jf::endHour, hour).field(jf::endMinute, minute);
    }
    JournalRecordBuilder& id(QStringView v) { return field(jf::id, v); }

    const JournalRecord& record() const { return record_; }
    operator const JournalRecord&() const { return record_; }

private:
    JournalRecord record_;
};

inline JournalRecordBuilder journalRecord() {
    return {};
}

// One record as "Journal.dat" holds it: 107 fields, each a length byte and its bytes.
// The numbers of the records in the journal file of `dir`, as another workstation reads them.
inline QStringList numbersInJournal(const QString& dir) {
    Journal j(dir);
    QStringList out;
    if (j.readFile() == JournalResult::Done)
        for (qsizetype i = 0; i < j.table().count(); ++i)
            out << j.table().field(i, jf::number);
    return out;
}

// Another workstation's change of the journal file in `dir`, made as that workstation makes
// it: under the writer lock, from the file as it is now.
inline JournalResult changeElsewhere(const QString& dir, const std::function<void(JournalTable&)>& change) {
    Journal other(dir);
    return other.update([&](JournalTable& t) {
        change(t);
        return true;
    });
}

inline QByteArray journalBytes(const JournalRecord& r) {
    QByteArray out;
    for (int k = 0; k < kJournalFields; ++k)
        out += char(r.bytes(k).size()) + r.bytes(k).toByteArray();
    return out;
}

// One record as the legacy "Journ.dat" holds it: fields 0 to 81, then the identifier.
inline QByteArray legacyJournalBytes(const JournalRecord& r) {
    QByteArray out;
    for (int k = 0; k <= jf::category; ++k)
        out += char(r.bytes(k).size()) + r.bytes(k).toByteArray();
    out += char(r.bytes(jf::id).size()) + r.bytes(jf::id).toByteArray();
    return out;
}

} // namespace zvq::test

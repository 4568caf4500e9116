#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

namespace zvq {

// One record of the journal: 107 text fields of at most 255 cp1251 bytes. The permit's
// fields fill slots 0..104 in the order the field catalogue gives (FieldDef::journalSlot);
// jf:: names the positions the journal itself reads.
inline constexpr int kJournalFields = 107;
inline constexpr int kJournalFieldMax = 255;

namespace jf {
inline constexpr int organisation = 0; // cbmain03
inline constexpr int department = 1;   // cbmain04
inline constexpr int number = 2;       // cbmain02, empty for a permit without a number
inline constexpr int issuer = 3;       // cbmain05
inline constexpr int manager = 4;      // cbmain06
inline constexpr int admitter = 5;     // cbmain07
inline constexpr int performer = 6;    // cbmain08
inline constexpr int observer = 7;     // cbmain09
inline constexpr int permitter = 8;    // cbmain10
inline constexpr int brigade = 9;      // cbbrig01..cbbrig10: 9..18
inline constexpr int brigadeCount = 10;
inline constexpr int speciality = 19;    // cbbrigs101..cbbrigs110: 19..28
inline constexpr int place = 29;         // cbplace
inline constexpr int what = 30;          // cbwhat
inline constexpr int startDate = 31;     // dtp1 as "dd.mm.yy"
inline constexpr int startHour = 32;     // cbh1
inline constexpr int startMinute = 33;   // cbm1
inline constexpr int endDate = 34;       // dtp2 as "dd.mm.yy"
inline constexpr int endHour = 35;       // cbh2
inline constexpr int endMinute = 36;     // cbm2
inline constexpr int daily = 37;         // chbdaily: "1" or "0"
inline constexpr int dailyPlace = 38;    // cbdplace
inline constexpr int instruction = 39;   // cbou01..cbou11: 39..49
inline constexpr int measure1 = 50;      // cbmer0101..cbmer0115: 50..64
inline constexpr int measure2 = 65;      // cbmer0201..cbmer0215: 65..79
inline constexpr int instruction12 = 80; // cbou12
inline constexpr int category = 81;      // cbcat
inline constexpr int measure3 = 82;      // cbmer0301..cbmer0323: 82..104
inline constexpr int reserved = 105;     // kept as read, empty in new records
inline constexpr int id = 106;           // record identifier
} // namespace jf

class JournalRecord {
public:
    QByteArrayView bytes(int k) const { return fields_[k]; }
    QString field(int k) const;
    // A value is cut to 255 cp1251 bytes: one field cannot hold more.
    void setField(int k, QStringView value);
    void setBytes(int k, QByteArrayView value);

    // The sum of the field lengths: the record takes 107 bytes more than this in the file.
    qsizetype lengthSum() const;

    bool operator==(const JournalRecord&) const = default;

private:
    std::array<QByteArray, kJournalFields> fields_;
};

// The record named for a person who must tell it from the others: "наряд № 2 от 02.03.24,
// ПС-110 Северная", the place cut to 80 characters.
QString journalRecordTitle(const JournalRecord& record);

} // namespace zvq

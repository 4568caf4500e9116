#pragma once

#include "core/journal/journaltable.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace zvq {

// The journal as the user sees it: seven columns of text per record, narrowed by a period
// of start dates and a text fragment. The grid, the Excel export and the CLI all use these.
inline constexpr int kJournalColumns = 7;

// "Номер наряда", "Объект и наименование работ", ... in column order.
const QStringList& journalColumnTitles();

// The text of one cell of record `record`.
QString journalCellText(const JournalTable& table, int column, qsizetype record);

// A stored date "dd.mm.yy" (day, month and year of one to four digits, points between).
// A year of one or two digits is the year with those last digits within the hundred
// years that begin 50 years before currentYear. Anything else gives an invalid date.
QDate parseJournalDate(QStringView text, int currentYear);
// The stored form of a date: "dd.mm.yy".
QString formatJournalDate(QDate date);

struct JournalFilter {
    // Records whose start date lies in from..to, both included; an invalid date leaves
    // that end open, and two invalid dates switch the period off. A record whose start
    // date cannot be read is outside every period.
    QDate from;
    QDate to;
    // A fragment searched, without regard to case and untrimmed, in the number, place and
    // content, issuer and manager, brigade, admitter and performer; empty: no search.
    QString text;
};

// The indices of the records that pass the filter, in ascending order (the oldest first).
using JournalView = std::vector<qsizetype>;
JournalView filteredView(const JournalTable& table, const JournalFilter& filter, int currentYear);

// The first view position whose record has the identifier, or -1; -1 at once for an
// empty view or identifier.
qsizetype viewPositionOf(const JournalView& view, const JournalTable& table, QStringView id);

// The status text: position (row + 1, or 0 for an empty view), view count, record count.
QString journalStatusText(qsizetype row, qsizetype viewCount, qsizetype recordCount);

} // namespace zvq

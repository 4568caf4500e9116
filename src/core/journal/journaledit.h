#pragma once

#include "core/journal/journaltable.h"

#include <QDate>
#include <QString>

namespace zvq {

// What the record dialog shows and edits of one record: the number and the start and end.
struct RecordEdit {
    QString number;    // "Без номера" for a record without number
    QDate start;       // today when the stored date cannot be read
    QString startHour; // "00" when empty, likewise the other times
    QString startMinute;
    QDate end;
    QString endHour;
    QString endMinute;
    // Whether the stored dates could be read: one that could not is kept as stored unless
    // the user picks a date.
    bool startRead = true;
    bool endRead = true;

    // The values the user sees, without the read flags.
    bool sameValues(const RecordEdit& o) const;
};

inline const QString kNoNumber = QStringLiteral("Без номера");

RecordEdit recordEdit(const JournalTable& table, qsizetype record, QDate today);

// Writes the dialog's values into the record: the number as typed, without control
// characters (empty for "Без номера"), the dates as "dd.mm.yy", the times trimmed. The
// identifier and every other field stay as they are. `shown` is what the dialog showed.
void applyRecordEdit(JournalTable& table, qsizetype record, const RecordEdit& edited,
                     const RecordEdit& shown);

} // namespace zvq

#pragma once

#include "core/journal/journaltable.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace zvq {

// The permit numbers of a journal by organisation, department and year of the start date:
// where a number was given already. Records without a number or without a readable start
// date give none.
class PermitNumbers {
public:
    PermitNumbers() = default;
    // `currentYear` reads the two-digit years of the stored dates, as the journal's view does.
    explicit PermitNumbers(const JournalTable& table, int currentYear = QDate::currentDate().year());
    // Only the records with this number: what the check of one permit asks, made in one
    // quick pass over the journal.
    PermitNumbers(const JournalTable& table, const QString& number, int currentYear = QDate::currentDate().year());

    struct Entry {
        qsizetype record;
        QDate start;
    };
    // The first record with the same organisation, department, number and year, other than
    // `self`; when `self` is a record of the journal, only the records before it count (the
    // later ones repeat its number, not it theirs).
    std::optional<Entry> earlier(const QString& organisation, const QString& department, const QString& number,
                                 int year, qsizetype self = -1) const;

private:
    void add(const JournalRow& row, qsizetype record, int currentYear);

    QHash<QByteArray, std::vector<Entry>> byKey_; // each in record order
};

} // namespace zvq

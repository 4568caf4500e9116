#include "core/safety/permitnumbers.h"

#include "core/journal/journalrecord.h"
#include "core/journal/journalview.h"

namespace zvq {
namespace {

// Organisations and departments are typed as often as picked: blanks and case do not make
// another one. The number is compared as written, without blanks at either end.
QString keyOf(const QString& organisation, const QString& department, const QString& number, int year) {
    return organisation.simplified().toCaseFolded() + u'\n' + department.simplified().toCaseFolded() + u'\n' +
           number.trimmed().toCaseFolded() + u'\n' + QString::number(year);
}

} // namespace

PermitNumbers::PermitNumbers(const JournalTable& table, int currentYear) {
    for (qsizetype i = 0; i < table.count(); ++i) {
        if (table.bytes(i, jf::number).trimmed().isEmpty())
            continue;
        const QDate start = parseJournalDate(table.field(i, jf::startDate), currentYear);
        if (!start.isValid())
            continue;
        byKey_[keyOf(table.field(i, jf::organisation), table.field(i, jf::department), table.field(i, jf::number),
                     start.year())]
            .push_back({i, start});
    }
}

std::optional<PermitNumbers::Entry> PermitNumbers::earlier(const QString& organisation, const QString& department,
                                                           const QString& number, int year, qsizetype self) const {
    if (number.trimmed().isEmpty())
        return std::nullopt;
    const auto found = byKey_.constFind(keyOf(organisation, department, number, year));
    if (found == byKey_.constEnd())
        return std::nullopt;
    const Entry& first = found->front();
    if (self >= 0 && first.record >= self)
        return std::nullopt;
    return first;
}

} // namespace zvq

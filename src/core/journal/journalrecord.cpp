/*
 * Keeps a record's fields as cp1251 bytes of at most kJournalFieldMax each, and builds a readable
 * title from the number, the start date and the place.
 */
#include "core/journal/journalrecord.h"

#include "core/base/cp1251.h"

#include <algorithm>

namespace zvq {

QString JournalRecord::field(int k) const {
    return cp1251::decode(fields_[k]);
}

void JournalRecord::setField(int k, QStringView value) {
    // The text is cut to 510 characters before encoding, which bounds the encoding work for a very
    // long value. The cut of the bytes to 255 is what enforces the field limit.
    fields_[k] = cp1251::encode(value.left(2 * kJournalFieldMax)).left(kJournalFieldMax);
}

void JournalRecord::setBytes(int k, QByteArrayView value) {
    fields_[k] = value.first(std::min<qsizetype>(value.size(), kJournalFieldMax)).toByteArray();
}

qsizetype JournalRecord::lengthSum() const {
    qsizetype n = 0;
    for (const QByteArray& f : fields_)
        n += f.size();
    return n;
}

QString journalRecordTitle(const JournalRecord& record) {
    const QString number = record.field(jf::number).trimmed();
    QString named = number.isEmpty() ? QStringLiteral("наряд без номера") : QStringLiteral("наряд № ") + number;
    if (const QString date = record.field(jf::startDate).trimmed(); !date.isEmpty())
        named += QStringLiteral(" от ") + date;
    if (const QString place = record.field(jf::place).simplified(); !place.isEmpty())
        named += QStringLiteral(", ") + (place.size() > 80 ? place.left(79) + u'…' : place);
    return named;
}

} // namespace zvq

/*
 * Fixes the order of a journal record's fields: index k of a record holds the control named
 * names()[k]. TJournalRecord keeps each field as cp1251 bytes cut to kJournalFieldMax. setField
 * and setValue encode text, setBytes stores raw bytes, and field and value decode them again.
 */
#include "journal/journalrecord.h"

#include "base/cp1251.h"

#include <QStringList>

#include <algorithm>

namespace zvq {
namespace {

QStringList buildNames() {
    QStringList n;
    // Appends the prefix plus a two-digit number for each i from from to to, so ("cbmer01", 1, 15)
    // gives cbmer0101 up to cbmer0115.
    const auto numbered = [&n](const char* prefix, int from, int to) {
        for (int i = from; i <= to; ++i)
            n << QString::asprintf("%s%02d", prefix, i);
    };
    // The position in this list is the field index stored in every record, so inserting or moving
    // a name shifts every later field; the list holds 107 names, as the assertion checks against
    // kJournalFields.
    n << QStringLiteral("cbmain03") << QStringLiteral("cbmain04") << QStringLiteral("cbmain02");
    numbered("cbmain", 5, 10);
    numbered("cbbrig", 1, 10);
    numbered("cbbrigs1", 1, 10);
    n << QStringLiteral("cbplace") << QStringLiteral("cbwhat") << QStringLiteral("dtp1")
      << QStringLiteral("cbh1") << QStringLiteral("cbm1") << QStringLiteral("dtp2")
      << QStringLiteral("cbh2") << QStringLiteral("cbm2") << QStringLiteral("chbdaily")
      << QStringLiteral("cbdplace");
    numbered("cbou", 1, 11);
    numbered("cbmer01", 1, 15);
    numbered("cbmer02", 1, 15);
    n << QStringLiteral("cbou12") << QStringLiteral("cbcat");
    numbered("cbmer03", 1, 23);
    n << QString() << QString(); // reserved, identifier
    Q_ASSERT(n.size() == kJournalFields);
    return n;
}

const QStringList& names() {
    static const QStringList n = buildNames();
    return n;
}

} // namespace

QString journalFieldName(int k) {
    return k >= 0 && k < kJournalFields ? names()[k] : QString();
}

// Only names before jf::reserved are searched, so the two empty trailing names cannot match; an
// empty name is refused first.
int journalFieldIndex(QStringView controlName) {
    if (controlName.isEmpty())
        return -1;
    const QStringList& n = names();
    for (int k = 0; k < jf::reserved; ++k)
        if (n[k] == controlName)
            return k;
    return -1;
}

QString TJournalRecord::field(int k) const {
    return cp1251::decode(fields_[k]);
}

void TJournalRecord::setField(int k, QStringView value) {
    // The text is cut before encoding and the bytes after, so a field set here holds at most
    // kJournalFieldMax bytes.
    fields_[k] = cp1251::encode(value.left(2 * kJournalFieldMax)).left(kJournalFieldMax);
}

void TJournalRecord::setBytes(int k, QByteArrayView value) {
    // Raw bytes are stored unconverted, cut to the same limit.
    fields_[k] = value.first(std::min<qsizetype>(value.size(), kJournalFieldMax)).toByteArray();
}

QString TJournalRecord::value(QStringView controlName) const {
    const int k = journalFieldIndex(controlName);
    return k < 0 ? QString() : field(k);
}

void TJournalRecord::setValue(QStringView controlName, QStringView value) {
    const int k = journalFieldIndex(controlName);
    if (k >= 0)
        setField(k, value);
}

qsizetype TJournalRecord::lengthSum() const {
    qsizetype n = 0;
    for (const QByteArray& f : fields_)
        n += f.size();
    return n;
}

} // namespace zvq

#include "core/safety/permitnumbers.h"

#include "core/base/cp1251.h"
#include "core/journal/journalrecord.h"
#include "core/journal/journalview.h"

#include <array>

namespace zvq {
namespace {

// Organisations and departments are typed as often as picked: blanks and case do not make
// another one, nor do they make another number. Compared as the journal stores them, in
// cp1251 bytes, so a journal of many thousand records is indexed without decoding them.
uchar byteOf(char c) { return uchar(c); }
uchar byteOf(QChar c) { return uchar(cp1251::encodeChar(c.unicode())); }

// Appends the text's cp1251 bytes in lower case, runs of blanks and control characters as
// one blank, none at either end.
template <typename Text> void appendFolded(QByteArray& out, const Text& text) {
    static const std::array<char, 256> lower = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[std::size_t(b)] = cp1251::encodeChar(cp1251::toLower(QChar(char16_t(cp1251::decodeChar(uchar(b))))).unicode());
        return t;
    }();
    const qsizetype from = out.size();
    bool blank = false;
    for (auto c : text) {
        const uchar b = byteOf(c);
        if (b <= ' ') {
            blank = out.size() > from;
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        out += lower[b];
    }
}

template <typename Text>
QByteArray keyOf(const Text& organisation, const Text& department, const Text& number, int year) {
    QByteArray key;
    key.reserve(organisation.size() + department.size() + number.size() + 8);
    appendFolded(key, organisation);
    key += '\n';
    appendFolded(key, department);
    key += '\n';
    appendFolded(key, number);
    key += '\n';
    key += QByteArray::number(year);
    return key;
}

} // namespace

void PermitNumbers::add(const JournalRow& row, qsizetype record, int currentYear) {
    if (row.bytes(jf::number).trimmed().isEmpty())
        return;
    const QDate start = parseJournalDate(cp1251::decode(row.bytes(jf::startDate)), currentYear);
    if (!start.isValid())
        return;
    byKey_[keyOf(row.bytes(jf::organisation), row.bytes(jf::department), row.bytes(jf::number), start.year())]
        .push_back({record, start});
}

PermitNumbers::PermitNumbers(const JournalTable& table, int currentYear) {
    for (qsizetype i = 0; i < table.count(); ++i)
        add(table.row(i, jf::startDate + 1), i, currentYear);
}

PermitNumbers::PermitNumbers(const JournalTable& table, const QString& number, int currentYear) {
    QByteArray wanted;
    appendFolded(wanted, QStringView(number));
    if (wanted.isEmpty())
        return;
    QByteArray stored; // one buffer for every record's number
    constexpr qsizetype kAhead = 16;
    for (qsizetype i = 0; i < table.count(); ++i) {
        table.prefetch(i + kAhead, 64); // the number stands in a record's first bytes
        stored.clear();
        appendFolded(stored, table.bytes(i, jf::number));
        if (stored == wanted)
            add(table.row(i, jf::startDate + 1), i, currentYear);
    }
}

std::optional<PermitNumbers::Entry> PermitNumbers::earlier(const QString& organisation, const QString& department,
                                                           const QString& number, int year, qsizetype self) const {
    if (number.trimmed().isEmpty())
        return std::nullopt;
    const auto found =
        byKey_.constFind(keyOf(QStringView(organisation), QStringView(department), QStringView(number), year));
    if (found == byKey_.constEnd())
        return std::nullopt;
    const Entry& first = found->front();
    if (self >= 0 && first.record >= self)
        return std::nullopt;
    return first;
}

} // namespace zvq

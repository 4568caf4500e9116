/*
 * Builds the journal grid's cell texts and the filtered view of the table. logcell composes one of
 * seven columns from a record's fields and puts fixed texts in place of empty ones. logview walks
 * every record and keeps those whose start date falls in the filter's range and whose lowered text
 * parts contain the lowered search text. It returns their record indices in table order, and
 * logfindview then finds a record's position in that view by identifier. Composing and matching
 * run on cp1251 bytes; only the finished cell is decoded.
 */
#include "journal/journalview.h"

#include "base/cp1251.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace zvq {
namespace {

// Cells are composed in cp1251 bytes, straight from the stored fields: the filter builds
// one haystack per record from them and must stay fast for a large journal.
using Bytes = std::string;

// Placeholder texts, encoded once on first use through texts().
struct Texts {
    QByteArray noNumber = cp1251::encode(u"Без номера");
    QByteArray notAssigned = cp1251::encode(u"не назначается");
    QByteArray operative = cp1251::encode(u"оперативный персонал");
};
const Texts& texts() {
    static const Texts t;
    return t;
}

void add(Bytes& out, QByteArrayView b) { out.append(b.data(), size_t(b.size())); }

// An empty field gives the fallback bytes instead of its own.
QByteArrayView either(const JournalRow& r, int k, QByteArrayView otherwise) {
    return r.isEmpty(k) ? otherwise : r.bytes(k);
}

void numberCell(Bytes& out, const JournalRow& r) { add(out, either(r, jf::number, texts().noNumber)); }

void placeCell(Bytes& out, const JournalRow& r) {
    add(out, r.bytes(jf::place));
    // The comma appears only when both place and work are filled, so either one alone shows
    // without punctuation.
    if (!r.isEmpty(jf::place) && !r.isEmpty(jf::what))
        out += ", ";
    add(out, r.bytes(jf::what));
}

void issuerCell(Bytes& out, const JournalRow& r) {
    // With the issuer empty the manager shows in both halves: issuer empty and manager "X" gives
    // "X, X". With both empty the text is ", " followed by the not-assigned text.
    add(out, either(r, jf::issuer, r.bytes(jf::manager)));
    out += ", ";
    add(out, either(r, jf::manager, texts().notAssigned));
}

void brigadeList(Bytes& out, const JournalRow& r) {
    // Each filled member is followed by ", ", so members "A" and "B" give "A, B, "; empty slots
    // leave no gap.
    for (int k = jf::brigade; k < jf::brigade + jf::brigadeCount; ++k) {
        if (!r.isEmpty(k)) {
            add(out, r.bytes(k));
            out += ", ";
        }
    }
}

void brigadeCell(Bytes& out, const JournalRow& r) {
    Bytes list;
    brigadeList(list, r);
    // Blanks and control characters at both ends go, then one final comma.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t b = 0, e = list.size();
    while (b < e && blank(list[b]))
        ++b;
    while (e > b && blank(list[e - 1]))
        --e;
    // Only one trailing comma goes once the blanks are cut, so "A, B, " becomes "A, B".
    if (e > b && list[e - 1] == ',')
        --e;
    out.append(list, b, e - b);
}

void admitterCell(Bytes& out, const JournalRow& r) {
    add(out, either(r, jf::admitter, texts().operative));
    out += ", ";
    // The second half takes the performer, else the observer, else the not-assigned text.
    add(out, either(r, jf::performer, either(r, jf::observer, texts().notAssigned)));
}

void timeCell(Bytes& out, const JournalRow& r, int date) {
    // A record without the date leaves the cell empty. The two fields after the date give hour and
    // minute, each "00" when empty: date "01.02.03", hour "9" and no minute give "01.02.03  9:00".
    if (r.isEmpty(date))
        return;
    add(out, r.bytes(date));
    out += "  ";
    add(out, either(r, date + 1, "00"));
    out += ':';
    add(out, either(r, date + 2, "00"));
}

// The text search looks at these parts, joined without separators; the place part keeps
// its comma whenever the place is filled.
void haystack(Bytes& out, const JournalRow& r) {
    numberCell(out, r);
    if (!r.isEmpty(jf::place)) {
        add(out, r.bytes(jf::place));
        out += ", ";
    }
    add(out, r.bytes(jf::what));
    issuerCell(out, r);
    brigadeList(out, r);
    admitterCell(out, r);
}

const std::array<char, 256>& lowerTable() {
    // Maps each cp1251 byte to the byte of its lowercase letter, computed once, so the filter
    // lowers each haystack byte by lookup.
    static const std::array<char, 256> t = [] {
        std::array<char, 256> a{};
        for (int b = 0; b < 256; ++b) {
            const QChar c(static_cast<char16_t>(cp1251::decodeChar(static_cast<unsigned char>(b))));
            a[b] = cp1251::encodeChar(cp1251::toLower(c).unicode());
        }
        return a;
    }();
    return t;
}

// Accepts only d.m.y with one to four digits per part and nothing after. The digit loop runs to
// five so that a longer run is rejected rather than split. Values such as month 13 pass here and
// make the QDate invalid.
QDate parseDate(QByteArrayView s, int currentYear) {
    int part[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    qsizetype i = 0;
    for (int p = 0; p < 3; ++p) {
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits[p] < 5) {
            part[p] = part[p] * 10 + (s[i] - '0');
            ++digits[p];
            ++i;
        }
        if (digits[p] == 0 || digits[p] > 4)
            return {};
        if (p < 2) {
            if (i == s.size() || s[i] != '.')
                return {};
            ++i;
        }
    }
    if (i != s.size())
        return {};
    int year = part[2];
    // A one- or two-digit year becomes the one year ending in those digits from currentYear - 50
    // to currentYear + 49: with currentYear 2000, first is 1950, "49" gives 2049 and "50" gives
    // 1950. Longer years stand as written.
    if (digits[2] <= 2) {
        const int first = currentYear - 50;
        year = first + ((year - first) % 100 + 100) % 100;
    }
    return QDate(year, part[1], part[0]);
}

QByteArrayView untilBlank(QByteArrayView s) {
    // Everything from the first space on is dropped before parsing.
    const qsizetype blank = s.indexOf(' ');
    return blank < 0 ? s : s.first(blank);
}

} // namespace

const QStringList& journalColumnTitles() {
    static const QStringList titles = {
        QStringLiteral("Номер наряда"),
        QStringLiteral("Объект и наименование работ"),
        QStringLiteral("Выдающий, Ответственный руководитель работ"),
        QStringLiteral("Члены бригады"),
        QStringLiteral("Допускающий, Производитель работ (наблюдающий)"),
        QStringLiteral("Дата, время начала работ"),
        QStringLiteral("Дата, время окончания работ"),
    };
    return titles;
}

QString logcell(const JournalTable& table, int column, qsizetype record) {
    // Reads the fields up to the end minute, the last one any column shows.
    const JournalRow r = table.row(record, jf::endMinute + 1);
    Bytes out;
    switch (column) {
    case 0: numberCell(out, r); break;
    case 1: placeCell(out, r); break;
    case 2: issuerCell(out, r); break;
    case 3: brigadeCell(out, r); break;
    case 4: admitterCell(out, r); break;
    case 5: timeCell(out, r, jf::startDate); break;
    case 6: timeCell(out, r, jf::endDate); break;
    default: break;
    }
    return cp1251::decode(QByteArrayView(out.data(), qsizetype(out.size())));
}

QDate parseJournalDate(QStringView text, int currentYear) {
    const QByteArray bytes = cp1251::encode(text);
    return parseDate(bytes, currentYear);
}

QString formatJournalDate(QDate date) { return date.toString(QStringLiteral("dd.MM.yy")); }

JournalView logview(const JournalTable& table, const JournalFilter& filter, int currentYear) {
    JournalView view;
    const bool byDate = filter.from.isValid() || filter.to.isValid();
    const bool byText = !filter.text.isEmpty();

    // The lowered search text is encoded and decoded again; if that does not give it back, it
    // holds a character cp1251 lacks.
    const QString lowered = cp1251::toLower(filter.text);
    const QByteArray needle = cp1251::encode(lowered);
    if (byText && cp1251::decode(needle) != lowered)
        return view; // a character no field can hold is found nowhere
    const std::string_view pattern(needle.constData(), size_t(needle.size()));
    // The searcher is built once and reused for every record's haystack.
    const std::boyer_moore_horspool_searcher search(pattern.begin(), pattern.end());
    const std::array<char, 256>& lower = lowerTable();

    view.reserve(size_t(table.count()));
    Bytes hay;
    for (qsizetype i = 0; i < table.count(); ++i) {
        // Reads each record's fields up to and including the start date.
        const JournalRow r = table.row(i, jf::startDate + 1);
        if (byDate) {
            // With any bound set, a record whose start date does not parse is left out; both
            // bounds are inclusive.
            const QDate d = parseDate(untilBlank(r.bytes(jf::startDate)), currentYear);
            if (!d.isValid() || (filter.from.isValid() && d < filter.from) ||
                (filter.to.isValid() && d > filter.to))
                continue;
        }
        if (byText) {
            hay.clear();
            haystack(hay, r);
            // The haystack is lowered byte by byte through the same cp1251 lowering the needle
            // went through.
            for (char& c : hay)
                c = lower[static_cast<unsigned char>(c)];
            if (std::search(hay.begin(), hay.end(), search) == hay.end())
                continue;
        }
        view.push_back(i);
    }
    return view;
}

qsizetype logfindview(const JournalView& view, const JournalTable& table, QStringView id) {
    if (view.empty() || id.isEmpty())
        return -1;
    const QByteArray want = cp1251::encode(id);
    // An identifier cp1251 cannot hold matches no stored one. Otherwise raw bytes are compared in
    // view order, and the result is the position in the view, not the record index.
    if (cp1251::decode(want) != id)
        return -1;
    for (size_t p = 0; p < view.size(); ++p)
        if (table.bytes(view[p], jf::id) == want)
            return qsizetype(p);
    return -1;
}

QString logstatus(qsizetype row, qsizetype viewCount, qsizetype recordCount) {
    // Shows the one-based current row, the view size and the record count: row 4 of a 10-row view
    // over 25 records gives "5  10  25   "; an empty view shows 0 as the row.
    return QStringLiteral("%1  %2  %3   ").arg(viewCount > 0 ? row + 1 : 0).arg(viewCount).arg(recordCount);
}

} // namespace zvq

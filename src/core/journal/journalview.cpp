/*
 * Turns stored journal records into the seven table columns, the date filter and the text search,
 * and reads and writes dd.mm.yy dates. Cells are built straight from each record's cp1251 bytes
 * through small helpers that each write into a sink. The same helpers serve two sinks: TextSink
 * gathers the text of one cell, and LowerSink fills the search haystack, which is lower-cased byte
 * by byte. filteredView checks every record against the dates and the text and returns the indices
 * that pass; viewPositionOf and journalStatusText work on that list of indices.
 */
#include "core/journal/journalview.h"

#include "core/base/cp1251.h"

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>

namespace zvq {
namespace {

// Cells are composed in cp1251 bytes, straight from the stored fields, into a sink: a
// string for the cell texts, or the lower-cased haystack of the search, which the filter
// builds for every record and so must build fast.
struct Texts {
    // The fallback texts are encoded once, on first use, so that they can be appended like stored
    // field bytes.
    QByteArray noNumber = cp1251::encode(u"Без номера");
    QByteArray notAssigned = cp1251::encode(u"не назначается");
    QByteArray operative = cp1251::encode(u"оперативный персонал");
};
const Texts& texts() {
    static const Texts t;
    return t;
}

struct TextSink {
    std::string out;
    void add(QByteArrayView b) { out.append(b.data(), size_t(b.size())); }
};

// Lower-cases while it copies. Large enough for the longest haystack a record can give:
// the parts hold at most 18 fields of 255 bytes and a few separators.
struct LowerSink {
    // The caller resets size to zero before it builds each record's haystack; add writes from size
    // onward and does no bounds check.
    explicit LowerSink(const std::array<char, 256>& lower) : lower(lower) {}
    const std::array<char, 256>& lower;
    std::array<char, 8192> buf;
    size_t size = 0;
    void add(QByteArrayView b) {
        const auto* s = reinterpret_cast<const unsigned char*>(b.data());
        char* d = buf.data() + size;
        for (qsizetype i = 0; i < b.size(); ++i)
            d[i] = lower[s[i]];
        size += size_t(b.size());
    }
    std::string_view view() const { return {buf.data(), size}; }
};

QByteArrayView either(const JournalRow& r, int k, QByteArrayView otherwise) {
    return r.isEmpty(k) ? otherwise : r.bytes(k);
}

// An empty number shows "Без номера".
template <class Sink> void numberCell(Sink& out, const JournalRow& r) {
    out.add(either(r, jf::number, texts().noNumber));
}

// The comma comes only when both parts are filled; with only one filled, the cell is that part
// alone.
void placeCell(TextSink& out, const JournalRow& r) {
    out.add(r.bytes(jf::place));
    if (!r.isEmpty(jf::place) && !r.isEmpty(jf::what))
        out.add(", ");
    out.add(r.bytes(jf::what));
}

// An empty issuer falls back to the manager, so a record with only a manager "M" reads "M, M";
// with both empty it reads ", не назначается".
template <class Sink> void issuerCell(Sink& out, const JournalRow& r) {
    out.add(either(r, jf::issuer, r.bytes(jf::manager)));
    out.add(", ");
    out.add(either(r, jf::manager, texts().notAssigned));
}

// Each filled brigade field is followed by ", ", so the list always ends in a separator.
template <class Sink> void brigadeList(Sink& out, const JournalRow& r) {
    for (int k = jf::brigade; k < jf::brigade + jf::brigadeCount; ++k) {
        if (!r.isEmpty(k)) {
            out.add(r.bytes(k));
            out.add(", ");
        }
    }
}

// For example, members "A" and "B" give "A, B, ". The trailing space goes, then the comma, which
// leaves "A, B". Bytes at or above 0x80 (cp1251 letters) never count as blank.
void brigadeCell(TextSink& out, const JournalRow& r) {
    TextSink list;
    brigadeList(list, r);
    // Blanks and control characters at both ends go, then one final comma.
    const std::string& l = list.out;
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t b = 0, e = l.size();
    while (b < e && blank(l[b]))
        ++b;
    while (e > b && blank(l[e - 1]))
        --e;
    if (e > b && l[e - 1] == ',')
        --e;
    out.out.append(l, b, e - b);
}

// The second part tries the performer, then the observer, and then "не назначается".
template <class Sink> void admitterCell(Sink& out, const JournalRow& r) {
    out.add(either(r, jf::admitter, texts().operative));
    out.add(", ");
    out.add(either(r, jf::performer, either(r, jf::observer, texts().notAssigned)));
}

// The two fields after the date are taken as hour and minute, each "00" when empty. A date
// "01.02.24" with no hour and minute 5 gives "01.02.24  00:5". An empty date leaves the whole cell
// empty.
void timeCell(TextSink& out, const JournalRow& r, int date) {
    if (r.isEmpty(date))
        return;
    out.add(r.bytes(date));
    out.add("  ");
    out.add(either(r, date + 1, "00"));
    out.add(":");
    out.add(either(r, date + 2, "00"));
}

// The text search looks at these parts, joined without separators; the place part keeps
// its comma whenever the place is filled.
void haystack(LowerSink& out, const JournalRow& r) {
    numberCell(out, r);
    if (!r.isEmpty(jf::place)) {
        out.add(r.bytes(jf::place));
        out.add(", ");
    }
    out.add(r.bytes(jf::what));
    issuerCell(out, r);
    brigadeList(out, r);
    admitterCell(out, r);
}

// Each byte is decoded, lower-cased as Unicode and encoded again, so a haystack lowered through
// this table matches a needle lowered by cp1251::toLower.
const std::array<char, 256>& lowerTable() {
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

// Accepts exactly three dot-separated groups of one to four digits and nothing after them. A
// two-digit year falls in the hundred years from currentYear-50. With 2024 the window starts at
// 1974: "75" becomes 1975 and "73" becomes 2073. An impossible day or month yields an invalid
// QDate.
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
    if (digits[2] <= 2) {
        const int first = currentYear - 50;
        year = first + ((year - first) % 100 + 100) % 100;
    }
    return QDate(year, part[1], part[0]);
}

// The date field may carry more text after a blank; only the part before it is parsed.
QByteArrayView untilBlank(QByteArrayView s) {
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

QString journalCellText(const JournalTable& table, int column, qsizetype record) {
    // The row locates fields only up to the end minute, which is the last field any cell reads. A
    // column outside 0..6 gives an empty string.
    const JournalRow r = table.row(record, jf::endMinute + 1);
    TextSink out;
    switch (column) {
    case 0:
        numberCell(out, r);
        break;
    case 1:
        placeCell(out, r);
        break;
    case 2:
        issuerCell(out, r);
        break;
    case 3:
        brigadeCell(out, r);
        break;
    case 4:
        admitterCell(out, r);
        break;
    case 5:
        timeCell(out, r, jf::startDate);
        break;
    case 6:
        timeCell(out, r, jf::endDate);
        break;
    default:
        break;
    }
    return cp1251::decode(QByteArrayView(out.out.data(), qsizetype(out.out.size())));
}

QDate parseJournalDate(QStringView text, int currentYear) {
    const QByteArray bytes = cp1251::encode(text);
    return parseDate(bytes, currentYear);
}

QString formatJournalDate(QDate date) {
    return date.toString(QStringLiteral("dd.MM.yy"));
}

JournalView filteredView(const JournalTable& table, const JournalFilter& filter, int currentYear) {
    JournalView view;
    const bool byDate = filter.from.isValid() || filter.to.isValid();
    const bool byText = !filter.text.isEmpty();
    // With no filter at all, the view is every index in order, 0..count-1.
    if (!byDate && !byText) {
        view.resize(size_t(table.count()));
        std::iota(view.begin(), view.end(), 0);
        return view;
    }

    const QString lowered = cp1251::toLower(filter.text);
    const QByteArray needle = cp1251::encode(lowered);
    // A needle that does not survive the cp1251 round trip matches no record, so the view stays
    // empty.
    if (byText && cp1251::decode(needle) != lowered)
        return view; // a character no field can hold is found nowhere
    const std::string_view pattern(needle.constData(), size_t(needle.size()));

    view.reserve(size_t(table.count()));
    auto hay = std::make_unique<LowerSink>(lowerTable());
    for (qsizetype i = 0; i < table.count(); ++i) {
        // The parts the filter reads lie in the first kilobyte of a record.
        table.prefetch(i + 4, 1024);
        // Only fields up to the start date are located, so every field that the date check and the
        // haystack read must lie at or before it.
        const JournalRow r = table.row(i, jf::startDate + 1);
        // A record whose start date does not parse is dropped whenever a date bound is set. Both
        // bounds are inclusive.
        if (byDate) {
            const QDate d = parseDate(untilBlank(r.bytes(jf::startDate)), currentYear);
            if (!d.isValid() || (filter.from.isValid() && d < filter.from) ||
                (filter.to.isValid() && d > filter.to))
                continue;
        }
        if (byText) {
            hay->size = 0;
            haystack(*hay, r);
            if (hay->view().find(pattern) == std::string_view::npos)
                continue;
        }
        view.push_back(i);
    }
    return view;
}

// Returns a position within the view, not a table index.
qsizetype viewPositionOf(const JournalView& view, const JournalTable& table, QStringView id) {
    if (view.empty() || id.isEmpty())
        return -1;
    const QByteArray want = cp1251::encode(id);
    if (cp1251::decode(want) != id)
        return -1;
    for (size_t p = 0; p < view.size(); ++p)
        if (table.bytes(view[p], jf::id) == want)
            return qsizetype(p);
    return -1;
}

// The row number is 1-based, and 0 when the view is empty. Row 4 of a view of 10 taken from 50
// records reads "5  10  50   ".
QString journalStatusText(qsizetype row, qsizetype viewCount, qsizetype recordCount) {
    return QStringLiteral("%1  %2  %3   ")
        .arg(viewCount > 0 ? row + 1 : 0)
        .arg(viewCount)
        .arg(recordCount);
}

} // namespace zvq

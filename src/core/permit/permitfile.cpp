/*
 * Reads and writes a permit as the "main" section of a profile file. savepermit writes each text
 * field of the catalogue under its file key, quoting values with blanks at either end or enclosing
 * quotes and escaping values with line breaks. It lists the escaped keys in the comma-separated
 * "multiline" key, then writes the generation mark, both dates and the daily flag. readpermit
 * reverses this: it matches the listed names against the catalogue's keys by packing them into
 * numbers and unescapes only those values. Unparsable dates become today, and a file without the
 * current generation mark has its person switches applied.
 */
#include "core/permit/permitfile.h"

#include "core/base/profile.h"
#include "core/base/savefile.h"
#include "core/base/twodigits.h"

#include <QSet>
#include <QStringList>
#include <QStringTokenizer>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace zvq {
namespace {

constexpr QStringView kMain = u"main";
constexpr QStringView kMultiline = u"multiline";
constexpr QStringView kVersion = u"version";
// The value written under "version". Any other value, a missing key included, makes readpermit
// apply the earlier generation's person switches.
const QString kThisGeneration = QStringLiteral("QZ");

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// A value needs quotes when a reader would trim a blank at either end, or strip matching quotes
// around the whole value. `"x"` and `'x'` need them; `"x'` and a lone `"` do not, because the size
// must be at least 2. An empty value is written bare.
bool needsQuotes(const QString& v) {
    if (v.isEmpty())
        return false;
    if (isBlank(v.front()) || isBlank(v.back()))
        return true;
    return v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
}

bool hasLineBreak(const QString& v) { return v.contains(u'\r') || v.contains(u'\n'); }

// The backslash is doubled so that text which already holds a backslash followed by n reads back
// as those two characters, not as a line break.
QString escapeLines(const QString& v) {
    QString out;
    for (QChar c : v) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

QString unescapeLines(const QString& v) {
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] != u'\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const QChar n = v[++i];
        out += n == u'r' ? QChar(u'\r') : n == u'n' ? QChar(u'\n') : n;
    }
    return out;
}

// A name case-folded and packed into two words when the folded name is made of at most
// 16 ASCII characters, as every file key of the permit is: a name of the multiline list is
// then found among the keys by comparing numbers, and a name that does not pack is none.
struct PackedKey {
    quint64 low = 0;
    quint64 high = 0;
    auto operator<=>(const PackedKey&) const = default;
};

// Each folded character takes one byte: the first eight fill `low` from the least significant
// byte, the next eight fill `high`. A character that folds to NUL or to non-ASCII makes the name
// unpackable. Because NUL is excluded, the zero padding cannot make two names of different length
// equal. For example, "ab" gives low 0x6261 and high 0.
std::optional<PackedKey> packed(QStringView name) {
    if (name.size() > 16)
        return std::nullopt;
    PackedKey k;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].toCaseFolded().unicode();
        if (c == 0 || c >= 0x80)
            return std::nullopt;
        (i < 8 ? k.low : k.high) |= quint64(c) << (8 * (i % 8));
    }
    return k;
}

struct KnownKeys {
    std::vector<std::pair<PackedKey, QString>> keys; // sorted; the key case-folded
    qsizetype shortest = 0;
    qsizetype longest = 0;
};

const KnownKeys& knownKeys() {
    // Built once, on first use. Every non-empty catalogue file key is expected to pack, and at
    // least one key is expected to exist. The sort orders by packed pair first, which is what the
    // lower_bound in listedKeys relies on.
    static const KnownKeys known = [] {
        KnownKeys k;
        for (const FieldDef& f : fieldCatalogue())
            if (!f.fileKey.isEmpty())
                k.keys.emplace_back(*packed(f.fileKey), f.fileKey.toCaseFolded());
        std::sort(k.keys.begin(), k.keys.end());
        // Lengths are measured on the folded text, so listedKeys can skip a name of impossible
        // length before packing it.
        k.shortest = k.longest = k.keys.front().second.size();
        for (const auto& key : k.keys) {
            k.shortest = std::min(k.shortest, key.second.size());
            k.longest = std::max(k.longest, key.second.size());
        }
        return k;
    }();
    return known;
}

// The permit's file keys named in the comma-separated list, case-folded. One pass over
// the list without a copy of any name: a damaged file may list millions.
QSet<QString> listedKeys(QStringView list) {
    const KnownKeys& known = knownKeys();
    const auto& keys = known.keys;
    // One flag per known key: a name listed twice, or in different case ("Foo" and "foo"), sets
    // the same flag, and each key enters the result once.
    std::vector<bool> listed(keys.size());
    // Empty parts from ",," or from an empty list are skipped; an empty list gives an empty set.
    for (const QStringView part : QStringTokenizer(list, u',', Qt::SkipEmptyParts)) {
        if (part.size() < known.shortest || part.size() > known.longest)
            continue; // no key has that length
        const std::optional<PackedKey> name = packed(part);
        if (!name)
            continue;
        // The comparator looks only at the packed pair; the equality test that follows decides
        // whether the name is a key.
        const auto it =
            std::lower_bound(keys.begin(), keys.end(), *name,
                             [](const auto& k, const PackedKey& n) { return k.first < n; });
        if (it != keys.end() && it->first == *name)
            listed[std::size_t(it - keys.begin())] = true;
    }
    QSet<QString> out;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (listed[i])
            out.insert(keys[i].second);
    return out;
}

} // namespace

QString formatPermitDate(QDate date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

// For example, "5.3.24" gives 5 March 2024, and "1.2.75" gives 1 February 1975. "31.02.2024" gives
// an invalid date, which readpermit replaces. The digit check rejects parts such as "+5" or " 5"
// that toInt would accept; only the whole text is trimmed.
QDate parsePermitDate(const QString& text) {
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 3)
        return {};
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString& p = parts[i];
        if (p.isEmpty() || p.size() > (i == 2 ? 4 : 2))
            return {};
        for (QChar c : p)
            if (c < u'0' || c > u'9')
                return {};
        v[i] = p.toInt(&ok);
        if (!ok)
            return {};
    }
    int year = v[2];
    if (parts[2].size() <= 2)
        year += year < 50 ? 2000 : 1900; // two-digit years as the platform's date reading takes them
    return QDate(year, v[1], v[0]);
}

bool isPermitPath(const QString& path) {
    return path.endsWith(kPermitExtension) || path.endsWith(kOldPermitExtension);
}

PermitRead readPermitFile(const QString& path, QDate today) {
    PermitRead r;
    // The read is bounded by the profile's size limit. On either error the default permit in `r`
    // is returned alongside the error and is not meant to be used.
    const FileBytes f = readFileBounded(path, ProfileFile::kMaxBytes);
    if (!f.ok) {
        r.error = PermitFileError::Unreadable;
        return r;
    }
    ProfileFile ini;
    ini.setBytes(f.data);
    if (!ini.hasSection(kMain)) {
        r.error = PermitFileError::NotAPermit;
        return r;
    }
    r.permit = readpermit(ini, today);
    return r;
}

Permit readpermit(const ProfileFile& ini, QDate today) {
    Permit p(today);
    // The multiline list is read first so that only the keys it names are unescaped. Backslashes
    // in any other value stay as they are.
    const QSet<QString> multiline = listedKeys(ini.readString(kMain, kMultiline));
    for (const FieldDef& f : fieldCatalogue()) {
        if (!isTextField(f) || f.fileKey.isEmpty())
            continue;
        QString value = ini.readString(kMain, f.fileKey);
        if (multiline.contains(f.fileKey.toCaseFolded()))
            value = unescapeLines(value);
        p.setText(f.id, value);
    }
    // A missing or unparsable date becomes `today` rather than staying invalid.
    for (auto [field, date] :
         {std::pair{Field::StartDate, &p.dtp1}, std::pair{Field::EndDate, &p.dtp2}}) {
        const QDate d = parsePermitDate(ini.readString(kMain, fieldDef(field).fileKey));
        *date = d.isValid() ? d : today;
    }
    p.chbdaily = ini.readBool(kMain, fieldDef(Field::Daily).fileKey, false);

    // Earlier generation: the check boxes "chbmain01".."chbmain05" could switch off the
    // five persons from the issuer on.
    if (ini.readString(kMain, kVersion) != kThisGeneration) {
        const Field switchable[] = {Field::Issuer, Field::Manager, Field::Admitter, Field::Producer,
                                    Field::Observer};
        for (int k = 1; k <= 5; ++k)
            if (!ini.readBool(kMain, QStringLiteral("chbmain") + twoDigits(k), true))
                p.setText(switchable[k - 1], QString());
    }
    return p;
}

SaveResult savepermit(const QString& path, const Permit& permit) {
    // The profile is opened on the existing path, so keys that are not the permit's stay in the
    // file.
    ProfileFile ini(path);
    QStringList multiline;
    for (const FieldDef& f : fieldCatalogue()) {
        if (!isTextField(f) || f.fileKey.isEmpty())
            continue;
        QString value = permit.text(f.id);
        // Line breaks are checked first: a multiline value is always quoted and escaped, even
        // without blanks at its ends. For example, "a\nb" is written as "a\nb" inside quotes, with
        // its key listed.
        if (hasLineBreak(value)) {
            multiline << f.fileKey;
            value = u'"' + escapeLines(value) + u'"';
        } else if (needsQuotes(value)) {
            value = u'"' + value + u'"';
        }
        ini.writeString(kMain, f.fileKey, value);
    }
    // The key is rewritten, possibly empty, whenever the file already has it. Otherwise a stale
    // list could make the next read unescape values that were written unescaped.
    if (!multiline.isEmpty() || ini.contains(kMain, kMultiline))
        ini.writeString(kMain, kMultiline, multiline.join(u','));
    // Marking the current generation makes later reads ignore any old "chbmainNN" keys left in the
    // file.
    ini.writeString(kMain, kVersion, kThisGeneration);
    ini.writeString(kMain, fieldDef(Field::StartDate).fileKey, formatPermitDate(permit.dtp1));
    ini.writeString(kMain, fieldDef(Field::EndDate).fileKey, formatPermitDate(permit.dtp2));
    ini.writeBool(kMain, fieldDef(Field::Daily).fileKey, permit.chbdaily);
    return ini.save();
}

} // namespace zvq

/*
 * Reads and writes permits through the profile file: one key per stored text field in section
 * main, plus both dates, the daily flag, a generation marker and the list of escaped keys. Writing
 * quotes or escapes the values that the profile format would otherwise alter, and reading
 * unescapes only the keys named in that list. A file without this generation's marker also has the
 * earlier generation's switches applied, which blank person fields.
 */
#include "permit/permitfile.h"

#include "base/profile.h"

#include <QSet>
#include <QStringList>
#include <QStringTokenizer>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <utility>

namespace zvq {
namespace {

constexpr QStringView kMain = u"main";
constexpr QStringView kMultiline = u"multiline";
constexpr QStringView kVersion = u"version";
const QString kThisGeneration = QStringLiteral("QZ");

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Quotes are needed when a value starts or ends with a blank, or begins and ends with the same
// quote mark, e.g. 'x'; size>=2 keeps a lone quote character out.
bool needsQuotes(const QString& v) {
    if (v.isEmpty())
        return false;
    if (isBlank(v.front()) || isBlank(v.back()))
        return true;
    return v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
}

bool hasLineBreak(const QString& v) { return v.contains(u'\r') || v.contains(u'\n'); }

// A backslash is doubled so that text holding a literal backslash-r comes back as those two
// characters, not as a line break.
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
        // A trailing lone backslash is kept as it is; a backslash before any character other than
        // r or n yields that character, so a doubled backslash becomes one.
        if (v[i] != u'\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const QChar n = v[++i];
        out += n == u'r' ? QChar(u'\r') : n == u'n' ? QChar(u'\n') : n;
    }
    return out;
}

// The permit's file keys named in the comma-separated list, case-folded. One pass over
// the list without a copy of each name: a damaged file may list millions.
QSet<QString> listedKeys(QStringView list) {
    static const QSet<QString> known = [] {
        QSet<QString> keys;
        for (const FieldDef& f : fieldCatalogue())
            if (!f.fileKey.isEmpty())
                keys.insert(f.fileKey.toCaseFolded());
        return keys;
    }();
    // The shortest and longest key lengths let the loop drop list entries that cannot match,
    // before case-folding them.
    static const std::pair<qsizetype, qsizetype> lengths = [] {
        qsizetype lo = std::numeric_limits<qsizetype>::max();
        qsizetype hi = 0;
        for (const QString& k : known) {
            lo = std::min(lo, k.size());
            hi = std::max(hi, k.size());
        }
        return std::pair{lo, hi};
    }();
    QSet<QString> listed;
    QVarLengthArray<QChar, 32> name;
    for (const QStringView part : QStringTokenizer(list, u',', Qt::SkipEmptyParts)) {
        if (part.size() < lengths.first || part.size() > lengths.second)
            continue; // no key has that length
        name.clear();
        for (QChar c : part)
            name.append(c.toCaseFolded());
        // fromRawData wraps the reused buffer without copying; a hit is copied into listed because
        // name is overwritten for the next part.
        const QString probe = QString::fromRawData(name.constData(), name.size());
        if (known.contains(probe))
            listed.insert(QString(probe.constData(), probe.size()));
    }
    return listed;
}

} // namespace

QString formatPermitDate(QDate date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

QDate parsePermitDate(const QString& text) {
    // Example: " 5.3.24 " splits into 5, 3 and 24; the two-digit year becomes 2024, giving 5 March
    // 2024, while a year of 75 becomes 1975.
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 3)
        return {};
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString& p = parts[i];
        // Days and months take one or two digits and years up to four; signs are refused here,
        // before toInt, which would accept them.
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

Permit loadpermit(const QString& path, QDate today) { return readpermit(ProfileFile(path), today); }

Permit readpermit(const ProfileFile& ini, QDate today) {
    Permit p(today);
    const QSet<QString> multiline = listedKeys(ini.readString(kMain, kMultiline));
    const auto& all = fieldCatalogue();
    for (int i = 0; i < int(all.size()); ++i) {
        const FieldDef& f = all[i];
        if (!isTextField(f) || f.fileKey.isEmpty())
            continue;
        QString value = ini.readString(kMain, f.fileKey);
        if (multiline.contains(f.fileKey.toCaseFolded()))
            value = unescapeLines(value);
        p.setText(i, value);
    }
    // A missing or unparsable date falls back to today rather than staying null.
    for (auto [key, date] : {std::pair{u"dtp1", &p.dtp1}, std::pair{u"dtp2", &p.dtp2}}) {
        const QDate d = parsePermitDate(ini.readString(kMain, key));
        *date = d.isValid() ? d : today;
    }
    p.chbdaily = ini.readBool(kMain, u"chbdaily", false);

    // Earlier generation: five person fields could be switched off by a check box.
    if (ini.readString(kMain, kVersion) != kThisGeneration) {
        // Files without version QZ carry flags chbmain01..05; a flag read as false clears the
        // matching person field cbmain05..cbmain09 (k+4).
        for (int k = 1; k <= 5; ++k)
            if (!ini.readBool(kMain, QStringLiteral("chbmain0%1").arg(k), true))
                p.setText(QStringLiteral("cbmain0%1").arg(k + 4), QString());
    }
    return p;
}

bool savepermit(const QString& path, const Permit& permit) {
    ProfileFile ini(path);
    QStringList multiline;
    const auto& all = fieldCatalogue();
    for (int i = 0; i < int(all.size()); ++i) {
        const FieldDef& f = all[i];
        if (!isTextField(f) || f.fileKey.isEmpty())
            continue;
        QString value = permit.text(i);
        // Line breaks take precedence: the escaped value is always quoted, so blanks at its ends
        // survive too.
        if (hasLineBreak(value)) {
            multiline << f.fileKey;
            value = u'"' + escapeLines(value) + u'"';
        } else if (needsQuotes(value)) {
            value = u'"' + value + u'"';
        }
        ini.writeString(kMain, f.fileKey, value);
    }
    // The list is rewritten, even when empty, if the file already had one, so a stale list cannot
    // unescape values that were saved plain.
    if (!multiline.isEmpty() || ini.contains(kMain, kMultiline))
        ini.writeString(kMain, kMultiline, multiline.join(u','));
    ini.writeString(kMain, kVersion, kThisGeneration);
    ini.writeString(kMain, u"dtp1", formatPermitDate(permit.dtp1));
    ini.writeString(kMain, u"dtp2", formatPermitDate(permit.dtp2));
    ini.writeBool(kMain, u"chbdaily", permit.chbdaily);
    return ini.save();
}

} // namespace zvq

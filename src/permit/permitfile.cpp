#include "permit/permitfile.h"

#include "base/profile.h"
#include "base/savefile.h"
#include "base/twodigits.h"

#include <QFileInfo>
#include <QStringList>

namespace zvq {
namespace {

constexpr QStringView kMain = u"main";
constexpr QStringView kMultiline = u"multiline";
constexpr QStringView kVersion = u"version";
const QString kThisGeneration = QStringLiteral("QZ");

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

bool needsQuotes(const QString& v) {
    if (v.isEmpty())
        return false;
    if (isBlank(v.front()) || isBlank(v.back()))
        return true;
    return v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
}

bool hasLineBreak(const QString& v) { return v.contains(u'\r') || v.contains(u'\n'); }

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

} // namespace

QString formatPermitDate(QDate date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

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
    const FileBytes f = QFileInfo(path).isFile() ? readFileBounded(path, ProfileFile::kMaxBytes) : FileBytes{};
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
    const QStringList multiline =
        ini.readString(kMain, kMultiline).split(u',', Qt::SkipEmptyParts);
    for (const FieldDef& f : fieldCatalogue()) {
        if (!isTextField(f) || f.fileKey.isEmpty())
            continue;
        QString value = ini.readString(kMain, f.fileKey);
        if (multiline.contains(f.fileKey, Qt::CaseInsensitive))
            value = unescapeLines(value);
        p.setText(f.id, value);
    }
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

bool savepermit(const QString& path, const Permit& permit) {
    ProfileFile ini(path);
    QStringList multiline;
    for (const FieldDef& f : fieldCatalogue()) {
        if (!isTextField(f) || f.fileKey.isEmpty())
            continue;
        QString value = permit.text(f.id);
        if (hasLineBreak(value)) {
            multiline << f.fileKey;
            value = u'"' + escapeLines(value) + u'"';
        } else if (needsQuotes(value)) {
            value = u'"' + value + u'"';
        }
        ini.writeString(kMain, f.fileKey, value);
    }
    if (!multiline.isEmpty() || ini.contains(kMain, kMultiline))
        ini.writeString(kMain, kMultiline, multiline.join(u','));
    ini.writeString(kMain, kVersion, kThisGeneration);
    ini.writeString(kMain, fieldDef(Field::StartDate).fileKey, formatPermitDate(permit.dtp1));
    ini.writeString(kMain, fieldDef(Field::EndDate).fileKey, formatPermitDate(permit.dtp2));
    ini.writeBool(kMain, fieldDef(Field::Daily).fileKey, permit.chbdaily);
    return ini.save();
}

} // namespace zvq

/*
 * Keeps an INI file as a list of text lines. setBytes decodes cp1251 and splits the text, and
 * bytes() joins the lines with CR LF. Every read and write goes through locate, which finds the
 * first section of the given name and, inside it, the first matching key and the end of the
 * section's content. A write therefore either rewrites one line, inserts a line at the end of the
 * section, or appends a new section.
 */
#include "base/profile.h"

#include "base/cp1251.h"
#include "base/savefile.h"

namespace zvq {
namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Only spaces and tabs are stripped.
QStringView trimmed(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// The section name of a header line "[name]", or a null view.
QStringView sectionName(QStringView line) {
    // Text after the closing bracket is ignored, so "[a] x" gives "a".
    const QStringView t = trimmed(line);
    if (!t.startsWith(u'['))
        return {};
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return {};
    return trimmed(t.mid(1, close - 1));
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The sign comes before the hex prefix, so "-$10" gives -16. Hex reinterpretation applies only to
// unsigned values: "$FFFFFFFF" gives -1, while "-$FFFFFFFF" and decimal "4294967295" fall outside
// the int32 range and fail.
bool parseProfileInteger(QStringView text, int* value) {
    QStringView t = trimmed(text);
    bool negative = false;
    if (!t.isEmpty() && (t[0] == u'-' || t[0] == u'+')) {
        negative = t[0] == u'-';
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return false;
    qint64 v = 0;
    for (QChar c : t) {
        // Only ASCII digits count; other Unicode digits are rejected.
        const int d = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                      : base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f'
                          ? c.toLower().unicode() - 'a' + 10
                          : -1;
        if (d < 0 || d >= base)
            return false;
        v = v * base + d;
        // Stopping once the value passes 2^32 keeps the qint64 from overflowing on long inputs.
        if (v > qint64(1) << 32)
            return false;
    }
    if (negative)
        v = -v;
    // Hexadecimal spells the bit pattern, so $FFFFFFFF is -1 as the platform reads it.
    if (base == 16 && !negative && v <= 0xFFFFFFFFLL)
        v = static_cast<qint32>(static_cast<quint32>(v));
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// If the file cannot be read, lines_ stays empty: every read returns its default, and a save
// writes only the keys written since.
ProfileFile::ProfileFile(const QString& path) : path_(path) {
    const FileBytes f = readFileBounded(path, kMaxBytes);
    if (f.ok)
        setBytes(f.data);
}

void ProfileFile::setBytes(QByteArrayView bytes) {
    lines_.clear();
    const QString text = cp1251::decode(bytes);
    qsizetype start = 0;
    // CR LF counts as one break, and a lone CR or LF is a break too.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines_.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break becomes the final line. A trailing break adds no empty line.
    if (start < text.size())
        lines_.append(text.mid(start));
}

QByteArray ProfileFile::bytes() const {
    QByteArray out;
    for (const QString& line : lines_) {
        out += cp1251::encode(line);
        // Every line, the last one included, ends with CR LF.
        out += "\r\n";
    }
    return out;
}

ProfileFile::Located ProfileFile::locate(QStringView section, QStringView key) const {
    Located at;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QStringView name = sectionName(lines_[i]);
        if (name.isNull())
            continue;
        if (!sameName(name, section))
            continue;
        at.sectionLine = i;
        at.endLine = i + 1;
        // The scan ends at the next section header. endLine follows the last non-blank line, so
        // inserted keys go before any trailing blank lines.
        for (qsizetype j = i + 1; j < lines_.size(); ++j) {
            const QStringView line = lines_[j];
            if (!sectionName(line).isNull())
                break;
            if (!trimmed(line).isEmpty())
                at.endLine = j + 1;
            // A null key, as hasSection and keys pass, skips key matching. Among duplicate keys,
            // the first one wins. Lines without '=' never match a key.
            if (at.keyLine >= 0 || key.isNull())
                continue;
            const qsizetype eq = line.indexOf(u'=');
            if (eq >= 0 && sameName(trimmed(line.left(eq)), key))
                at.keyLine = j;
        }
        return at; // only the first section of a name counts
    }
    return at;
}

bool ProfileFile::contains(QStringView section, QStringView key) const {
    return locate(section, key).keyLine >= 0;
}

QString ProfileFile::readString(QStringView section, QStringView key, const QString& def) const {
    const Located at = locate(section, key);
    if (at.keyLine < 0)
        return def;
    const QString& line = lines_[at.keyLine];
    // The value begins after the first '=', so "a=b=c" gives "b=c". Quotes are removed only when
    // the same quote character opens and closes the value.
    QStringView value = trimmed(QStringView(line).mid(line.indexOf(u'=') + 1));
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.toString();
}

int ProfileFile::readInteger(QStringView section, QStringView key, int def) const {
    if (!contains(section, key))
        return def;
    int v = def;
    return parseProfileInteger(readString(section, key), &v) ? v : def;
}

bool ProfileFile::readBool(QStringView section, QStringView key, bool def) const {
    // A non-number such as "yes" gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void ProfileFile::writeString(QStringView section, QStringView key, const QString& value) {
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString line = key.toString() + u'=' + v;
    const Located at = locate(section, key);
    if (at.keyLine >= 0) {
        lines_[at.keyLine] = line;
    } else if (at.sectionLine >= 0) {
        // The line goes right after the section's last non-blank line, not at the end of the file.
        lines_.insert(at.endLine, line);
    } else {
        // A missing section is appended at the end of the file, with the key as given.
        lines_.append(u'[' + section.toString() + u']');
        lines_.append(line);
    }
}

void ProfileFile::writeInteger(QStringView section, QStringView key, int value) {
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeBool(QStringView section, QStringView key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ProfileFile::hasSection(QStringView section) const {
    return locate(section, {}).sectionLine >= 0;
}

// Keys are deduplicated without regard to case, keeping the first spelling. Empty key names are
// skipped.
QStringList ProfileFile::keys(QStringView section) const {
    QStringList out;
    const Located at = locate(section, {});
    if (at.sectionLine < 0)
        return out;
    for (qsizetype j = at.sectionLine + 1; j < lines_.size(); ++j) {
        const QStringView line = lines_[j];
        if (!sectionName(line).isNull())
            break;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString k = trimmed(line.left(eq)).toString();
        if (!k.isEmpty() && !out.contains(k, Qt::CaseInsensitive))
            out.append(k);
    }
    return out;
}

bool ProfileFile::save() const {
    return saveFileAtomically(path_, bytes());
}

} // namespace zvq

#include "core/base/profile.h"

#include "core/base/cp1251.h"
#include "core/base/savefile.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <memory>
#include <type_traits>
#include <utility>

namespace zvq {
namespace {

// The file is kept in its own bytes (cp1251, one character per byte) and read through
// views; the same helpers serve those and the program's own names.
template <typename View>
View trimmed(View s) {
    auto blank = [](auto c) { return c == u' ' || c == u'\t'; };
    qsizetype b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

// The section name of a header line "[name]", or a null view.
template <typename View>
View sectionName(View line) {
    const View t = trimmed(line);
    if (t.isEmpty() || t[0] != '[')
        return {};
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return {};
    return trimmed(t.sliced(1, close - 1));
}

// The key of a line "key = value", or a null view for a line without "=".
template <typename View>
View lineKey(View line) {
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? View() : trimmed(line.first(eq));
}

// Calls f(start, end, next) for every line of the bytes from `from` (a line start) up to
// `to`, or until f returns false: a line ends at CR, LF or CR LF; the last one needs no
// line break but is never empty.
template <typename F>
void forEachLine(QByteArrayView text, qsizetype from, qsizetype to, F f) {
    const char* const data = text.data();
    const qsizetype size = text.size();
    for (qsizetype start = from; start < to;) {
        qsizetype end = start;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < size)
            next += data[next] == '\r' && next + 1 < size && data[next + 1] == '\n' ? 2 : 1;
        if constexpr (std::is_same_v<decltype(f(start, end, next)), bool>) {
            if (!f(start, end, next))
                return;
        } else {
            f(start, end, next);
        }
        start = next;
    }
}

// The line starting at `start`, up to its line break.
QByteArrayView lineAt(QByteArrayView text, qsizetype start) {
    qsizetype end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
        ++end;
    return text.sliced(start, end - start);
}

// Names compare without regard to case: character by character, case-folded.
QChar foldedChar(char byte) {
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t;
        for (int b = 0; b < 256; ++b)
            t[std::size_t(b)] =
                QChar(char16_t(cp1251::decodeChar(static_cast<unsigned char>(b)))).toCaseFolded();
        return t;
    }();
    return table[static_cast<unsigned char>(byte)];
}

template <typename Out>
void foldInto(QStringView name, Out& out) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, name[++i]));
            out.append(QChar::highSurrogate(folded));
            out.append(QChar::lowSurrogate(folded));
        } else {
            out.append(c.toCaseFolded());
        }
    }
}

QString folded(QStringView name) {
    QString out;
    out.reserve(name.size());
    foldInto(name, out);
    return out;
}

bool sameName(QByteArrayView inFile, QStringView name) {
    if (inFile.size() != name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (foldedChar(inFile[i]) != name[i].toCaseFolded())
            return false;
    return true;
}

bool sameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A hash of the case-folded name, seeded per process so that no file can be made to
// collide on purpose.
quint32 foldedHash(QStringView foldedName) {
    return quint32(qHash(foldedName, QHashSeed::globalSeed()));
}

quint32 nameHash(QByteArrayView inFile) {
    QVarLengthArray<QChar, 64> buffer;
    for (char c : inFile)
        buffer.append(foldedChar(c));
    return foldedHash(QStringView(buffer.constData(), buffer.size()));
}

quint32 nameHash(QStringView name) {
    QVarLengthArray<QChar, 64> buffer;
    foldInto(name, buffer);
    return foldedHash(QStringView(buffer.constData(), buffer.size()));
}

// The value of a key line: after the first "=", trimmed, freed of quotes enclosing it.
template <typename View>
View lineValue(View line) {
    View value = trimmed(line.sliced(line.indexOf('=') + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
        value[value.size() - 1] == value[0])
        value = value.sliced(1, value.size() - 2);
    return value;
}

// A name written as it is reads back as itself: no blank at either end, no line break,
// no "=" in a key (nor "[" at its start, which would make the line a header) and no "]"
// in a section name.
bool readsBackAsKey(QStringView key) {
    return trimmed(key).size() == key.size() && !key.contains(u'=') && !key.contains(u'\r') &&
           !key.contains(u'\n') && !key.startsWith(u'[');
}

bool readsBackAsSection(QStringView name) {
    return trimmed(name).size() == name.size() && !name.contains(u']') &&
           !name.contains(u'\r') && !name.contains(u'\n');
}

// Sorts by `order`, keeping the file order among equals. A file may hold millions of key
// lines; a radix sort takes them in a few sequential passes.
template <typename T>
void sortStably(std::vector<T>& entries) {
    if (entries.size() < 4096) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const T& a, const T& b) { return a.order() < b.order(); });
        return;
    }
    quint64 any = 0;
    for (const T& e : entries)
        any |= e.order();
    const std::size_t n = entries.size();
    const auto scratch = std::make_unique_for_overwrite<T[]>(n); // written before it is read
    T* from = entries.data();
    T* to = scratch.get();
    std::vector<std::size_t> count(std::size_t(1) << 16);
    for (int shift = 0; shift < 64 && (any >> shift) != 0; shift += 16) {
        std::fill(count.begin(), count.end(), 0);
        for (std::size_t i = 0; i < n; ++i)
            ++count[(from[i].order() >> shift) & 0xFFFF];
        if (std::find(count.begin(), count.end(), n) != count.end())
            continue; // this digit is the same in every entry
        std::size_t sum = 0;
        for (std::size_t& c : count)
            sum += std::exchange(c, sum);
        for (std::size_t i = 0; i < n; ++i)
            to[count[(from[i].order() >> shift) & 0xFFFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != entries.data())
        std::copy(from, from + n, entries.data());
}

void appendLine(QByteArray& out, QByteArrayView line) {
    out += line;
    out += "\r\n";
}

} // namespace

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
        const int d = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                      : base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f'
                          ? c.toLower().unicode() - 'a' + 10
                          : -1;
        if (d < 0 || d >= base)
            return false;
        v = v * base + d;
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

ProfileFile::ProfileFile(const QString& path) : path_(path) {
    const FileBytes f = readFileBounded(path, kMaxBytes);
    if (f.ok)
        setText(f.data);
}

void ProfileFile::setBytes(QByteArrayView bytes) {
    setText(bytes.first(std::min<qsizetype>(bytes.size(), kMaxBytes)).toByteArray());
}

void ProfileFile::setText(const QByteArray& text) {
    text_ = text;
    sections_.clear();
    keyLines_.clear();
    replaced_.clear();
    gained_.clear();
    addedSections_.clear();
    // One pass over the lines: every section header, every key line of a section, and where
    // the lines a section gains go. The lists are reserved once, for no more lines than
    // there can be (a key line has a "=", a header a "[").
    const QByteArrayView all(text_);
    const auto count = [&](char c) { return std::size_t(std::count(all.begin(), all.end(), c)); };
    const std::size_t lines = std::max(count('\n'), count('\r')) + 1;
    sections_.reserve(std::min(lines, count('[')));
    keyLines_.reserve(std::min(lines, count('=')));
    forEachLine(all, 0, all.size(), [&](qsizetype start, qsizetype end, qsizetype next) {
        if (start == end)
            return; // an empty line: nothing to note
        const QByteArrayView line = all.sliced(start, end - start);
        const QByteArrayView name = sectionName(line);
        if (!name.isNull()) {
            sections_.push_back(SectionEntry{nameHash(name), quint32(sections_.size()),
                                             quint32(start), quint32(next)});
            return;
        }
        if (sections_.empty())
            return; // lines before the first section belong to none
        if (!trimmed(line).isEmpty())
            sections_.back().insertAt = quint32(next);
        const QByteArrayView key = lineKey(line);
        if (!key.isNull())
            keyLines_.push_back(
                KeyEntry{quint32(sections_.size() - 1), nameHash(key), quint32(start)});
    });
    sortStably(sections_);
    sortStably(keyLines_);
}

const ProfileFile::SectionEntry* ProfileFile::textSection(QStringView name) const {
    const quint32 hash = nameHash(name);
    auto it = std::lower_bound(sections_.cbegin(), sections_.cend(), quint64(hash) << 32,
                               [](const SectionEntry& e, quint64 o) { return e.order() < o; });
    for (; it != sections_.cend() && it->hash == hash; ++it)
        if (sameName(sectionName(lineAt(text_, it->header)), name))
            return &*it; // the first of that name: equals stand in file order
    return nullptr;
}

qsizetype ProfileFile::addedSection(QStringView name) const {
    for (std::size_t n = 0; n < addedSections_.size(); ++n)
        if (sameName(addedSections_[n].section, name))
            return qsizetype(n);
    return -1;
}

qsizetype ProfileFile::keyInText(const SectionEntry& section, QStringView key) const {
    const KeyEntry wanted{section.number, nameHash(key), 0};
    auto it = std::lower_bound(keyLines_.cbegin(), keyLines_.cend(), wanted.order(),
                               [](const KeyEntry& e, quint64 o) { return e.order() < o; });
    for (; it != keyLines_.cend() && it->order() == wanted.order(); ++it)
        if (sameName(lineKey(lineAt(text_, it->start)), key))
            return it->start;
    return -1;
}

void ProfileFile::Gained::set(QStringView key, const QString& line) {
    QString name = folded(key);
    const auto known = keys.constFind(name);
    if (known != keys.constEnd()) {
        lines[*known] = line;
        return;
    }
    keys.insert(std::move(name), lines.size());
    lines.append(line);
}

ProfileFile::Found ProfileFile::find(QStringView section, QStringView key) const {
    const Gained* gained = nullptr;
    if (const SectionEntry* s = textSection(section)) {
        const qsizetype start = keyInText(*s, key);
        if (start >= 0) {
            const auto written = replaced_.constFind(start);
            if (written != replaced_.constEnd())
                return Found{true, {}, &*written};
            return Found{true, lineAt(text_, start), nullptr};
        }
        const auto it = gained_.constFind(s->header);
        gained = it == gained_.constEnd() ? nullptr : &*it;
    } else if (const qsizetype n = addedSection(section); n >= 0) {
        gained = &addedSections_[std::size_t(n)];
    }
    if (!gained)
        return {};
    const auto line = gained->keys.constFind(folded(key));
    if (line == gained->keys.constEnd())
        return {};
    return Found{true, {}, &gained->lines[*line]};
}

QByteArray ProfileFile::bytes() const {
    // Where the sections of the text gain lines, in text order.
    std::vector<std::pair<qsizetype, const Gained*>> inserts;
    for (const Gained& g : gained_)
        inserts.emplace_back(g.insertAt, &g);
    std::sort(inserts.begin(), inserts.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    auto insert = inserts.cbegin();

    QByteArray out;
    out.reserve(text_.size() + text_.size() / 2 + 64);
    auto addGained = [&](qsizetype at) {
        for (; insert != inserts.cend() && insert->first == at; ++insert)
            for (const QString& line : insert->second->lines)
                appendLine(out, cp1251::encode(line));
    };
    const QByteArrayView all(text_);
    forEachLine(all, 0, all.size(), [&](qsizetype start, qsizetype end, qsizetype) {
        addGained(start);
        const auto written = replaced_.constFind(start);
        if (written != replaced_.constEnd())
            appendLine(out, cp1251::encode(*written));
        else
            appendLine(out, all.sliced(start, end - start));
    });
    addGained(all.size());
    // The sections writes added follow those of the text, in the order they were added.
    for (const Gained& added : addedSections_) {
        appendLine(out, cp1251::encode(u'[' + added.section + u']'));
        for (const QString& line : added.lines)
            appendLine(out, cp1251::encode(line));
    }
    return out;
}

bool ProfileFile::contains(QStringView section, QStringView key) const {
    return find(section, key).found;
}

QString ProfileFile::readString(QStringView section, QStringView key, const QString& def) const {
    const Found f = find(section, key);
    if (!f.found)
        return def;
    if (f.written)
        return lineValue(QStringView(*f.written)).toString();
    return cp1251::decode(lineValue(f.inFile));
}

int ProfileFile::readInteger(QStringView section, QStringView key, int def) const {
    if (!contains(section, key))
        return def;
    int v = def;
    return parseProfileInteger(readString(section, key), &v) ? v : def;
}

bool ProfileFile::readBool(QStringView section, QStringView key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void ProfileFile::writeString(QStringView section, QStringView key, const QString& value) {
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString line = key.toString() + u'=' + v;
    if (!readsBackAsSection(section) || !readsBackAsKey(key)) {
        writeAsText(section, key, line);
        return;
    }
    if (const SectionEntry* s = textSection(section)) {
        const qsizetype start = keyInText(*s, key);
        if (start >= 0) {
            replaced_.insert(start, line);
            return;
        }
        Gained& gained = gained_[s->header];
        gained.insertAt = s->insertAt;
        gained.set(key, line);
        return;
    }
    qsizetype n = addedSection(section);
    if (n < 0) {
        n = qsizetype(addedSections_.size());
        addedSections_.push_back(Gained{section.toString(), 0, {}, {}});
    }
    addedSections_[std::size_t(n)].set(key, line);
}

void ProfileFile::writeAsText(QStringView section, QStringView key, const QString& line) {
    setText(bytes());
    QByteArray text = text_;
    const QByteArray encoded = cp1251::encode(line) + "\r\n";
    if (const SectionEntry* s = textSection(section)) {
        const qsizetype start = keyInText(*s, key);
        if (start >= 0)
            text.replace(start, lineAt(text_, start).size() + 2, encoded);
        else
            text.insert(s->insertAt, encoded);
    } else {
        text += cp1251::encode(QStringLiteral("[") + section.toString() + QStringLiteral("]\r\n")) +
                encoded;
    }
    setText(text);
}

void ProfileFile::writeInteger(QStringView section, QStringView key, int value) {
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeBool(QStringView section, QStringView key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ProfileFile::hasSection(QStringView section) const {
    return textSection(section) != nullptr || addedSection(section) >= 0;
}

QStringList ProfileFile::keys(QStringView section) const {
    QStringList out;
    QSet<QString> seen;
    auto add = [&](const QString& key) {
        if (key.isEmpty())
            return;
        QString name = folded(key);
        if (!seen.contains(name)) {
            seen.insert(std::move(name));
            out.append(key);
        }
    };
    const Gained* gained = nullptr;
    if (const SectionEntry* s = textSection(section)) {
        const QByteArrayView all(text_);
        bool inSection = false;
        forEachLine(all, s->header, all.size(), [&](qsizetype start, qsizetype end, qsizetype) {
            const QByteArrayView line = all.sliced(start, end - start);
            if (!sectionName(line).isNull()) {
                if (inSection)
                    return false; // the next section begins
                inSection = true;
                return true;
            }
            const auto written = replaced_.constFind(start);
            if (written != replaced_.constEnd())
                add(lineKey(QStringView(*written)).toString());
            else if (const QByteArrayView key = lineKey(line); !key.isNull())
                add(cp1251::decode(key));
            return true;
        });
        const auto it = gained_.constFind(s->header);
        gained = it == gained_.constEnd() ? nullptr : &*it;
    } else if (const qsizetype n = addedSection(section); n >= 0) {
        gained = &addedSections_[std::size_t(n)];
    }
    if (gained)
        for (const QString& line : gained->lines)
            add(lineKey(QStringView(line)).toString());
    return out;
}

SaveResult ProfileFile::save() const {
    return saveFileAtomically(path_, bytes());
}

} // namespace zvq

#pragma once

#include "core/base/savefile.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <vector>

namespace zvq {

// An INI file as the platform's profile functions see it: cp1251, CR LF, section and
// key names compared without regard to case, values trimmed and freed of quotes that
// enclose them wholly. Writing a key replaces its line or adds one and keeps every other
// line as it was, so keys this program does not know survive a save.
class ProfileFile {
public:
    ProfileFile() = default;
    explicit ProfileFile(const QString& path);

    const QString& path() const { return path_; }

    // Parses bytes as if read from a file (for tests and in-memory use), as far as kMaxBytes.
    void setBytes(QByteArrayView bytes);
    QByteArray bytes() const;

    bool contains(QStringView section, QStringView key) const;
    QString readString(QStringView section, QStringView key, const QString& def = {}) const;
    // A value that is not a whole decimal (or $/0x hexadecimal) int32 gives def.
    int readInteger(QStringView section, QStringView key, int def) const;
    // Any non-zero integer is true; a non-number gives def.
    bool readBool(QStringView section, QStringView key, bool def) const;

    // A profile line cannot hold a line break: CR and LF in a value become blanks.
    void writeString(QStringView section, QStringView key, const QString& value);
    void writeInteger(QStringView section, QStringView key, int value);
    void writeBool(QStringView section, QStringView key, bool value);

    bool hasSection(QStringView section) const;
    // The keys of a section in file order (first occurrence of each).
    QStringList keys(QStringView section) const;

    // Replaces the file atomically; false if it could not be written.
    SaveResult save() const;

    // Larger files (and bytes) are read only this far: a settings or permit file is never
    // that big.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

private:
    // The file's sections and key lines ordered for lookup by a hash of the case-folded
    // name, in file order among equals, so that the first match is the first line of that
    // name, the one the profile functions read.
    struct SectionEntry {
        quint32 hash;     // of the case-folded name
        quint32 number;   // the section's place among the file's headers
        quint32 header;   // where its header line starts
        quint32 insertAt; // where lines it gains go: after its last non-blank line
        quint64 order() const { return quint64(hash) << 32 | number; }
    };
    struct KeyEntry {
        quint32 section; // the number of its section
        quint32 hash;    // of the case-folded name
        quint32 start;   // where the line starts
        quint64 order() const { return quint64(section) << 32 | hash; }
    };
    // Lines a section gained by writes, in order, and their keys (case-folded).
    struct Gained {
        QString section;        // the name of a section the writes added
        qsizetype insertAt = 0; // where they go in a section of the file
        QStringList lines;
        QHash<QString, qsizetype> keys;
        void set(QStringView key, const QString& line);
    };
    // The line that holds a key now: in the file, or written since.
    struct Found {
        bool found = false;
        QByteArrayView inFile;
        const QString* written = nullptr;
    };

    // The file is kept as read (its cp1251 bytes) and indexed once; writes are kept beside
    // it until bytes() joins them in, so neither a read nor a write scans the file again.
    void setText(const QByteArray& text);
    const SectionEntry* textSection(QStringView name) const;
    qsizetype addedSection(QStringView name) const;
    // Where the first line of a key of a section of the file starts, or -1.
    qsizetype keyInText(const SectionEntry& section, QStringView key) const;
    Found find(QStringView section, QStringView key) const;
    // A write whose section or key name would not read back as itself (a blank at either
    // end, "=", "]", a line break): done on the text itself, as a line editor would.
    void writeAsText(QStringView section, QStringView key, const QString& line);

    QString path_;
    QByteArray text_;
    std::vector<SectionEntry> sections_;
    std::vector<KeyEntry> keyLines_;
    QHash<qsizetype, QString> replaced_; // key lines written over, by where they start
    QHash<qsizetype, Gained> gained_;    // by where the section's header starts
    std::vector<Gained> addedSections_;  // in the order the writes added them
};

// Parses a profile integer: optional sign, decimal digits or $hex / 0x hex, int32 range.
bool parseProfileInteger(QStringView text, int* value);

} // namespace zvq

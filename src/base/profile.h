#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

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

    // Parses bytes as if read from a file (for tests and in-memory use).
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
    bool save() const;

    // Larger files are read only this far: a settings or permit file is never that big.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

private:
    struct Located {
        qsizetype sectionLine = -1; // line of the section header
        qsizetype keyLine = -1;     // line of the key
        qsizetype endLine = -1;     // one past the last non-blank line of the section
    };
    Located locate(QStringView section, QStringView key) const;

    QString path_;
    QStringList lines_;
};

// Parses a profile integer: optional sign, decimal digits or $hex / 0x hex, int32 range.
bool parseProfileInteger(QStringView text, int* value);

} // namespace zvq

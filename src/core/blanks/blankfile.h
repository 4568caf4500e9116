#pragma once

#include "core/blanks/blankrecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QRect>
#include <QString>

#include <optional>
#include <span>

namespace zvq {

// A blank file is one zlib stream whose payload is the elements' records in drawing order,
// nothing else: no header, no count.

// The working folder (ending with '/'), the blank's name and ".zvqb" joined.
QString blankpath(const QString& datapath, const QString& name);

enum class BlankError {
    none,
    missing,    // no file at the path
    unreadable, // the file exists but cannot be read
    corrupt,    // not a zlib stream, damaged, or a payload far beyond 513 records
};

struct BlankPayload {
    QByteArray bytes; // whole records only, at most 513 of them
    bool cut = false; // the payload held more than 513 records; the rest was dropped
    int records = 0;  // whole records in the stream, the dropped ones included
};

// Inflates a blank stream. A payload longer than 513 records keeps its first 513; a
// stream that would inflate past 1 MiB is refused, so a tiny file that expands to
// gigabytes costs neither time nor memory. A trailing partial record is dropped.
std::optional<BlankPayload> inflateblank(QByteArrayView stream);

// The file of `records` (compression level 1, stream header 78 01).
QByteArray deflateblank(std::span<const BlankRecord> records);

struct BlankRead {
    BlankError error = BlankError::none;
    int count = 0;    // records read
    bool cut = false; // more than 513 records in the file; the rest ignored
    int records = 0;  // whole records in the file: count, or more when cut
};

// Reads a blank file into slots 0..count-1 of `table`, the records exactly as stored (the
// editor's reader: what it saves again must be what was there). On any error the table
// is left exactly as it was.
BlankRead loadblank(const QString& path, BlankTable& table);
// The same from the file's bytes.
BlankRead loadblankstream(QByteArrayView stream, BlankTable& table);

// Fills the render table from a blank file and sets its count, every record held to the
// sheet (heldToSheet). A missing or damaged file leaves the render table as it was.
BlankRead readblank(const QString& path, RenderTable& render);
// The same from the file's bytes.
BlankRead readblankstream(QByteArrayView stream, RenderTable& render);

// One element as the blank editor holds it, with its slot number (`elementSlot`).
struct BlankElement {
    int slot = -1;
    QRect rect; // on the sheet: the back side starts at top 1110
    bool black = false;
    int kind = BlankRecord::kKindText;
    QString fontname;
    int size = 10; // the size code chosen in the editor, not the screen size
    bool bold = false;
    QString text;
};

enum class BlankSave {
    saved,
    noAccess, // the file cannot be written; the old file is left whole
    readOnly, // the blank was read cut: writing it would lose its further records
};

struct BlankSaveResult {
    BlankSave status = BlankSave::saved;
    int written = 0;              // records in the file
    int skipped = 0;              // elements whose slot lies outside the table
    bool renderRefreshed = false; // the render table was read again: render the permit
    QString reason;               // noAccess: why the file could not be written, if known
};

// The editor's writer. Each element fills the slot its number names (a later element with
// the same slot wins); the occupied slots are then compacted in slot order and written.
// When `path` is exactly `inUsePath`, the render table is read again from the new file.
BlankSaveResult saveblank(const QString& path, std::span<const BlankElement> elements,
                          const QString& inUsePath, RenderTable& render);

} // namespace zvq

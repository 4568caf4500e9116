#pragma once

#include "core/base/savefile.h"
#include "core/refbooks/booktree.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace zvq {

// Books 1..10; the number is the picker's Tag and the suffix of the file name.
inline constexpr int kBookCount = 10;

// Books are small (tens to hundreds of lines). Anything beyond these bounds is not a book
// a person keeps; only its beginning is read, so memory and the lists stay bounded.
inline constexpr qint64 kMaxBookBytes = 2 * 1024 * 1024;
inline constexpr int kMaxBookLines = 50000;

// working folder + "Sprav_" + n
QString bookPath(const QString& datapath, int n);
// The editor's copy of a book: settings folder + "tvtmp".
QString scratchPath(const QString& optspath);

// "Справочник: …" above the drop-down list and (with a leading blank) in the editor;
// empty for a number outside 1..10.
QString listCaption(int n);
QString editorCaption(int n);

// A book as read: the nodes up to a level error, and that error's message (empty when the
// whole file was read).
struct BookLoad {
    BookTree tree;
    QString error;
};

// The file format: one node per line, its depth in leading tabs, Windows-1251 text (a file
// that starts with the UTF-8 byte order mark is read as UTF-8). Lines end at CR LF, CR or
// LF; a last line without an end counts.
BookLoad parseBook(QByteArrayView bytes);
// Every node in tree order as depth tabs + text + CR LF, in Windows-1251.
QByteArray serializeBook(const BookTree& tree);

// A missing or unreadable file is an empty book without an error.
BookLoad loadBook(const QString& path);
// Replaces the file as a whole, or leaves the old one and says why.
SaveResult saveBook(const QString& path, const BookTree& tree);

// The lines of a book file as they are, tabs included (what the picker's completion reads).
QStringList bookLines(QByteArrayView bytes);

} // namespace zvq

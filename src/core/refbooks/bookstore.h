#pragma once

#include "core/refbooks/bookfile.h"
#include "core/refbooks/completion.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace zvq {

// The ten reference books of the working folder as every window sees them: a book is read
// from its file when first asked for and kept; the pickers' completion, the drop-down list
// and the editor all take it from here, and a save goes through here, so what the editor
// saved is offered everywhere at once. A missing file is an empty book and is not looked
// for again until the book is saved, read again on purpose, or the folder changes.
class BookStore : public QObject {
    Q_OBJECT
public:
    explicit BookStore(QObject* parent = nullptr);

    // The working folder (ending with '/'). A different folder forgets every book read;
    // without a folder every book is empty and nothing is read.
    void setDatapath(const QString& datapath);
    const QString& datapath() const { return datapath_; }

    // Book n (1..10) as last read or saved, with the level error of its file, if any.
    // A number outside 1..10 is an empty book. What these return stays valid until book n
    // is read again or saved, or the folder changes.
    const BookLoad& book(int n);
    // Reads book n from its file again, whatever was kept: the drop-down list does so
    // each time it shows another book, so it offers what other workstations saved.
    const BookLoad& reread(int n);
    // The lines of book n as the picker's completion searches them.
    const BookLines& lines(int n);

    // Writes the tree as book n, replacing the file atomically. On success the store
    // holds what the file now holds and `bookChanged` follows; on failure the file and
    // the store stay as they were, and the result says why.
    SaveResult save(int n, const BookTree& tree);

    // How many times a book file has been read: a missing book must not cost a read per
    // keystroke.
    int fileReads() const { return fileReads_; }

signals:
    // Book n may read differently from what was offered before: it was saved, or the
    // working folder changed (then for every book).
    void bookChanged(int book);

private:
    // One book's file content and what was derived from it on demand.
    struct Entry {
        bool read = false;
        QByteArray bytes;
        std::optional<BookLoad> load;
        std::optional<BookLines> lines;
    };

    Entry* entry(int n);
    void read(Entry& e, int n);
    void keep(Entry& e, const QByteArray& bytes);

    QString datapath_;
    std::array<Entry, kBookCount> books_;
    int fileReads_ = 0;
};

} // namespace zvq

/*
 * Caches, per book, the bytes read once from the working folder, plus the parsed tree and
 * completion lines derived from them on demand. keep resets both derived views whenever the bytes
 * change, so they never describe older bytes. The returned references point into those views and
 * become invalid when keep or a folder change resets them. Numbers outside 1..10 get the shared
 * empty kNoBook and kNoLines.
 */
#include "core/refbooks/bookstore.h"

#include "core/base/savefile.h"

#include <cerrno>

namespace zvq {
namespace {

const BookLoad kNoBook;
const BookLines kNoLines;

} // namespace

BookStore::BookStore(QObject* parent) : QObject(parent) {}

void BookStore::setDatapath(const QString& datapath) {
    if (datapath == datapath_)
        return;
    datapath_ = datapath;
    // Resetting every entry to unread makes the next request read from the new folder.
    books_ = {};
    for (int n = 1; n <= kBookCount; ++n)
        emit bookChanged(n);
}

BookStore::Entry* BookStore::entry(int n) {
    return n >= 1 && n <= kBookCount ? &books_[std::size_t(n - 1)] : nullptr;
}

void BookStore::keep(Entry& e, const QByteArray& bytes) {
    e.read = true;
    e.bytes = bytes;
    e.load.reset();
    e.lines.reset();
}

void BookStore::read(Entry& e, int n) {
    // Without a folder the book is marked read with no bytes, so no file is touched and fileReads
    // stays unchanged.
    if (datapath_.isEmpty()) {
        keep(e, {});
        return;
    }
    ++fileReads_;
    keep(e, readFileBounded(bookPath(datapath_, n), kMaxBookBytes).data);
}

const BookLoad& BookStore::book(int n) {
    Entry* e = entry(n);
    if (!e)
        return kNoBook;
    if (!e->read)
        read(*e, n);
    if (!e->load)
        e->load = parseBook(e->bytes);
    return *e->load;
}

const BookLoad& BookStore::reread(int n) {
    if (Entry* e = entry(n))
        e->read = false;
    return book(n);
}

const BookLines& BookStore::lines(int n) {
    Entry* e = entry(n);
    if (!e)
        return kNoLines;
    if (!e->read)
        read(*e, n);
    if (!e->lines)
        e->lines = BookLines(bookLines(e->bytes));
    return *e->lines;
}

SaveResult BookStore::save(int n, const BookTree& tree) {
    Entry* e = entry(n);
    if (!e || datapath_.isEmpty())
        return SaveResult(ENOENT, bookPath(datapath_, n));
    const QByteArray bytes = serializeBook(tree);
    const SaveResult saved = saveFileAtomically(bookPath(datapath_, n), bytes);
    if (!saved)
        return saved;
    // The store keeps exactly the bytes written, so the next book() or lines() call derives its
    // result from them without reading the file.
    keep(*e, bytes);
    emit bookChanged(n);
    return saved;
}

} // namespace zvq

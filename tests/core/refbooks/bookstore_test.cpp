/*
 * Tests the book store that reads numbered book files from a data folder, caches each book's tree
 * and its completion lines, writes books back and emits bookChanged for every book it replaces or
 * forgets. A book file holds one entry per line, indented by tabs. A single file read fills both
 * the tree and the lines. The cache lasts until reread, save or a new folder. Tests also cover the
 * limits on book numbers, line counts and byte counts.
 */
#include "core/refbooks/bookstore.h"

#include "support/bookfolders.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zvq;

namespace {

// Builds a tree with one level-0 entry holding the given text, the smallest value save accepts.
BookTree oneNode(const QString& text) {
    BookTree t;
    t.append(text, 0);
    return t;
}

} // namespace

TEST(BookStore, ReadsABookOnceForTheTreeAndTheLinesAndAgainOnlyWhenAsked) {
    test::BookFolders books;
    // The third line jumps from level 1 to level 3, so the tree keeps only the first two entries
    // and records the error.
    books.writeBook(5, "Работы\n\tЗапись\n\t\t\tОшибка\nДальше\n");
    BookStore store;
    store.setDatapath(books.folders.datapath);

    const BookLoad& load = store.book(5);
    EXPECT_EQ(load.tree.size(), 2);
    EXPECT_EQ(load.error, QStringLiteral("Invalid level (3) for item \"Ошибка\""));
    // The completion reads every line of the file, also those after a level error.
    EXPECT_EQ(store.lines(5).complete(QStringLiteral("да")), QStringLiteral("Дальше"));
    // book() and lines() together read the file once, since both come from the same load.
    EXPECT_EQ(store.fileReads(), 1);

    books.writeBook(5, "Другое\n");
    // The file changed on disk, but the cached load is returned until reread is asked for.
    EXPECT_EQ(store.book(5).tree.size(), 2) << "kept, not read again";
    EXPECT_EQ(store.reread(5).tree.text(0), QStringLiteral("Другое"));
    // reread replaces the whole load, so the earlier level error is gone too.
    EXPECT_TRUE(store.book(5).error.isEmpty());
    EXPECT_EQ(store.lines(5).complete(QStringLiteral("др")), QStringLiteral("Другое"));
    // reread is the second and last read; the lines came from that same read.
    EXPECT_EQ(store.fileReads(), 2);
}

TEST(BookStore, MissingAndUnknownBooksAreEmpty) {
    test::BookFolders books;
    BookStore store;
    // Without a working folder nothing is read.
    EXPECT_TRUE(store.book(1).tree.empty());
    EXPECT_TRUE(store.lines(1).empty());
    EXPECT_FALSE(store.save(1, oneNode(QStringLiteral("x"))));
    EXPECT_EQ(store.fileReads(), 0);

    store.setDatapath(books.folders.datapath);
    // Numbers outside the store's range are turned away before any file is touched, so fileReads
    // stays at zero.
    for (int n : {0, 11, -1}) {
        EXPECT_TRUE(store.book(n).tree.empty()) << n;
        EXPECT_TRUE(store.lines(n).empty()) << n;
        EXPECT_FALSE(store.save(n, oneNode(QStringLiteral("x")))) << n;
    }
    EXPECT_EQ(store.fileReads(), 0);

    // Book 9 has no file: the read is attempted and counted, but gives an empty tree and no error.
    EXPECT_TRUE(store.book(9).tree.empty());
    EXPECT_TRUE(store.book(9).error.isEmpty());
    EXPECT_TRUE(store.lines(9).empty());
    EXPECT_EQ(store.fileReads(), 1);
}

TEST(BookStore, ASaveReplacesTheFileAndTellsWhoWatches) {
    test::BookFolders books;
    books.writeBook(3, "Старое\n");
    BookStore store;
    store.setDatapath(books.folders.datapath);
    // The spy is attached after setDatapath, so the signals that call emits are not counted here.
    QSignalSpy changed(&store, &BookStore::bookChanged);
    EXPECT_EQ(store.book(3).tree.text(0), QStringLiteral("Старое"));

    // What the file holds after the save: a text that would break its line is written
    // with a blank instead, and the store offers exactly that.
    ASSERT_TRUE(store.save(3, oneNode(QStringLiteral("Новое\nвторая"))));
    ASSERT_EQ(changed.count(), 1);
    // The first argument of the single emission is the saved book's number.
    EXPECT_EQ(changed.front().front().toInt(), 3);
    EXPECT_EQ(loadBook(books.path(3)).tree.text(0), QStringLiteral("Новое вторая"));
    EXPECT_EQ(store.book(3).tree.text(0), QStringLiteral("Новое вторая"));
    EXPECT_EQ(store.lines(3).complete(QStringLiteral("нов")), QStringLiteral("Новое вторая"));
    // After the save the store serves what it wrote without reading the file again, so the count
    // is still the one initial read.
    EXPECT_EQ(store.fileReads(), 1);

    // A failed save leaves the file, the store and the watchers as they were.
    store.setDatapath(books.box.path() + QStringLiteral("/missing/"));
    // Switching folders emits bookChanged for every book; clearing the spy keeps only what the
    // failed save might emit.
    changed.clear();
    EXPECT_FALSE(store.save(3, oneNode(QStringLiteral("Пропало"))));
    EXPECT_TRUE(changed.isEmpty());
    // The new folder has no book 3, so the emptiness shows the old cache was dropped by the folder
    // change and not refilled by the failed save.
    EXPECT_TRUE(store.book(3).tree.empty());
}

TEST(BookStore, AnotherFolderForgetsEveryBook) {
    test::BookFolders first;
    test::BookFolders second;
    first.writeBook(1, "Первая\n");
    second.writeBook(1, "Вторая\n");
    BookStore store;
    QSignalSpy changed(&store, &BookStore::bookChanged);
    store.setDatapath(first.folders.datapath);
    // Setting a folder for the first time announces every book once, since every cached load
    // becomes stale.
    EXPECT_EQ(changed.count(), kBookCount);
    EXPECT_EQ(store.book(1).tree.text(0), QStringLiteral("Первая"));

    changed.clear();
    store.setDatapath(first.folders.datapath);
    EXPECT_TRUE(changed.isEmpty()) << "the same folder changes nothing";
    store.setDatapath(second.folders.datapath);
    EXPECT_EQ(changed.count(), kBookCount);
    EXPECT_EQ(store.book(1).tree.text(0), QStringLiteral("Вторая"));
}

TEST(BookStore, OversizedFilesAreReadOnlyInPart) {
    test::BookFolders books;
    books.writeBytes(2, QByteArray(kMaxBookLines + 100, '\n'));
    books.writeBytes(3, QByteArray(kMaxBookBytes + 4096, 'x'));
    BookStore store;
    store.setDatapath(books.folders.datapath);
    // A file of newlines alone still yields one entry per line, up to kMaxBookLines and no more.
    EXPECT_EQ(store.book(2).tree.size(), kMaxBookLines);
    ASSERT_EQ(store.book(3).tree.size(), 1);
    // A single line longer than kMaxBookBytes is cut to exactly that many characters, in the tree
    // and in the completion alike.
    EXPECT_EQ(store.book(3).tree.text(0).size(), kMaxBookBytes);
    EXPECT_EQ(store.lines(3).complete(QStringLiteral("xx"))->size(), kMaxBookBytes);
}

// Saves on a disk with no room left: each keeps the old file whole, leaves nothing behind
// and names the full disk, whatever the size of what it writes.
#include "core/base/savefile.h"
#include "core/blanks/blankfile.h"
#include "core/permit/catalogue.h"
#include "core/permit/permitfile.h"
#include "core/refbooks/bookfile.h"
#include "core/workspace/settings.h"

#include "support/fulldisk.h"
#include "support/sandbox.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>

using namespace zvq;

namespace {

// Makes a permit whose Place field holds the given count of one Cyrillic letter, so the large case
// of 60000 gives a far bigger permit to write than the small one of 10.
Permit permitOfSize(int bytes) {
    Permit p;
    p.setText(Field::Place, QString(bytes, u'я'));
    return p;
}

// One line is appended for each 40 of the requested size, counting 0, 40, 80 and so on, so 100
// gives three lines and 200000 gives 5000; each line differs by the count it carries.
BookTree bookOfSize(int bytes) {
    BookTree t;
    for (int written = 0; written < bytes; written += 40)
        t.append(QStringLiteral("Подстанция 110 кВ «Северная», ячейка %1").arg(written), 0);
    return t;
}

// Each text element is 100 by 20 at x 10, one pixel lower than the one before, and carries its
// index in its text; saveblank gets an empty second list and a fresh render table.
BlankSaveResult saveBlankOf(const QString& path, int elements) {
    std::vector<BlankElement> all;
    for (int i = 0; i < elements; ++i)
        all.push_back(BlankElement{i, QRect(10, 10 + i, 100, 20), false, BlankRecord::kKindText,
                                   QStringLiteral("Arial"), 10, false, QStringLiteral("Текст %1").arg(i)});
    RenderTable render;
    return saveblank(path, all, {}, render);
}

} // namespace

// Each round writes a small file while there is room, fills the disk, then saves over the file;
// the failed save must report ENOSPC with the disk's own path, and the directory must hold just
// the filler and the saved file.
TEST(FullDisk, EverySaveLeavesTheOldFileWholeAndSaysTheDiskIsFull) {
    test::Sandbox sandbox;
    test::FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "a disk of the test's own needs root";
    // Below and above the size at which a buffered writer first writes through.
    const struct {
        const char* what;
        // Each saver gets the path and whether to write the large size; the settings saver ignores
        // the flag, since it always writes default settings.
        std::function<SaveResult(const QString& path, bool large)> save;
    } savers[] = {
        {"file", [](const QString& p, bool large) { return saveFileAtomically(p, QByteArray(large ? 200000 : 100, 'a')); }},
        {"permit", [](const QString& p, bool large) { return savepermit(p, permitOfSize(large ? 60000 : 10)); }},
        {"book", [](const QString& p, bool large) { return saveBook(p, bookOfSize(large ? 200000 : 100)); }},
        {"settings", [](const QString& p, bool) { return saveini(p, Settings{}, false, false); }},
    };
    // Four savers in two sizes make eight rounds on the same file name.
    for (const auto& s : savers)
        for (const bool large : {false, true}) {
            SCOPED_TRACE(std::string(s.what) + (large ? " large" : " small"));
            const QString path = disk.path() + QStringLiteral("saved");
            // Written before the fill, so this setup save has room; ASSERT ends the test if it
            // fails, since the checks below would then mean nothing.
            ASSERT_TRUE(saveFileAtomically(path, "old"));
            disk.fill();
            const SaveResult r = s.save(path, large);
            EXPECT_FALSE(r);
            EXPECT_EQ(r.error(), ENOSPC);
            EXPECT_EQ(r.reason(), QStringLiteral("Недостаточно места на диске: ") + disk.path());
            EXPECT_EQ(test::readAll(path), "old");
            // Hidden files are listed too, so a leftover file whose name starts with a dot would
            // show up beside the filler and the saved file.
            EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{".filler", "saved"}));
            // Frees the room again so the next round's setup write can succeed.
            disk.empty();
        }

    // The blank editor's save says the same through its own result.
    const QString blank = disk.path() + QStringLiteral("Акт.zvqb");
    // Saved with three elements while there is room, so its bytes serve as the old content to
    // compare against.
    ASSERT_EQ(saveBlankOf(blank, 3).status, BlankSave::saved);
    const QByteArray old = test::readAll(blank);
    disk.fill();
    const BlankSaveResult r = saveBlankOf(blank, 400);
    // The blank save reports the full disk as noAccess, with the same reason text as the other
    // savers.
    EXPECT_EQ(r.status, BlankSave::noAccess);
    EXPECT_EQ(r.reason, QStringLiteral("Недостаточно места на диске: ") + disk.path());
    EXPECT_EQ(test::readAll(blank), old);
}

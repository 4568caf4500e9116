/*
 * Exercises BlankFolder on a sandbox folder of real blank files. Each test builds a Folder, calls
 * list() to read and order the blank names, then drives copy, rename, remove or editable. It
 * checks both the returned outcome and the files left on disk. The index-based calls refer to the
 * order list() produced, so list() runs first in every test. The standard blank is written
 * read-only, which lets the protection rules be tested against an installed-like file.
 */
#include "core/blanks/blankfile.h"
#include "core/blanks/blankfolder.h"
#include "core/blanks/standardblank.h"

#include "support/sandbox.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zvq;
using Outcome = BlankFolder::Outcome;

namespace {

// A working folder with blank files; the standard blank read-only as installed.
struct Folder {
    // Members are initialised in declaration order: datapath reads box.path() and folder reads
    // datapath, so box must stay first and folder last.
    test::Sandbox box;
    QString datapath = box.path() + "/data/";
    BlankFolder folder{datapath};

    explicit Folder(const QStringList& names) {
        for (const QString& name : names) {
            // Every blank holds an empty record list. The written path is kept only so the
            // standard blank's permissions can be changed.
            const QString path = box.write("data/" + name + kBlankExtension, deflateblank({}));
            // Only the exact standard name loses its write bits, leaving read for owner, group and
            // others. Every other blank keeps the sandbox's default permissions.
            if (name == kStandardBlankName)
                QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    bool exists(const QString& name) const { return QFileInfo::exists(blankpath(datapath, name)); }
    // Only the owner's write bit is tested, which is the bit the fixture clears for the standard
    // blank.
    bool writable(const QString& name) const {
        return QFileInfo(blankpath(datapath, name)).permissions() & QFile::WriteOwner;
    }
};

// Five blanks and two other files are written, yet exactly five captions are expected. Files that
// are not blanks are therefore left out of the list.
TEST(BlankFolder, ProtectedFirstThenCaseInsensitiveOrder) {
    Folder f({"бланк Б", kStandardBlankName, "Акт", "акт 2", "Стандартный бланк 2"});
    f.box.write("data/notes.txt", "x");
    f.box.write("data/upper.ZVQB", "x");
    // The argument names the blank in use. After sorting, "Акт" sits at index 1, which is what
    // inUse() reports.
    f.folder.list("Акт");
    EXPECT_EQ(f.folder.captions(),
              (QStringList{"!!!Стандартный бланк", "Акт", "акт 2", "бланк Б", "Стандартный бланк 2"}));
    EXPECT_EQ(f.folder.inUse(), 1);
    EXPECT_EQ(f.folder.nameAt(0), kStandardBlankName);
    // The first caption carries the mark that protectedCaption recognises.
    EXPECT_TRUE(protectedCaption(f.folder.captions()[0]));
    // A writable blank of the standard's name is an ordinary blank.
    EXPECT_FALSE(isprotected(f.datapath, "Стандартный бланк 2"));
    EXPECT_TRUE(isprotected(f.datapath, kStandardBlankName));

    // A name that matches no blank leaves index 0, the standard blank, in use.
    f.folder.list("нет такого");
    EXPECT_EQ(f.folder.inUse(), 0);
    EXPECT_EQ(blankname("!!!Акт"), "!!!Акт"); // only the standard blank's mark is dropped
}

// Copies of a read-only blank get free names and writable files.
TEST(BlankFolder, CopiesGetFreeNamesAndAreWritable) {
    Folder f({kStandardBlankName, "Акт"});
    f.folder.list(kStandardBlankName);
    // Both copies come from index 0, the standard blank. The second copy finds "Копия Стандартный
    // бланк" taken and takes the "(2)" form.
    const auto first = f.folder.copy(0);
    const auto second = f.folder.copy(0);
    ASSERT_EQ(first.outcome, Outcome::done);
    ASSERT_EQ(second.outcome, Outcome::done);
    EXPECT_EQ(f.folder.captions(),
              (QStringList{"!!!Стандартный бланк", "Акт", "Копия Стандартный бланк",
                           "Копия (2) Стандартный бланк"}));
    // Index 3 is the end of the four-entry list, so a copy is appended rather than sorted into
    // place.
    EXPECT_EQ(second.index, 3);
    EXPECT_TRUE(f.writable("Копия Стандартный бланк"));
    EXPECT_TRUE(f.writable("Копия (2) Стандартный бланк"));
    EXPECT_FALSE(isprotected(f.datapath, "Копия (2) Стандартный бланк"));

    // The source gone: nothing is added.
    QFile::remove(blankpath(f.datapath, "Акт"));
    // Index 1 is "Акт", whose file was just deleted.
    EXPECT_EQ(f.folder.copy(1).outcome, Outcome::failed);
    EXPECT_EQ(f.folder.size(), 4);
}

// rename refuses protected blanks, names that differ from another blank only in case, names that
// trim to nothing and names with a slash. On success it trims the name and renames the file.
TEST(BlankFolder, RenameRules) {
    Folder f({kStandardBlankName, "Акт", "бланк Б"});
    f.folder.list("Акт");
    EXPECT_EQ(f.folder.rename(0, "Мой"), Outcome::protectedBlank);
    EXPECT_EQ(f.folder.rename(1, "акт"), Outcome::taken); // letter case does not count
    EXPECT_EQ(f.folder.rename(1, "БЛАНК Б"), Outcome::taken);
    // Three spaces trim to an empty name.
    EXPECT_EQ(f.folder.rename(1, "   "), Outcome::failed);
    EXPECT_EQ(f.folder.rename(1, "a/b"), Outcome::failed);
    // None of the refused renames touched the file.
    EXPECT_TRUE(f.exists("Акт"));

    EXPECT_EQ(f.folder.rename(1, "  Наряд  "), Outcome::done);
    EXPECT_EQ(f.folder.captions()[1], "Наряд");
    EXPECT_TRUE(f.exists("Наряд"));
    EXPECT_FALSE(f.exists("Акт"));
    // Renamed in place: the list is not sorted again.
    EXPECT_EQ(f.folder.captions()[2], "бланк Б");
}

// Each forbidden character becomes one underscore, so eight characters give eight underscores. A
// dot is allowed.
TEST(BlankFolder, PastedNamesLoseTheForbiddenCharacters) {
    EXPECT_EQ(cleanBlankName("a/b:c"), "a_b_c");
    EXPECT_EQ(cleanBlankName("*<>?\\{|}"), "________");
    EXPECT_FALSE(forbiddenInBlankName(u'.'));
}

// Trace of "the one in use": Б at index 2 is removed, leaving standard, А, В. Index 2 stays in use
// and now holds В, and inUseGone reports that the applied blank changed. In "after", select 2 is
// the last row of the three left.
TEST(BlankFolder, DeleteMovesTheInUsePosition) {
    struct Case {
        const char* what;
        int inUse;
        int remove;
        int inUseAfter;
        int select;
        bool inUseGone;
        QString applied; // the blank at the in-use position afterwards
    };
    // Listed: standard, А, Б, В.
    const Case cases[] = {
        {"before the one in use", 2, 1, 1, 1, false, "Б"},
        {"after the one in use", 1, 3, 1, 2, false, "А"},
        {"the one in use", 2, 2, 2, 2, true, "В"},
        {"the one in use, last", 3, 3, 2, 2, true, "Б"},
    };
    for (const Case& c : cases) {
        Folder f({kStandardBlankName, "А", "Б", "В"});
        f.folder.list("");
        f.folder.setInUse(c.inUse);
        // The name is taken before removal because remove() is told which blank was in use by
        // name.
        const QString inUseName = f.folder.nameAt(c.inUse);
        const auto d = f.folder.remove(c.remove, inUseName);
        ASSERT_EQ(d.outcome, Outcome::done) << c.what;
        EXPECT_EQ(f.folder.inUse(), c.inUseAfter) << c.what;
        EXPECT_EQ(d.select, c.select) << c.what;
        EXPECT_EQ(d.inUseGone, c.inUseGone) << c.what;
        EXPECT_EQ(f.folder.nameAt(f.folder.inUse()), c.applied) << c.what;
        EXPECT_EQ(f.folder.size(), 3) << c.what;
    }

    Folder f({kStandardBlankName, "А"});
    f.folder.list("А");
    // The standard blank at index 0 is refused, and its file is kept.
    EXPECT_EQ(f.folder.remove(0, "А").outcome, Outcome::protectedBlank);
    EXPECT_TRUE(f.exists(kStandardBlankName));
    QFile::remove(blankpath(f.datapath, "А"));
    // A missing file makes remove fail, and the entry stays listed (size 2).
    EXPECT_EQ(f.folder.remove(1, "А").outcome, Outcome::failed);
    EXPECT_EQ(f.folder.size(), 2);
}

TEST(BlankFolder, EditableOnlyWhenWritableAndPresent) {
    // Sorted, the list is standard, "Акт", "Стандартный бланк 2". Index 2 is therefore a writable
    // blank whose name starts like the standard's.
    Folder f({kStandardBlankName, "Стандартный бланк 2", "Акт"});
    f.folder.list("");
    EXPECT_EQ(f.folder.editable(0), Outcome::protectedBlank);
    EXPECT_EQ(f.folder.editable(2), Outcome::done);
    QFile::remove(blankpath(f.datapath, "Акт"));
    // Index 1 is "Акт", whose file was just removed.
    EXPECT_EQ(f.folder.editable(1), Outcome::missing);
}

} // namespace

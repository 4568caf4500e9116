/*
 * Exercises loadini and saveini on files in a sandbox. It covers fallback to Settings defaults for
 * unreadable input, clamping of window and list sizes against a 1920×1080 screen, and the round
 * trip of CP1251 text and check boxes. It also covers keys that saveini leaves unwritten, and how
 * an administrator's file supplies defaults and locks keys against the user's file. Each load goes
 * through loaded, which builds a default Settings and lets loadini overwrite it.
 */
#include "core/workspace/settings.h"
#include "core/base/cp1251.h"
#include "core/base/profile.h"

#include "support/sandbox.h"

#include <gtest/gtest.h>

using namespace zvq;

namespace {
// The screen every load clamps and centres against; the expected rectangles below are computed
// from it.
const QSize kScreen(1920, 1080);

// Without the administrator's file, whatever the machine has in /etc.
Settings loaded(const QString& path, const QString& adminFile = {}) {
    Settings s;
    loadini(path, s, kScreen, adminFile);
    return s;
}
} // namespace

TEST(Settings, MissingEmptyOrGarbageFilesGiveDefaults) {
    test::Sandbox box;
    QByteArray garbage;
    // Bytes from (i * 131 + 7) & 0xFF, e.g. 7, 138 and 13 for i = 0, 1 and 2, give the same
    // non-text file on every run.
    for (int i = 0; i < 3000; ++i)
        garbage.append(char((i * 131 + 7) & 0xFF));
    // The last file has its keys present but unparsable: text for numbers, an exponent for x and
    // an empty w; each must fall back as if the key were missing.
    const QString files[] = {box.path() + "/absent.ini", box.write("empty.ini", ""),
                             box.write("garbage.ini", garbage),
                             box.write("nonnumeric.ini", "[main]\r\nmode=abc\r\nx=1e3\r\nw=\r\n"
                                                         "cc=yes\r\ntvw=wide\r\n")};
    const Settings d;
    for (const QString& f : files) {
        const Settings s = loaded(f);
        EXPECT_EQ(s.datapath, d.datapath) << f.toStdString();
        EXPECT_EQ(s.mode, 2);
        EXPECT_EQ(s.fill.brigadeSeparator, d.fill.brigadeSeparator);
        EXPECT_EQ(s.fill.banner, d.fill.banner);
        EXPECT_FALSE(s.fill.noHyphenation);
        EXPECT_EQ(s.window, centredWindow(kScreen)) << f.toStdString();
        EXPECT_EQ(s.list, QSize(283, 237));
    }
}

TEST(Settings, WindowBoundsAreClampedAndKeptOnScreen) {
    test::Sandbox box;
    // The cases show at least 300 pixels kept on screen. x=5000 with w=1000 becomes 1920−300=1620,
    // x=−2000 becomes 300−1000=−700 and y=2000 becomes 1080−300=780. A negative y becomes 0, a
    // size larger than the screen shrinks to 1920×1080, and x=−100 with w=900 is visible enough to
    // stay.
    struct Case {
        const char* ini;
        QRect expected;
    } cases[] = {
        {"x=5000\r\ny=10\r\nw=1000\r\nh=700", QRect(1620, 10, 1000, 700)},
        {"x=-2000\r\ny=-5\r\nw=1000\r\nh=700", QRect(-700, 0, 1000, 700)},
        {"x=100\r\ny=2000\r\nw=5000\r\nh=5000", QRect(100, 780, 1920, 1080)},
        {"x=-100\r\ny=0\r\nw=900\r\nh=650", QRect(-100, 0, 900, 650)},
    };
    for (const Case& c : cases) {
        const QString f = box.write("s.ini", QByteArray("[main]\r\n") + c.ini + "\r\n");
        EXPECT_EQ(loaded(f).window, c.expected) << c.ini;
    }
}

TEST(Settings, ListSizeAndModeAreBounded) {
    test::Sandbox box;
    // Against the 1080-high screen, a width of 10 rises to 160 and a height of 5000 falls to 540.
    EXPECT_EQ(loaded(box.write("a.ini", "[main]\r\ntvw=10\r\ntvh=5000\r\nmode=3\r\n")).list,
              QSize(160, 540));
    EXPECT_EQ(loaded(box.write("b.ini", "[main]\r\nmode=3\r\n")).mode, 3);
    // The menu has four modes; anything else keeps the design-time one.
    EXPECT_EQ(loaded(box.write("c.ini", "[main]\r\nmode=7\r\n")).mode, 2);
    EXPECT_EQ(loaded(box.write("d.ini", "[main]\r\nmode=-1\r\n")).mode, 2);
}

TEST(Settings, CheckBoxesAreIndependent) {
    test::Sandbox box;
    // cc maps to noHyphenation alone; the other fill flags keep their defaults.
    const Settings s = loaded(box.write("s.ini", "[main]\r\ncc=1\r\n"));
    EXPECT_TRUE(s.fill.noHyphenation);
    EXPECT_FALSE(s.fill.noDeclension);
    EXPECT_TRUE(s.fill.fitPrintable) << "on unless the file turns it off";
    EXPECT_FALSE(loaded(box.write("f.ini", "[main]\r\nfitprintable=0\r\n")).fill.fitPrintable);
}

TEST(Settings, SaveWritesEveryKeyInCp1251AndKeepsUnknownOnes) {
    test::Sandbox box;
    const QString f = box.write("s.ini", "[main]\r\nfuture=keep\r\n");
    Settings s;
    s.datapath = QStringLiteral("/srv/Общая папка/");
    s.blank = QStringLiteral("Мой бланк");
    s.fill.banner = QStringLiteral("Осторожно!");
    s.fill.timeSeparator = QStringLiteral(".");
    s.fill.noDeclension = true;
    s.fill.shrinkUnfitted = true;
    s.fill.fitPrintable = false;
    s.window = QRect(10, 20, 1000, 700);
    // The two false arguments are datafallback and maximized, as named at the later call; with
    // both off, the folder and the window bounds are written.
    ASSERT_TRUE(saveini(f, s, false, false));

    const QByteArray bytes = test::readAll(f);
    EXPECT_TRUE(bytes.contains(cp1251::encode(u"datapath=/srv/Общая папка/\r\n")));
    EXPECT_TRUE(bytes.contains("future=keep\r\n"));
    EXPECT_TRUE(bytes.contains("fitprintable=0\r\n"));
    EXPECT_FALSE(bytes.contains("\xD0")); // no UTF-8 lead bytes of Cyrillic

    const Settings back = loaded(f);
    EXPECT_EQ(back.datapath, s.datapath);
    EXPECT_EQ(back.blank, s.blank);
    EXPECT_EQ(back.fill.banner, s.fill.banner);
    EXPECT_EQ(back.fill.timeSeparator, s.fill.timeSeparator);
    EXPECT_TRUE(back.fill.noDeclension);
    EXPECT_TRUE(back.fill.shrinkUnfitted);
    EXPECT_FALSE(back.fill.fitPrintable);
    // dashEmpty was never set, so the round trip must return its default of off.
    EXPECT_FALSE(back.fill.dashEmpty);
    EXPECT_EQ(back.window, s.window);
}

TEST(Settings, FallbackFolderAndMaximisedBoundsAreNotWritten) {
    test::Sandbox box;
    const QString f = box.write("s.ini", "[main]\r\ndatapath=//server/share/\r\nx=11\r\ny=12\r\n"
                                         "w=900\r\nh=650\r\n");
    Settings s = loaded(f);
    s.datapath = QStringLiteral("/home/u/Documents/ZVQData/");
    s.window = QRect(0, 0, 1920, 1080);
    // With datafallback set the changed folder is not saved, and with maximized set the
    // full-screen rect is not saved; the reload still finds the file's earlier values.
    ASSERT_TRUE(saveini(f, s, /*datafallback=*/true, /*maximized=*/true));
    const Settings back = loaded(f);
    EXPECT_EQ(back.datapath, QStringLiteral("//server/share/"));
    EXPECT_EQ(back.window, QRect(11, 12, 900, 650));
}

TEST(Settings, NoneCheckedModeIsNotWritten) {
    test::Sandbox box;
    const QString f = box.path() + "/s.ini";
    Settings s;
    s.mode = -1;
    ASSERT_TRUE(saveini(f, s, false, false));
    // A mode of -1 means no mode is checked; saveini then omits the key rather than writing -1.
    EXPECT_FALSE(ProfileFile(f).contains(u"main", u"mode"));
}

// The administrator's file: its values stand until the user sets a key, its locked keys
// always; the user's file gets only what the user decided.
TEST(Settings, AdministratorDefaultsAndLockedKeys) {
    test::Sandbox box;
    // The locked section marks journaldb as locked with 1 and leaves blank unlocked with 0; the
    // file is CP1251, like the user's.
    const QString admin = box.write("admin.ini", cp1251::encode(QStringLiteral(
        "[main]\r\ndatapath=/srv/zvq/ZVQData/\r\njournaldb=host=db dbname=zvq\r\ncc=1\r\n"
        "blank=Акт\r\n[locked]\r\njournaldb=1\r\nblank=0\r\n")));
    const QString fresh = box.path() + "/fresh.ini";
    const Settings first = loaded(fresh, admin);
    EXPECT_EQ(first.datapath, QStringLiteral("/srv/zvq/ZVQData/"));
    EXPECT_EQ(first.journaldb, QStringLiteral("host=db dbname=zvq"));
    EXPECT_TRUE(first.fill.noHyphenation);
    EXPECT_EQ(first.blank, QStringLiteral("Акт"));
    EXPECT_TRUE(first.admin.isLocked(u"journaldb"));
    EXPECT_TRUE(first.admin.isLocked(u"JournalDB")) << "keys compare without case";
    EXPECT_FALSE(first.admin.isLocked(u"blank"));
    EXPECT_FALSE(first.admin.isLocked(u"datapath"));

    // Saved unchanged: none of the administrator's values is written as the user's.
    ASSERT_TRUE(saveini(fresh, first, false, false));
    ProfileFile saved(fresh);
    for (const char16_t* key : {u"datapath", u"journaldb", u"cc", u"blank"})
        EXPECT_FALSE(saved.contains(u"main", key)) << QStringView(key).toString().toStdString();
    // e1 is still written, so the save did run and skipped only the administrator's values.
    EXPECT_TRUE(saved.contains(u"main", u"e1"));

    // The user changes everything; the locked key stays the administrator's.
    Settings changed = first;
    changed.datapath = QStringLiteral("/home/u/ZVQData/");
    changed.journaldb = QStringLiteral("host=elsewhere");
    changed.fill.noHyphenation = false;
    ASSERT_TRUE(saveini(fresh, changed, false, false));
    saved = ProfileFile(fresh);
    EXPECT_EQ(saved.readString(u"main", u"datapath"), QStringLiteral("/home/u/ZVQData/"));
    // cc now differs from the administrator's 1, so the user's 0 is written explicitly.
    EXPECT_EQ(saved.readString(u"main", u"cc"), QStringLiteral("0"));
    // journaldb is locked, so the user's change to it is dropped on save.
    EXPECT_FALSE(saved.contains(u"main", u"journaldb"));

    // A hand-edited user file cannot change a locked key either.
    box.write("user.ini", "[main]\r\njournaldb=host=mine\r\ndatapath=/mine/\r\n");
    const Settings again = loaded(box.path() + "/user.ini", admin);
    EXPECT_EQ(again.journaldb, QStringLiteral("host=db dbname=zvq"));
    // datapath is not locked, so the user's file overrides the administrator's default.
    EXPECT_EQ(again.datapath, QStringLiteral("/mine/"));
    // And without the administrator's file everything is the user's.
    EXPECT_EQ(loaded(box.path() + "/user.ini").journaldb, QStringLiteral("host=mine"));
}

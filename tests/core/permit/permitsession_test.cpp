/*
 * Exercises PermitSession, which holds the permit being edited and its document state: path and
 * name, window title, the modified and pristine flags and the journal record id. Open, save,
 * newPermit and takeFromJournal are driven through a Screen that fills itself from the replaced
 * signal. Failed opens and saves must leave all of this as it was.
 */
#include "core/permit/permitfile.h"
#include "core/permit/permitsession.h"

#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zvq {
namespace {

const QDate kToday(2024, 3, 5);

// A session with a receiver that plays the input pages: it takes every replacement and
// reports a change for it, as the fields do when they are filled.
struct Screen {
    PermitSession session;
    Permit shown{kToday};
    Screen() {
        // Calling markChanged inside the replaced handler models fields that report edits while
        // being filled; since the tests then expect modified() to be false, the session must clear
        // the flag after emitting replaced, not before.
        QObject::connect(&session, &PermitSession::replaced, [this](const Permit& p) {
            shown = p;
            session.markChanged();
        });
    }
};

// A fresh permit for kToday with only its number set, enough to tell two documents apart.
Permit numbered(const QString& number) {
    Permit p(kToday);
    p.setText(Field::Number, number);
    return p;
}

TEST(PermitSession, NamesAndTitles) {
    EXPECT_EQ(permitDocName(QStringLiteral("/x/Наряд 15.zvqo")), QStringLiteral("Наряд 15"));
    EXPECT_EQ(permitDocName(QStringLiteral("/x/abc.zvqp")), QStringLiteral("abc"));
    EXPECT_EQ(permitDocName(QStringLiteral("/x/noext")), QStringLiteral("noext"));

    test::Sandbox box;
    Screen s;
    EXPECT_EQ(s.session.title(), QStringLiteral(" Новый наряд -  Зольвеко QZ"));
    ASSERT_TRUE(s.session.save(box.path() + "/abc.zvqp", numbered("1")));
    // Once saved, the title shows the file's base name followed by its full path in brackets.
    EXPECT_EQ(s.session.title(), QStringLiteral(" abc  [") + box.path() + QStringLiteral("/abc.zvqp] -  Зольвеко QZ"));
    s.session.takeFromJournal(numbered("2"));
    EXPECT_EQ(s.session.title(), QStringLiteral(" Наряд из журнала -  Зольвеко QZ"));
    s.session.newPermit(kToday);
    EXPECT_EQ(s.session.title(), QStringLiteral(" Новый наряд -  Зольвеко QZ"));
}

TEST(PermitSession, ReplacingClearsTheChangesTheFieldsReportWhileFilled) {
    test::Sandbox box;
    const QString path = box.path() + "/a.zvqp";
    ASSERT_TRUE(savepermit(path, numbered("15")));

    Screen s;
    QSignalSpy titles(&s.session, &PermitSession::documentChanged);
    ASSERT_EQ(s.session.open(path, kToday), PermitFileError::None);
    EXPECT_EQ(s.shown.text(Field::Number), QStringLiteral("15"));
    EXPECT_FALSE(s.session.modified());
    // An opened file is not pristine, while newPermit below makes the session pristine again and
    // forgets the path.
    EXPECT_FALSE(s.session.pristine());
    EXPECT_EQ(s.session.docpath(), path);
    EXPECT_GE(titles.count(), 1);

    s.session.markChanged();
    EXPECT_TRUE(s.session.modified());
    s.session.newPermit(kToday);
    EXPECT_EQ(s.shown, Permit(kToday));
    EXPECT_FALSE(s.session.modified());
    EXPECT_TRUE(s.session.pristine());
    EXPECT_TRUE(s.session.docpath().isEmpty());

    // A journal permit has no path and starts unmodified, but keeps the record id it came from
    // until another document is opened.
    s.session.takeFromJournal(numbered("9"), QStringLiteral("1503241407053KDBAXEF"));
    EXPECT_FALSE(s.session.modified());
    EXPECT_FALSE(s.session.pristine()) << "a journal permit prints its values";
    // The record it came from is itself, not a permit that repeats its number.
    EXPECT_EQ(s.session.journalRecordId(), QStringLiteral("1503241407053KDBAXEF"));
    ASSERT_EQ(s.session.open(path, kToday), PermitFileError::None);
    EXPECT_EQ(s.session.journalRecordId(), QString());
}

TEST(PermitSession, AFileThatIsNoReadablePermitLeavesThePermitAndTheDocumentAsTheyWere) {
    test::Sandbox box;
    const QString good = box.path() + "/good.zvqp";
    ASSERT_TRUE(savepermit(good, numbered("15")));
    QDir(box.path()).mkdir(QStringLiteral("folder.zvqp"));
    const QString garbage = box.write("garbage.zvqp", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10));

    Screen s;
    ASSERT_EQ(s.session.open(good, kToday), PermitFileError::None);
    // Marked as changed so the failures below can show that unsaved edits survive them.
    s.session.markChanged();
    const struct {
        QString path;
        PermitFileError outcome;
    } cases[] = {
        {box.path() + "/removed.zvqp", PermitFileError::Unreadable},
        {box.path() + "/folder.zvqp", PermitFileError::Unreadable},
        {garbage, PermitFileError::NotAPermit},
    };
    for (const auto& c : cases) {
        // A fresh spy per case: a failed open must emit no replaced signal at all.
        QSignalSpy replaced(&s.session, &PermitSession::replaced);
        EXPECT_EQ(s.session.open(c.path, kToday), c.outcome) << c.path.toStdString();
        EXPECT_EQ(replaced.count(), 0);
        EXPECT_EQ(s.shown.text(Field::Number), QStringLiteral("15"));
        EXPECT_EQ(s.session.docpath(), good);
        EXPECT_TRUE(s.session.modified()) << "the changes on screen are still unsaved";
    }
}

TEST(PermitSession, AFailedSaveKeepsTheDocumentAndItsChanges) {
    test::Sandbox box;
    Screen s;
    const QString first = box.path() + "/first.zvqp";
    ASSERT_TRUE(s.session.save(first, numbered("1")));
    s.session.markChanged();

    const QString unwritable = box.path() + "/no such folder/second.zvqp";
    // Saving into a folder that does not exist fails; the session keeps the first path, name and
    // modified flag, and the first file keeps its contents.
    EXPECT_FALSE(s.session.save(unwritable, numbered("2")));
    EXPECT_EQ(s.session.docpath(), first);
    EXPECT_EQ(s.session.docname(), QStringLiteral("first"));
    EXPECT_TRUE(s.session.modified());
    EXPECT_EQ(readPermitFile(first, kToday).permit.text(Field::Number), QStringLiteral("1"));
}

} // namespace
} // namespace zvq

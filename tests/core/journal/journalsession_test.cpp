// The journal session without any window, beside "another workstation": a second journal
// object on the same folder that changes the file between the session's operations.
#include "core/journal/journalsession.h"

#include "core/base/filelock.h"
#include "core/journal/journalpermit.h"

#include "support/instantclock.h"
#include "support/journalrecords.h"
#include "support/sandbox.h"

#include <QDir>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace zvq;
using test::journalRecord;

namespace zvq {
// gtest finds this through argument-dependent lookup in the outcome's namespace, so failed checks
// print the outcome's name instead of its raw value.
void PrintTo(JournalOutcome outcome, std::ostream* os) {
    *os << toString(outcome).toStdString();
}
} // namespace zvq

namespace {

// Each test gets its own sandbox, with the session pointed at its data folder, which starts
// without a journal file.
class JournalSessionTest : public ::testing::Test {
protected:
    JournalSessionTest() {
        // The folder must exist before the session and the other journal object use it.
        QDir().mkpath(dir);
        session.setDatapath(dir);
        // Signals are logged in the order they arrive, so tests can check that the view is rebuilt
        // before an addition is reported.
        QObject::connect(&session, &JournalSession::viewChanged, [this] { events << "view"; });
        QObject::connect(&session, &JournalSession::recordAdded,
                         [this](const QString& id) { events << "added " + id; });
    }

    void elsewhere(const std::function<void(JournalTable&)>& change) {
        // A fatal failure here ends only this helper; the calling test carries on.
        ASSERT_EQ(test::changeElsewhere(dir, change), JournalResult::Done);
    }
    // Records "1", "2"... started on the 1st, 2nd... of March 2024, identified "ID1"...
    void put(int count) {
        // Records are appended to whatever the file already holds, so a later put(1) adds a second
        // record numbered "1".
        elsewhere([&](JournalTable& t) {
            for (int n = 1; n <= count; ++n)
                t.append(journalRecord()
                             .number(QString::number(n))
                             .start(QStringLiteral("%1.03.24").arg(n, 2, 10, QChar(u'0')))
                             .id(QStringLiteral("ID%1").arg(n)));
        });
    }
    QStringList numbersOnDisk() const { return test::numbersInJournal(dir); }
    QStringList shownNumbers() const {
        QStringList out;
        // view() yields table indices in the order the rows are shown.
        for (qsizetype i : session.view())
            out << session.table().field(i, jf::number);
        return out;
    }
    QString selectedNumber() const {
        // A row that is out of range, or no selection at all, gives a negative index, which is
        // reported as "none".
        const qsizetype i = session.recordAt(session.selectedRow());
        return i < 0 ? QStringLiteral("none") : session.table().field(i, jf::number);
    }
    // dir ends in a slash, so the file name is appended directly.
    QByteArray file() const { return test::readAll(dir + QStringLiteral("Journal.dat")); }

    // The sandbox must be declared before dir, because dir is initialised from the sandbox's path.
    test::Sandbox sandbox;
    QString dir = sandbox.path() + QStringLiteral("/data/");
    JournalSession session;
    QStringList events;
};

Permit permitNumbered(const QString& number, QDate start) {
    Permit p(start);
    p.setText(Field::Number, number);
    return p;
}

} // namespace

TEST_F(JournalSessionTest, OpenAndReloadKeepTheSelectedRecordAndTheTopRow) {
    EXPECT_FALSE(session.isOpen());
    // Before open, a reload with no file reports Missing and emits no signals.
    EXPECT_EQ(session.reload(), JournalOutcome::Missing) << "no file, nothing to read";
    EXPECT_TRUE(events.isEmpty());

    put(6);
    EXPECT_EQ(session.open(), JournalOutcome::Done);
    EXPECT_TRUE(session.isOpen());
    EXPECT_EQ(shownNumbers(), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(session.selectedRow(), 0);
    // This is the expected status text, with the first row selected and six records present.
    EXPECT_EQ(session.status(), QStringLiteral("1  6  6   "));
    // A second open changes nothing.
    EXPECT_EQ(session.open(), JournalOutcome::Unchanged) << "opened once";

    session.setSelectedRow(4);
    session.setTopRow(3);
    events.clear();
    // When the file is unchanged, the reload reports Unchanged and emits no view signal.
    EXPECT_EQ(session.reload(), JournalOutcome::Unchanged);
    EXPECT_TRUE(events.isEmpty()) << "an unchanged file leaves the view alone";

    // Removing the first two records leaves 3, 4, 5 and 6, so record "5", which was at row 4, is
    // now at row 2.
    elsewhere([](JournalTable& t) {
        t.remove(0);
        t.remove(0);
    });
    EXPECT_EQ(session.reload(), JournalOutcome::Done);
    EXPECT_EQ(events, QStringList{"view"});
    EXPECT_EQ(selectedNumber(), QStringLiteral("5")) << "the record, not the row";
    EXPECT_EQ(session.selectedRow(), 2);
    // The top row 3 is still within the four rows, so it stays.
    EXPECT_EQ(session.topRow(), 3) << "the top row stays, within the rows";

    // The selected record itself is gone: its row, at most the last.
    elsewhere([](JournalTable& t) {
        // The higher index is removed first so the second index still points at record "5", the
        // selected one. That leaves 3 and 4.
        t.remove(3);
        t.remove(2);
    });
    EXPECT_EQ(session.reload(), JournalOutcome::Done);
    EXPECT_EQ(shownNumbers(), (QStringList{"3", "4"}));
    // With its record gone, the selection keeps row 2, clamped to the last row, which is row 1.
    // The top row is clamped the same way.
    EXPECT_EQ(session.selectedRow(), 1);
    EXPECT_EQ(session.topRow(), 1);

    QFile::remove(dir + QStringLiteral("Journal.dat"));
    // The view keeps what it last read.
    EXPECT_EQ(session.reload(), JournalOutcome::Missing);
    EXPECT_EQ(shownNumbers(), (QStringList{"3", "4"}));
}

TEST_F(JournalSessionTest, FilterCountsFromTheNextRebuild) {
    put(4);
    session.open();
    session.setSelectedRow(3);
    // Period and search are only stored at this point; nothing is rebuilt.
    session.setPeriod(JournalPeriod{QDate(2024, 3, 2), QDate(2024, 3, 3)});
    session.setSearch(QStringLiteral("3"));
    EXPECT_EQ(shownNumbers().size(), 4) << "not before the view is rebuilt";
    session.applyFilter();
    EXPECT_EQ(shownNumbers(), QStringList{"3"});
    // The selected record "4" is filtered out, so the selection falls to the first row.
    EXPECT_EQ(session.selectedRow(), 0);

    // An operation rebuilds the view with the filter as it stands.
    session.setSearch(QString());
    // Changing a field elsewhere makes the file differ, so the reload rebuilds the view. The
    // search was cleared without applyFilter, yet the rebuild uses it as it now stands, leaving
    // only the period.
    elsewhere([](JournalTable& t) { t.setField(0, jf::what, u"x"); });
    session.reload();
    EXPECT_EQ(shownNumbers(), (QStringList{"2", "3"}));
    EXPECT_EQ(selectedNumber(), QStringLiteral("3"));
    session.setPeriod(std::nullopt);
    session.applyFilter();
    EXPECT_EQ(shownNumbers().size(), 4);
}

TEST_F(JournalSessionTest, AddingSelectsTheNewRecordOrSaysTheFilterHidesIt) {
    put(2);
    session.open();
    events.clear();
    // The new record is appended after the two on disk, at index 2.
    ASSERT_EQ(session.add(permitNumbered(QStringLiteral("25"), QDate(2024, 3, 20))),
              JournalOutcome::Done);
    const QString id = session.table().field(2, jf::id);
    // viewChanged must come before recordAdded.
    EXPECT_EQ(events, (QStringList{"view", "added " + id})) << "the view first";
    EXPECT_EQ(selectedNumber(), QStringLiteral("25"));
    EXPECT_EQ(session.topRow(), 2);

    // Another workstation's addition made meanwhile is kept; the period hides the new one.
    put(1);
    session.setPeriod(JournalPeriod{QDate(2024, 3, 1), QDate(2024, 3, 2)});
    session.applyFilter();
    EXPECT_EQ(session.add(permitNumbered(QStringLiteral("26"), QDate(2024, 3, 20))),
              JournalOutcome::Hidden);
    EXPECT_EQ(numbersOnDisk(), (QStringList{"1", "2", "25", "1", "26"}));
    EXPECT_EQ(shownNumbers(), (QStringList{"1", "2", "1"}));
}

TEST_F(JournalSessionTest, EditingChangesTheRecordItNames) {
    put(3);
    session.open();
    session.setSelectedRow(1);
    // selectedEdit returns nothing when there is no selection. Here row 1 gives record "2".
    const RecordEdit shown = *session.selectedEdit(QDate(2025, 1, 1));
    EXPECT_EQ(shown.number, QStringLiteral("2"));

    // No change: nothing written.
    const QByteArray before = file();
    // When the values equal those shown, not a byte of the file changes.
    EXPECT_EQ(session.edit(QStringLiteral("ID2"), shown, shown), JournalOutcome::Unchanged);
    EXPECT_EQ(file(), before);

    // The record named, whichever row is selected meanwhile; it stays selected.
    RecordEdit edited = shown;
    edited.number = QStringLiteral("2a");
    // The edit is addressed by id, so moving the selection to row 0 does not redirect it, and the
    // edited record becomes the selection.
    session.setSelectedRow(0);
    EXPECT_EQ(session.edit(QStringLiteral("ID2"), edited, shown), JournalOutcome::Done);
    EXPECT_EQ(numbersOnDisk(), (QStringList{"1", "2a", "3"}));
    EXPECT_EQ(selectedNumber(), QStringLiteral("2a"));

    // Outside the period after the change.
    session.setPeriod(JournalPeriod{QDate(2024, 3, 1), QDate(2024, 3, 3)});
    session.applyFilter();
    // A start on 10 March lies outside the 1–3 March period.
    edited.start = QDate(2024, 3, 10);
    EXPECT_EQ(session.edit(QStringLiteral("ID2"), edited, shown), JournalOutcome::Hidden);
    EXPECT_EQ(shownNumbers(), (QStringList{"1", "3"}));

    // Deleted by another workstation: nothing written, the view follows the file.
    elsewhere([](JournalTable& t) { t.remove(2); });
    const QByteArray others = file();
    edited.number = QStringLiteral("3a");
    EXPECT_EQ(session.edit(QStringLiteral("ID3"), edited, shown), JournalOutcome::Gone);
    EXPECT_EQ(file(), others);
    // "2a" stays hidden by the period, so after the failed edit the view, reread from the file,
    // shows only "1".
    EXPECT_EQ(shownNumbers(), QStringList{"1"});
}

TEST_F(JournalSessionTest, DeletingLeavesTheSelectionAtItsRow) {
    put(4);
    session.open();
    session.setSelectedRow(1);
    // The selection stays at row 1, which now holds record "3".
    EXPECT_EQ(session.remove(QStringLiteral("ID2")), JournalOutcome::Done);
    EXPECT_EQ(numbersOnDisk(), (QStringList{"1", "3", "4"}));
    EXPECT_EQ(selectedNumber(), QStringLiteral("3"));

    // The record named, not the one selected; one deleted elsewhere is simply not there.
    EXPECT_EQ(session.remove(QStringLiteral("ID4")), JournalOutcome::Done);
    elsewhere([](JournalTable& t) { t.remove(0); });
    // ID1 was already removed elsewhere; removing it still reports Done, and the selection stays
    // on "3".
    EXPECT_EQ(session.remove(QStringLiteral("ID1")), JournalOutcome::Done);
    EXPECT_EQ(numbersOnDisk(), QStringList{"3"});
    EXPECT_EQ(selectedNumber(), QStringLiteral("3"));

    EXPECT_EQ(session.remove(QStringLiteral("ID3")), JournalOutcome::Done);
    // Removing the last record leaves a file of zero bytes and no selection.
    EXPECT_TRUE(file().isEmpty());
    EXPECT_EQ(session.selectedRow(), -1);
    EXPECT_EQ(session.status(), QStringLiteral("0  0  0   "));
    EXPECT_FALSE(session.selectedEdit());
}

// The limit of 8.64 s is kept without waiting for it: the clock is the test's.
TEST_F(JournalSessionTest, GivesUpOnAJournalHeldTooLong) {
    put(2);
    session.open();
    test::InstantClock clock;
    // The journal takes its time and its pauses from the test clock, so the timeout passes without
    // real waiting.
    session.journal().setClock(clock.clock());
    QSignalSpy busy(&session, &JournalSession::busyChanged);
    const QByteArray before = file();
    {
        // Holding the exclusive lock here acts as another workstation; it is released at the end
        // of this block.
        FileLock held;
        ASSERT_EQ(held.tryLock(dir + QStringLiteral("Journal.lock"), FileLock::Mode::Exclusive),
                  FileLock::State::Locked);
        EXPECT_EQ(session.add(permitNumbered(QStringLiteral("9"), QDate(2024, 3, 9))),
                  JournalOutcome::Failed);
        EXPECT_EQ(session.remove(QStringLiteral("ID1")), JournalOutcome::Failed);
    }
    // Each of the two failed operations waited out the full limit.
    EXPECT_GT(clock.now(), 2 * kLogTimeout);
    EXPECT_LT(clock.pauses().size(), 200u) << "not a request every millisecond";
    EXPECT_EQ(file(), before);
    EXPECT_EQ(shownNumbers(), (QStringList{"1", "2"}));
    // Each operation reports busy and then not busy, which makes two signals apiece.
    ASSERT_EQ(busy.count(), 4);
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    EXPECT_FALSE(busy.at(1).at(0).toBool());
    EXPECT_FALSE(session.busy());

    // Once the lock is released, the same removal succeeds.
    EXPECT_EQ(session.remove(QStringLiteral("ID1")), JournalOutcome::Done);
    EXPECT_EQ(numbersOnDisk(), QStringList{"2"});
}

// While it waits for the file, this thread goes on with its events: here a timer that
// lets another workstation's lock go, after which the addition succeeds.
TEST_F(JournalSessionTest, WaitsForABusyJournalOffThisThread) {
    put(1);
    session.open();
    // The lock is kept behind a pointer so the timer can release it with reset.
    auto held = std::make_unique<FileLock>();
    ASSERT_EQ(held->tryLock(dir + QStringLiteral("Journal.lock"), FileLock::Mode::Exclusive),
              FileLock::State::Locked);
    bool busyMeanwhile = false;
    // A zero-delay timer fires only when events are processed, so it runs during the add's wait.
    // At that moment the session is expected to report busy.
    QTimer::singleShot(0, [&] {
        busyMeanwhile = session.busy();
        held.reset();
    });
    EXPECT_EQ(session.add(permitNumbered(QStringLiteral("2"), QDate(2024, 3, 2))),
              JournalOutcome::Done);
    EXPECT_TRUE(busyMeanwhile);
    // An empty pointer shows the timer really ran and released the lock.
    EXPECT_FALSE(held);
    EXPECT_EQ(numbersOnDisk(), (QStringList{"1", "2"}));
}

TEST_F(JournalSessionTest, SelectedRecordAsPermit) {
    elsewhere([](JournalTable& t) {
        t.append(journalRecord().number(u"12").start(u"31.02.24").brigade({u"Иванов И.И."}));
    });
    // Before open, nothing has been read and there is no selection, so no permit is returned.
    EXPECT_FALSE(session.selectedPermit(Permit())) << "nothing read yet";
    session.open();
    Permit screen;
    screen.setText(measureField(1, 20), QStringLiteral("строка 20"));
    // The impossible start date becomes today, while the screen's measure row 20 is expected to
    // carry over unchanged.
    const Permit p = *session.selectedPermit(screen, QDate(2025, 6, 2));
    EXPECT_EQ(p.text(Field::Number), QStringLiteral("12"));
    EXPECT_EQ(p.text(brigadeField(1)), QStringLiteral("Иванов И.И."));
    EXPECT_EQ(p.dtp1, QDate(2025, 6, 2)) << "an unreadable date is today";
    EXPECT_EQ(p.text(measureField(1, 20)), QStringLiteral("строка 20"));
}

// The journal tab driven as a user drives it, beside "another workstation": a second
// journal object on the same folder that changes the file between the user's steps.
#include "core/base/filelock.h"
#include "core/base/offthread.h"
#include "core/journal/journalstore.h"
#include "gui/journal/journalgrid.h"
#include "gui/journal/journaltab.h"
#include "gui/journal/perioddialog.h"
#include "gui/journal/recorddialog.h"
#include "gui/kit/flash.h"
#include "gui/kit/msgbox.h"

#include "support/gui.h"
#include "support/instantclock.h"
#include "support/journalrecords.h"
#include "support/fulldisk.h"
#include "support/sandbox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace zvq;
using namespace std::chrono_literals;
using test::journalRecord;

namespace {

// A record of the tab's journals: a number, a start at 08 o'clock, a place.
struct Rec {
    // Number shown in the grid's first column; an empty number is allowed, and the record dialog
    // then shows a placeholder in its place.
    const char16_t* number;
    // Start date in the two-digit-year form the journal stores, such as "15.03.24"; text that is
    // not a date is also accepted and then falls outside any chosen period.
    const char16_t* start;
    // Empty by default, so most records here leave the brigade out.
    const char16_t* brigade = u"";
};

// Every record gets the start hour "08" and the same place, so searches that match on place or
// time behave the same for every record. The id comes from the caller so a record can still be
// told apart after rows move or numbers repeat.
test::JournalRecordBuilder record(const Rec& r, const QString& id) {
    return journalRecord()
        .number(r.number)
        .start(r.start, u"08")
        .brigade({r.brigade})
        .place(u"ПС-110 Северная")
        .id(id);
}

// Runs `answer` on the modal dialog of type T once it is shown, then closes it if the
// answer did not.
template <class T> void whenShown(std::function<void(T*)> answer) {
    // The answer runs while the dialog's modal loop is active, so a caller blocked in choosePeriod
    // or editSelected returns only after the dialog has closed.
    test::whenModal<T>([answer](T* d) {
        answer(d);
        // Rejecting an answer that left the dialog open keeps the blocked modal call from waiting
        // forever. That covers answers that only inspect the dialog and clicks that do not close
        // it.
        if (d->isVisible())
            d->reject();
    });
}

// Each test gets a tab on a fresh data folder and one MsgboxScript that records every message box
// and answers it. Tests compare messages by their index in shown(), so confirmations count too.
class JournalTabTest : public ::testing::Test {
protected:
    // The steps run in order: make the folder, point the tab at it, set a zero flash time so
    // flashes end as soon as events run, set a fixed size so widths and pixel checks are
    // repeatable, then show and process events so layout is done before any test runs.
    JournalTabTest() {
        // The tab reads from and writes to this folder, so it must exist first. Legacy files
        // written as "data/…" through the sandbox land in this same folder.
        QDir().mkpath(dir);
        tab.setDatapath(dir);
        tab.setFlashTime(0ms);
        tab.resize(1000, 600);
        tab.show();
        QApplication::processEvents();
    }

    // Another workstation's change of the shared file.
    void elsewhere(const std::function<void(JournalTable&)>& change) {
        // ASSERT inside a void helper returns only from the helper; the failure is still recorded,
        // but the calling test goes on.
        ASSERT_EQ(test::changeElsewhere(dir, change), JournalResult::Done);
    }
    // Records written here reach the tab's view only when the tab reads the file again: on the
    // first tabActivated, on reload, or on F5.
    void put(std::initializer_list<Rec> records) {
        elsewhere([&](JournalTable& t) {
            // Each id is "ID" plus the table's count before the append. In an empty journal the
            // first record gets ID0 and the next ID1; after two existing records a third gets ID2.
            for (const Rec& r : records)
                t.append(record(r, QStringLiteral("ID%1").arg(t.count())));
        });
    }
    // Reads the file itself, without going through the tab, so it shows what is on disk even when
    // the view is stale or filtered.
    QStringList numbersOnDisk() const { return test::numbersInJournal(dir); }
    // Column 0 of every model row. That is what the period and the search let through, not the
    // whole file.
    QStringList shownNumbers() const {
        QStringList out;
        const auto* m = tab.grid()->journalModel();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
    // Reads column 0 of the grid's current row, so it follows the selection as rows move after a
    // reload or a delete.
    QString selectedNumber() const {
        return tab.grid()->journalModel()->index(tab.grid()->currentRow(), 0).data().toString();
    }
    // dir ends with a slash, so file names can be appended directly; the lock file is built the
    // same way.
    QString journalFile() const { return dir + QStringLiteral("Journal.dat"); }
    // Looks the widget up by object name anywhere under the tab. A missing one records a failure
    // naming it, and the null result is still returned.
    template <class T> T* child(const char* name) {
        T* c = tab.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Every message box shown so far, oldest first.
    std::vector<ShownMessage> shown() const { return messages.shown(); }
    // Lets the timers that are due run, and the widgets they retire go.
    static void settle() {
        // Runs timers that are due, such as a zero search pause or a zero flash time.
        QApplication::processEvents();
        // Widgets retired with deleteLater stay until deferred deletes are delivered. Without this
        // step, flash() would still find a finished flash.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The flash is a child of the grid's viewport; this returns one of them, or null if there is
    // none.
    Flash* flash() const { return tab.grid()->viewport()->findChild<Flash*>(); }

    // Declaration order matters. The sandbox comes first because dir is built from its path. The
    // messages come before the tab so the script is in place before the tab shows any box. Members
    // are destroyed in reverse order, so the tab goes first.
    test::Sandbox sandbox;
    // The trailing slash is relied on by journalFile and by the lock path in the tests.
    QString dir = sandbox.path() + QStringLiteral("/data/");
    MsgboxScript messages;
    JournalTab tab;
};

// Grabs the viewport as it is painted now and samples column 1 of the row at its center x, 2
// pixels above the bottom edge. That point hits the row's background rather than its text, so the
// colour shows the selection, pending or alternate state.
QColor pixelOfRow(JournalGrid* g, int row) {
    const QImage image = g->viewport()->grab().toImage();
    const QRect cell = g->visualRect(g->model()->index(row, 1));
    return image.pixelColor(cell.center().x(), cell.bottom() - 2);
}

} // namespace

TEST_F(JournalTabTest, FirstVisitConvertsTheLegacyJournalOnceItCan) {
    // Two legacy records are written into the legacy file, and no journal exists yet, so the first
    // visit has to convert.
    sandbox.write(QStringLiteral("data/Journ.dat"),
                  test::legacyJournalBytes(journalRecord().number(u"1").id(u"L1")) +
                      test::legacyJournalBytes(journalRecord().number(u"2").id(u"L2")));

    // Another workstation holds the journal: the first visit gives up after the time-out
    // (on the test's clock) and tries again later.
    test::InstantClock clock;
    // The instant clock lets the lock wait pass its time-out without real waiting; afterwards the
    // clock reads past kLogTimeout.
    tab.session().journal().setClock(clock.clock());
    {
        // The lock is held only inside this block. It is released at the closing brace, after the
        // first visit has given up, so the second visit can take it.
        FileLock held;
        ASSERT_EQ(held.tryLock(dir + QStringLiteral("Journal.lock"), FileLock::Mode::Exclusive),
                  FileLock::State::Locked);
        tab.tabActivated();
    }
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, journalTimeoutText());
    EXPECT_EQ(shown()[0].caption, QStringLiteral(" Ошибка"));
    EXPECT_EQ(shown()[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(shownNumbers().isEmpty());
    // The status holds three counts: position, rows in the view, and total. The ptstat tooltip
    // names them in that order. With nothing read it is "0  0  0   ". Later "1  2  2   " means row
    // 1 of 2 shown out of 2 in all.
    EXPECT_EQ(tab.statusText(), QStringLiteral("0  0  0   "));
    EXPECT_GT(clock.now(), kLogTimeout);
    // A failed reading shows no flash.
    EXPECT_EQ(flash(), nullptr);

    // The lock is free now, so this visit converts the legacy file into the journal and shows both
    // records with row 0 selected.
    tab.tabActivated();
    EXPECT_NE(flash(), nullptr) << "the first reading flashes as a reload does";
    EXPECT_EQ(shownNumbers(), (QStringList{"1", "2"}));
    EXPECT_EQ(numbersOnDisk(), (QStringList{"1", "2"}));
    EXPECT_EQ(tab.grid()->currentRow(), 0);
    EXPECT_EQ(tab.statusText(), QStringLiteral("1  2  2   "));
    EXPECT_EQ(child<QWidget>("ptstat")->toolTip(), QStringLiteral("Позиция  Выборка  Всего"));

    // Later visits do not read again; the journal changes only by a reload or an operation.
    put({{u"3", u"01.01.24"}});
    // The first reading has happened, so this visit does not read the file: record 3 stays unseen
    // until F5 on the grid reloads.
    tab.tabActivated();
    EXPECT_EQ(shownNumbers().size(), 2);
    QTest::keyClick(tab.grid(), Qt::Key_F5);
    EXPECT_EQ(shownNumbers(), (QStringList{"1", "2", "3"}));
}

TEST_F(JournalTabTest, PeriodDialogFiltersByStartDate) {
    // Record 4's start is not a date. It shows while no period is set and is hidden by any period.
    put({{u"1", u"14.03.24"}, {u"2", u"15.03.24"}, {u"3", u"16.03.24"}, {u"4", u"нет даты"}});
    tab.tabActivated();
    auto* pper = child<QToolButton>("pper");
    // With no period set the button shows the "show all" label, and all four records are in the
    // view.
    EXPECT_EQ(pper->text(), QStringLiteral("Показывать все"));
    EXPECT_EQ(shownNumbers().size(), 4);

    whenShown<PeriodDialog>([](PeriodDialog* d) {
        auto* from = d->findChild<QCalendarWidget*>(QStringLiteral("mcal1"));
        auto* to = d->findChild<QCalendarWidget*>(QStringLiteral("mcal2"));
        // "to" is set earlier than the "from" set next, so the dialog moves "to" up to 15.03. The
        // period becomes the single day 15.03.2024, and only record 2 starts then.
        to->setSelectedDate(QDate(2024, 3, 10));
        from->setSelectedDate(QDate(2024, 3, 15)); // the "to" date follows
        EXPECT_EQ(to->selectedDate(), QDate(2024, 3, 15));
        // The period text uses four-digit years, while the records store two.
        EXPECT_EQ(d->periodText(), QStringLiteral("15.03.2024  -  15.03.2024"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("bper1")), Qt::LeftButton);
    });
    tab.choosePeriod();
    EXPECT_EQ(pper->text(), QStringLiteral("15.03.2024  -  15.03.2024"));
    EXPECT_EQ(shownNumbers(), QStringList{"2"});

    // Cancelled dates stay in the calendars but filter nothing.
    whenShown<PeriodDialog>([](PeriodDialog* d) {
        d->findChild<QCalendarWidget*>(QStringLiteral("mcal2"))
            ->setSelectedDate(QDate(2024, 3, 16));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("bcanc")), Qt::LeftButton);
    });
    tab.choosePeriod();
    EXPECT_EQ(pper->text(), QStringLiteral("15.03.2024  -  15.03.2024"));
    EXPECT_EQ(tab.periodDialog()->to(), QDate(2024, 3, 16));
    QTest::keyClick(tab.grid(), Qt::Key_F5);
    // Filters the current table again without reading the file.
    tab.session().applyFilter(); // as the search does
    EXPECT_EQ(shownNumbers(), QStringList{"2"});

    whenShown<PeriodDialog>([](PeriodDialog* d) {
        // The reset button clears the period and leaves the dialog open; the apply button then
        // closes it with no period, so all four records show again, the non-date one included.
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("bres")), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible()) << "Сброс keeps the dialog open";
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("bper1")), Qt::LeftButton);
    });
    tab.choosePeriod();
    EXPECT_EQ(pper->text(), QStringLiteral("Показывать все"));
    EXPECT_EQ(shownNumbers().size(), 4);
}

TEST_F(JournalTabTest, SearchRunsOnceTypingPauses) {
    put({{u"12", u"15.03.24", u"Иванов И.И."}, {u"13", u"15.03.24", u"Петров П.П."}});
    tab.tabActivated();
    // The third host callback reports whether the permit is still waiting for its render. While it
    // returns true, the tab holds the search back.
    bool permitChanging = false;
    // Only the third of the three host callbacks is set here; OpeningARecord sets the other two.
    tab.setHost({{}, {}, [&] { return permitChanging; }});

    // A pause that never ends while the keys come.
    tab.setSearchPause(1h);
    auto* efind = child<QLineEdit>("efind");
    EXPECT_EQ(efind->maxLength(), 64);
    // Row 1 is selected before typing. After the search the selection is on row 0 of the result,
    // so a search resets it.
    tab.grid()->setCurrentRow(1);
    // Lower-case typing finds the capitalised brigade name; the tooltip checked in the last test
    // says case is not considered.
    test::typeText(efind, QStringLiteral("иванов"));
    settle();
    // The pause has not elapsed, so the idle handler does not search yet.
    tab.idleSearch();
    EXPECT_EQ(shownNumbers().size(), 2) << "no search while typing";
    tab.setSearchPause(0ms);
    // With a zero pause the pending search is due, so the idle handler runs it now.
    tab.idleSearch();
    EXPECT_EQ(shownNumbers(), QStringList{"12"});
    EXPECT_EQ(tab.grid()->currentRow(), 0);

    // Times are not searched. The search box's own timer runs the search.
    efind->setText(QStringLiteral("08:00"));
    settle();
    EXPECT_TRUE(shownNumbers().isEmpty());
    EXPECT_EQ(tab.statusText(), QStringLiteral("0  0  2   "));

    // While the permit waits for its render the search waits too; the idle handler runs it.
    permitChanging = true;
    efind->clear();
    settle();
    EXPECT_TRUE(shownNumbers().isEmpty());
    permitChanging = false;
    tab.idleSearch();
    EXPECT_EQ(shownNumbers().size(), 2);
    tab.idleSearch(); // nothing pending: nothing happens
    EXPECT_EQ(shownNumbers().size(), 2);
}

TEST_F(JournalTabTest, ReloadKeepsTheSelectedRecord) {
    put({{u"1", u"01.03.24"}, {u"2", u"02.03.24"}, {u"3", u"03.03.24"}, {u"4", u"04.03.24"}});
    tab.tabActivated();
    // Row 2 holds record "3", and the status reads "3  4  4   ".
    tab.grid()->setCurrentRow(2);
    EXPECT_EQ(tab.statusText(), QStringLiteral("3  4  4   "));

    // Record "1" is removed elsewhere. After the reload the selection stays on record "3", which
    // has moved up to row 1.
    elsewhere([](JournalTable& t) { t.remove(0); });
    // A long flash time keeps the flash alive so it can be seen right after the reload.
    tab.setFlashTime(1h);
    tab.reload();
    EXPECT_NE(flash(), nullptr);
    EXPECT_EQ(shownNumbers(), (QStringList{"2", "3", "4"}));
    EXPECT_EQ(selectedNumber(), QStringLiteral("3"));
    tab.setFlashTime(0ms);
    // A second reload flashes even with no change. The new flash replaces the long one, so at most
    // one is alive, and the zero time lets settle remove it.
    tab.reload(); // nothing changed; the flash all the same, one at a time
    EXPECT_LE(tab.grid()->viewport()->findChildren<Flash*>().size(), 1);
    settle();
    EXPECT_EQ(flash(), nullptr);

    // The selected record itself is gone: the same row number, at most the last row.
    tab.grid()->setCurrentRow(2);
    elsewhere([](JournalTable& t) { t.remove(2); });
    tab.reload();
    EXPECT_EQ(selectedNumber(), QStringLiteral("3"));
    EXPECT_EQ(tab.statusText(), QStringLiteral("2  2  2   "));

    // No journal file: the view stays.
    QFile::remove(journalFile());
    tab.reload();
    EXPECT_EQ(shownNumbers(), (QStringList{"2", "3"}));
    EXPECT_TRUE(shown().empty());
}

TEST_F(JournalTabTest, AddingAPermit) {
    put({{u"1", u"01.03.24"}});
    tab.tabActivated();
    // Counts showRequested, which is emitted only when a permit has been added.
    QSignalSpy show(&tab, &JournalTab::showRequested);
    Permit p(QDate(2024, 3, 20));
    // The surrounding spaces are trimmed: the number is stored as "25".
    p.setText(Field::Number, QStringLiteral("  25 "));
    p.setText(Field::Place, QStringLiteral("ТП-4"));

    // Answering No to the confirmation writes nothing and emits nothing. That first confirmation
    // is why the second one is shown()[1].
    messages.answer(MsgAnswer::No);
    tab.addPermit(p);
    EXPECT_EQ(numbersOnDisk(), QStringList{"1"});
    EXPECT_EQ(show.count(), 0);

    messages.answer(MsgAnswer::Yes);
    tab.addPermit(p);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].text,
              QStringLiteral("Этот наряд будет добавлен в журнал.   \r\nПродолжить?"));
    EXPECT_EQ(shown()[1].caption, QStringLiteral(" Подтверждение"));
    EXPECT_EQ(shown()[1].icon, MsgIcon::Question);
    EXPECT_EQ(shown()[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(numbersOnDisk(), (QStringList{"1", "25"}));
    EXPECT_EQ(show.count(), 1);
    EXPECT_EQ(selectedNumber(), QStringLiteral("25"));

    // Another workstation's addition made meanwhile is kept, and the filter hides the new one.
    put({{u"2", u"02.03.24"}});
    whenShown<PeriodDialog>([](PeriodDialog* d) {
        d->findChild<QCalendarWidget*>(QStringLiteral("mcal1"))->setSelectedDate(QDate(2024, 3, 1));
        d->findChild<QCalendarWidget*>(QStringLiteral("mcal2"))->setSelectedDate(QDate(2024, 3, 2));
        d->accept();
    });
    tab.choosePeriod();
    messages.answer(MsgAnswer::Yes);
    tab.addPermit(p);
    // The new record is appended to the file as it is now. That keeps the other workstation's "2"
    // and allows a second record with number 25.
    EXPECT_EQ(numbersOnDisk(), (QStringList{"1", "25", "2", "25"}));
    // The permit's date, 20.03, is outside the period, so only 1 and 2 are shown. shown()[2] is
    // the confirmation and shown()[3] is the notice that the record is hidden.
    EXPECT_EQ(shownNumbers(), (QStringList{"1", "2"}));
    EXPECT_EQ(show.count(), 2);
    ASSERT_EQ(shown().size(), 4u);
    EXPECT_EQ(shown()[3].text,
              QStringLiteral("Наряд добавлен в журнал, но не отображается в текущей выборке.   "
                             "\r\nЧтобы увидеть его, измените условия выборки.   "));
    EXPECT_EQ(shown()[3].caption, QStringLiteral(" Внимание!"));
    EXPECT_EQ(shown()[3].icon, MsgIcon::Information);
}

TEST_F(JournalTabTest, AddingBeforeTheFirstVisitMakesTheJournalWithoutConverting) {
    // A legacy file exists before any visit.
    sandbox.write(QStringLiteral("data/Journ.dat"), QByteArray(83, '\0'));
    Permit p(QDate(2024, 3, 20));
    p.setText(Field::Number, QStringLiteral("5"));
    messages.answer(MsgAnswer::Yes);
    // Adding before the first visit makes the journal with only the new record. The visit
    // afterwards does not convert the legacy file, so nothing of it appears.
    tab.addPermit(p);
    tab.tabActivated();
    EXPECT_EQ(numbersOnDisk(), QStringList{"5"});
    EXPECT_EQ(shownNumbers(), QStringList{"5"});
}

TEST_F(JournalTabTest, EditingNumberAndDates) {
    // The first record has an empty number, so the dialog shows the placeholder text in the number
    // field.
    put({{u"", u"15.03.24"}, {u"2", u"16.03.24"}});
    tab.tabActivated();
    settle();
    tab.grid()->setCurrentRow(0);
    // The file's modification time is taken now to prove later that applying an unchanged dialog
    // does not write.
    const QDateTime stamped = QFileInfo(journalFile()).lastModified();

    // Applying without a change writes nothing.
    whenShown<RecordDialog>([&](RecordDialog* d) {
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("enum"))->text(),
                  QStringLiteral("Без номера"));
        EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("m1"))->currentText(),
                  QStringLiteral("00"));
        // While the dialog is open the grid is pending, and row 0 is painted in the pending
        // colour. After the dialog closes it returns to the selection colour, (201, 226, 255).
        EXPECT_TRUE(tab.grid()->pending());
        EXPECT_EQ(pixelOfRow(tab.grid(), 0), QColor(234, 139, 132));
        // Return in the number field applies. Nothing changed, so the file keeps its time stamp
        // and its empty number.
        QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("enum")), Qt::Key_Return);
    });
    tab.editSelected();
    EXPECT_FALSE(tab.grid()->pending());
    EXPECT_EQ(pixelOfRow(tab.grid(), 0), QColor(201, 226, 255));
    EXPECT_EQ(QFileInfo(journalFile()).lastModified(), stamped);
    EXPECT_EQ(numbersOnDisk(), (QStringList{"", "2"}));

    // A new number and start date; the other fields, also those another workstation changed
    // while the dialog was open, stay.
    whenShown<RecordDialog>([&](RecordDialog* d) {
        // The brigade is changed elsewhere while the dialog is open. The applied edit writes only
        // the number and the start date into the current file, so "Сидоров" and the id ID0 remain.
        elsewhere([](JournalTable& t) { t.setField(0, jf::brigade, u"Сидоров"); });
        auto* number = d->findChild<QLineEdit*>(QStringLiteral("enum"));
        number->selectAll();
        // Selecting all first makes the typed text replace the placeholder.
        QTest::keyClicks(number, QStringLiteral("7/24"));
        // The date 17.03.2024 is stored in the two-digit-year form, "17.03.24".
        d->findChild<QDateEdit*>(QStringLiteral("dtp1"))->setDate(QDate(2024, 3, 17));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("bacc")), Qt::LeftButton);
    });
    tab.editSelected();
    {
        // A separate Journal reads the file directly, so the fields are checked as stored.
        Journal j(dir);
        ASSERT_EQ(j.readFile(), JournalResult::Done);
        EXPECT_EQ(j.table().field(0, jf::number), QStringLiteral("7/24"));
        EXPECT_EQ(j.table().field(0, jf::startDate), QStringLiteral("17.03.24"));
        EXPECT_EQ(j.table().field(0, jf::brigade), QStringLiteral("Сидоров"));
        EXPECT_EQ(j.table().field(0, jf::id), QStringLiteral("ID0"));
    }
    EXPECT_EQ(selectedNumber(), QStringLiteral("7/24"));
    EXPECT_TRUE(shown().empty());

    // Cancel changes nothing.
    whenShown<RecordDialog>([](RecordDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("enum"))->setText(QStringLiteral("99"));
        QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("enum")), Qt::Key_Escape);
    });
    tab.editSelected();
    EXPECT_EQ(numbersOnDisk(), (QStringList{"7/24", "2"}));
}

TEST_F(JournalTabTest, EditingARecordOthersDeletedOrTheFilterHides) {
    put({{u"1", u"15.03.24"}, {u"2", u"16.03.24"}});
    tab.tabActivated();
    tab.grid()->setCurrentRow(1);
    whenShown<RecordDialog>([&](RecordDialog* d) {
        // The record being edited, "2", is removed elsewhere while the dialog is open. The edit is
        // refused with a warning, nothing is written, and the view then shows only "1".
        elsewhere([](JournalTable& t) { t.remove(1); });
        d->findChild<QLineEdit*>(QStringLiteral("enum"))->setText(QStringLiteral("20"));
        d->accept();
    });
    tab.editSelected();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text,
              QStringLiteral("Изменение невозможно, запись была удалена другим пользователем!   "));
    EXPECT_EQ(shown()[0].caption, QStringLiteral(" Наряд"));
    EXPECT_EQ(shown()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(numbersOnDisk(), QStringList{"1"});
    EXPECT_EQ(shownNumbers(), QStringList{"1"});

    // The search matches across the end of the number and the start of the place.
    tab.setSearchPause(0ms);
    child<QLineEdit>("efind")->setText(QStringLiteral("1пс"));
    settle();
    ASSERT_EQ(shownNumbers(), QStringList{"1"});
    whenShown<RecordDialog>([](RecordDialog* d) {
        // The new number no longer matches the search. It is still written, and a notice follows
        // that the record is not in the current selection.
        d->findChild<QLineEdit*>(QStringLiteral("enum"))->setText(QStringLiteral("ЧЖ"));
        d->accept();
    });
    tab.editSelected();
    EXPECT_EQ(numbersOnDisk(), QStringList{"ЧЖ"});
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_TRUE(shown()[1].text.startsWith(
        QStringLiteral("После внесенных изменений, запись не отображается в текущей выборке.")));
    EXPECT_EQ(shown()[1].caption, QStringLiteral(" Внимание!"));
}

TEST_F(JournalTabTest, DeletingKeepsTheSelectionAtItsRow) {
    put({{u"1", u"01.03.24"}, {u"2", u"02.03.24"}, {u"3", u"03.03.24"}});
    tab.tabActivated();
    tab.grid()->setCurrentRow(1);

    // The script gives No when no answer was set, which matches the box's default button checked
    // below.
    tab.deleteSelected(); // unanswered: No
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text,
              QStringLiteral("Вы собираетесь удалить из журнала запись:\r\n"
                             "наряд № 2 от 02.03.24, ПС-110 Северная\r\nПродолжить?"));
    EXPECT_EQ(shown()[0].caption, QStringLiteral(" Внимание!"));
    EXPECT_EQ(shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(shown()[0].defaultButton, MsgAnswer::No);
    EXPECT_EQ(numbersOnDisk().size(), 3);

    // Deleting record "2" keeps the selection at row 1, which now holds "3", and leaves nothing
    // pending.
    messages.answer(MsgAnswer::Yes);
    tab.deleteSelected();
    EXPECT_EQ(numbersOnDisk(), (QStringList{"1", "3"}));
    EXPECT_EQ(selectedNumber(), QStringLiteral("3"));
    EXPECT_FALSE(tab.grid()->pending());

    // Already deleted elsewhere: rewritten without change, no message.
    elsewhere([](JournalTable& t) { t.remove(1); });
    messages.answer(MsgAnswer::Yes);
    tab.deleteSelected();
    EXPECT_EQ(shown().size(), 3u);
    EXPECT_EQ(numbersOnDisk(), QStringList{"1"});
    EXPECT_EQ(selectedNumber(), QStringLiteral("1"));

    messages.answer(MsgAnswer::Yes);
    tab.deleteSelected();
    // Deleting the last record leaves an empty file, not a missing one.
    EXPECT_EQ(QFileInfo(journalFile()).size(), 0);
    EXPECT_TRUE(shownNumbers().isEmpty());
    EXPECT_TRUE(tab.statusText().startsWith(u'0'));
    // With no rows there is nothing to delete and no confirmation, so the count stays at 4.
    tab.deleteSelected(); // nothing to delete
    EXPECT_EQ(shown().size(), 4u);
}

// A delete on a full disk: the message names the disk, and the list and the file keep the
// record.
TEST_F(JournalTabTest, ADeleteOnAFullDiskSaysSoAndKeepsTheRecord) {
    test::FullDisk disk;
    // The test's own disk needs root to mount; without it the test is skipped.
    if (!disk.mounted())
        GTEST_SKIP() << "a disk of the test's own needs root";
    // dir is reassigned so put, numbersOnDisk and the lock path all use the full disk's folder.
    dir = disk.path();
    tab.setDatapath(dir);
    put({{u"1", u"01.03.24"}, {u"2", u"02.03.24"}, {u"3", u"03.03.24"}});
    tab.tabActivated();
    tab.grid()->setCurrentRow(1);
    // The disk is filled only after the records are written, so setup does not fail.
    disk.fill();

    messages.answer(MsgAnswer::Yes);
    tab.deleteSelected();
    ASSERT_EQ(shown().size(), 2u);
    // The message is a fixed text followed by the folder. The file and the view both keep all
    // three records.
    EXPECT_EQ(shown()[1].text, QStringLiteral("Недостаточно места на диске: ") + dir);
    EXPECT_EQ(shown()[1].icon, MsgIcon::Warning);
    EXPECT_EQ(numbersOnDisk(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(shownNumbers(), (QStringList{"1", "2", "3"}));
}

TEST_F(JournalTabTest, EditAndDeleteNeedTheSelectedRowInSight) {
    // Sixty records that look alike; the ids ID0 to ID59 still tell them apart.
    std::vector<Rec> many(60, Rec{u"x", u"01.03.24"});
    elsewhere([&](JournalTable& t) {
        for (const Rec& r : many)
            t.append(record(r, QStringLiteral("ID%1").arg(t.count())));
    });
    tab.tabActivated();
    tab.grid()->setCurrentRow(0);
    EXPECT_TRUE(tab.selectedRowInSight());
    // showLast selects row 59 and scrolls to the bottom, so that row is in sight.
    tab.showLast();
    EXPECT_EQ(tab.grid()->currentRow(), 59);
    EXPECT_EQ(tab.grid()->verticalScrollBar()->value(), tab.grid()->verticalScrollBar()->maximum());
    EXPECT_TRUE(tab.selectedRowInSight());
    // Scrolling back to the top puts row 59 out of sight. Delete then asks nothing, and edit opens
    // no dialog; no answer is installed, so a dialog would block. All 60 records remain.
    tab.grid()->setTopRow(0);
    EXPECT_FALSE(tab.selectedRowInSight());
    messages.answer(MsgAnswer::Yes);
    tab.deleteSelected();
    tab.editSelected(); // a dialog would never be answered here
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(numbersOnDisk().size(), 60);
}

TEST_F(JournalTabTest, OpeningARecord) {
    put({{u"12", u"15.03.24", u"Иванов И.И."}});
    // The first host callback returns !cancel. While cancel is true, the unsaved-changes question
    // counts as cancelled and nothing opens.
    bool cancel = true;
    Permit screen;
    // A field the journal does not hold. The opened permit carries it over from the screen's
    // permit given by the second callback.
    screen.setText(measureField(1, 20), QStringLiteral("строка 20"));
    tab.setHost({[&] { return !cancel; }, [&] { return screen; }, {}});
    QSignalSpy opened(&tab, &JournalTab::openPermit);

    // Before the first visit there is no row to open, and nothing is emitted.
    tab.openSelected(); // nothing shown yet
    tab.tabActivated();
    tab.openSelected();
    EXPECT_EQ(opened.count(), 0) << "cancelled by the unsaved-changes question";

    cancel = false;
    const QRect cell = tab.grid()->visualRect(tab.grid()->model()->index(0, 2));
    // The click selects the row and the double-click opens it. The signal carries the permit built
    // from the record and the record's id.
    QTest::mouseClick(tab.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(tab.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(opened.count(), 1);
    // The first signal argument is the Permit and the second is the id string.
    const Permit p = opened.at(0).at(0).value<Permit>();
    EXPECT_EQ(p.text(Field::Number), QStringLiteral("12"));
    EXPECT_EQ(p.text(brigadeField(1)), QStringLiteral("Иванов И.И."));
    EXPECT_EQ(p.dtp1, QDate(2024, 3, 15));
    EXPECT_EQ(p.text(measureField(1, 20)), QStringLiteral("строка 20"));
    EXPECT_EQ(opened.at(0).at(1).toString(), tab.session().table().field(0, jf::id)) << "the record it is";
}

TEST_F(JournalTabTest, GridAndHeaderPainting) {
    elsewhere([](JournalTable& t) {
        t.append(record({u"1", u"01.03.24"}, QStringLiteral("ID0"))
                     .admitter(u"Орлов")
                     .performer(u"Рябов"));
        t.append(record({u"2", u"02.03.24",
                         u"Иванов И.И., очень длинный список членов бригады, который не "
                         u"помещается в одну строку столбца"},
                        QStringLiteral("ID1")));
    });
    tab.tabActivated();
    settle();
    JournalGrid* g = tab.grid();
    // Column widths come from the grid width alone. For example, a grid 935 wide gives w[1] =
    // round(905 × 200 / 905) = 200.
    const JournalWidths w = journalWidths(g->width());
    EXPECT_EQ(g->widths(), w);
    EXPECT_EQ(w[1], qRound(double(g->width() - 30) * 200 / 905));
    // Column 0 is one pixel wider than its computed width.
    EXPECT_EQ(g->columnWidth(0), w[0] + 1);
    auto* header = child<QWidget>("header");
    EXPECT_GE(header->height(), 26);

    g->setCurrentRow(0);
    QApplication::processEvents();
    // The selected row has the selection colour. Unselected, row 0 is white and row 1 is light
    // grey.
    EXPECT_EQ(pixelOfRow(g, 0), QColor(201, 226, 255));
    g->setCurrentRow(1);
    QApplication::processEvents();
    EXPECT_EQ(pixelOfRow(g, 0), QColor(Qt::white));
    g->setCurrentRow(0);
    QApplication::processEvents();
    EXPECT_EQ(pixelOfRow(g, 1), QColor(245, 245, 245));
    // Rows are at least 26 high. The long brigade wraps, so row 1 is more than 20 taller than row
    // 0.
    EXPECT_GE(g->rowHeight(0), 26) << "at least 20, plus 6";
    EXPECT_GT(g->rowHeight(1), g->rowHeight(0) + 20) << "the long brigade wraps";

    // The grid line right of column 0 lies under the header's box edge.
    const QImage grid = g->viewport()->grab().toImage();
    // The viewport's grid line and the header's box edge are both at x = w[0], with a lighter
    // header pixel two to the right.
    EXPECT_EQ(grid.pixelColor(w[0], 5), QColor(187, 187, 187));
    const QImage top = header->grab().toImage();
    EXPECT_EQ(top.pixelColor(w[0], 5), QColor(153, 153, 153));
    EXPECT_EQ(top.pixelColor(w[0] + 2, 5), QColor(221, 221, 221));

    // Narrower: the columns follow, the header grows to fit the wrapped titles.
    const int before = header->height();
    // At 500 wide the widths are recomputed from the new grid width, and the header grows as its
    // titles wrap.
    tab.resize(500, 600);
    QApplication::processEvents();
    EXPECT_EQ(g->widths(), journalWidths(g->width()));
    EXPECT_GT(header->height(), before);
}

// The record the dialog shows is the one changed, even when a search rebuilds the view
// under the open dialog and another row becomes the selected one.
TEST_F(JournalTabTest, EditingChangesTheRecordTheDialogShowed) {
    put({{u"1", u"01.03.24"}, {u"2", u"02.03.24"}});
    tab.tabActivated();
    tab.grid()->setCurrentRow(1);
    whenShown<RecordDialog>([&](RecordDialog* d) {
        // Filtering again under the open dialog moves the selection to row 0, "1". The accepted
        // edit still changes record "2", and the selection then follows it as "2a".
        tab.session().applyFilter();
        ASSERT_EQ(selectedNumber(), QStringLiteral("1"));
        d->findChild<QLineEdit*>(QStringLiteral("enum"))->setText(QStringLiteral("2a"));
        d->accept();
    });
    tab.editSelected();
    EXPECT_EQ(numbersOnDisk(), (QStringList{"1", "2a"}));
    EXPECT_EQ(selectedNumber(), QStringLiteral("2a"));
}

// The journal stays locked past the time-out while an edit is written: the user is told,
// and the dialog comes back with what was typed, to be tried again or cancelled.
TEST_F(JournalTabTest, AFailedEditKeepsWhatWasTyped) {
    put({{u"1", u"01.03.24"}});
    tab.tabActivated();
    tab.grid()->setCurrentRow(0);
    test::InstantClock clock;
    tab.session().journal().setClock(clock.clock());
    // Held through a pointer so the second dialog's answer can release the lock by resetting it.
    auto held = std::make_unique<FileLock>();
    ASSERT_EQ(held->tryLock(dir + QStringLiteral("Journal.lock"), FileLock::Mode::Exclusive),
              FileLock::State::Locked);
    QString typedAgain;
    // The first accept waits past the time-out on the instant clock and shows the time-out
    // message. The dialog then opens again with what was typed. The second answer is registered
    // inside the first so it catches that reopened dialog, frees the lock and accepts, and the
    // write then succeeds.
    whenShown<RecordDialog>([&](RecordDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("enum"))->setText(QStringLiteral("17/24"));
        d->findChild<QDateEdit*>(QStringLiteral("dtp1"))->setDate(QDate(2024, 3, 9));
        d->accept();
        whenShown<RecordDialog>([&](RecordDialog* again) {
            typedAgain = again->findChild<QLineEdit*>(QStringLiteral("enum"))->text();
            EXPECT_EQ(again->findChild<QDateEdit*>(QStringLiteral("dtp1"))->date(), QDate(2024, 3, 9));
            held.reset();
            again->accept();
        });
    });
    tab.editSelected();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, journalTimeoutText());
    EXPECT_EQ(typedAgain, QStringLiteral("17/24"));
    EXPECT_EQ(numbersOnDisk(), QStringList{"17/24"});
    Journal j(dir);
    ASSERT_EQ(j.readFile(), JournalResult::Done);
    EXPECT_EQ(j.table().field(0, jf::startDate), QStringLiteral("09.03.24"));
    // After the retried write succeeds, the grid is no longer pending.
    EXPECT_FALSE(tab.grid()->pending());
}

// While the journal is read again the rows in sight keep what they showed, though the
// table behind them is being replaced.
TEST_F(JournalTabTest, RowsKeepTheirTextWhileTheJournalIsRead) {
    put({{u"1", u"01.03.24"}, {u"2", u"02.03.24"}});
    tab.tabActivated();
    elsewhere([](JournalTable& t) { t.remove(0); });
    QStringList seen;
    // The journal hands each blocking step to this runner. The runner records row 0's text before
    // each step, then runs the step with runOffThread.
    tab.session().journal().setBlockingRunner([&](const std::function<void()>& step) {
        seen << tab.grid()->model()->index(0, 0).data().toString();
        runOffThread(step);
    });
    tab.reload();
    // Two steps, the lock wait and the read, both still see "1", the old row, and the view changes
    // to "2" only after the read completes.
    EXPECT_EQ(seen, (QStringList{"1", "1"})) << "waiting for the lock, then reading";
    EXPECT_EQ(shownNumbers(), QStringList{"2"});
}

TEST_F(JournalTabTest, TheWorkbookButtonExportsTheViewAndKeepsTheEarlierWorkbook) {
    const QString opts = sandbox.path() + QStringLiteral("/opts/");
    QDir().mkpath(opts);
    QStringList opened;
    // The stub records each path and reports success, so no outside program is started.
    tab.setDocumentOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    auto* button = child<QToolButton>("sbxl");
    // The button stays disabled until an export folder is set.
    EXPECT_FALSE(button->isEnabled()) << "no folder to export into yet";
    tab.setExportFolder(opts);
    ASSERT_TRUE(button->isEnabled());

    tab.tabActivated();
    // With an empty view a click exports nothing, opens nothing and shows no message.
    button->click();
    EXPECT_TRUE(opened.isEmpty()) << "an empty view does nothing";

    put({{u"1", u"01.03.24"}, {u"2", u"02.03.24"}});
    tab.reload();
    // Two clicks make two workbooks with different names, and both are kept. Each click opens its
    // workbook and shows one message naming its path, so there are two messages in all.
    button->click();
    button->click();
    const QStringList workbooks = QDir(opts).entryList({QStringLiteral("Экспорт из Зольвеко*.xlsx")}, QDir::Files);
    ASSERT_EQ(workbooks.size(), 2) << "the earlier export is kept";
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened.front(), opened.back());
    for (const QString& path : opened)
        EXPECT_TRUE(workbooks.contains(QFileInfo(path).fileName())) << path.toStdString();
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown().back().text, QStringLiteral("Книга сохранена: ") + opened.back());
    EXPECT_EQ(shown().back().icon, MsgIcon::Information);
}

// F5 and Ctrl+F work wherever the focus is in the window while the journal page is shown,
// and not while another page is; the hints name them.
TEST_F(JournalTabTest, F5ReloadsAndCtrlFGoesToTheSearchWhileThePageIsShown) {
    QTabWidget window;
    // The tab widget takes ownership of both pages, so they are destroyed with window at the end
    // of the test.
    auto* other = new QLineEdit;
    window.addTab(other, QStringLiteral("Наряд"));
    // A second JournalTab on the same folder, so put reaches it too, with flashes ending at once
    // as in the fixture.
    auto* journal = new JournalTab;
    journal->setDatapath(dir);
    journal->setFlashTime(0ms);
    window.addTab(journal, QStringLiteral("Журнал"));
    window.resize(1000, 600);
    window.show();
    window.activateWindow();
    // The window must be active for shortcuts to reach it, so the test waits until it is.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    put({{u"1", u"01.03.24"}});
    window.setCurrentWidget(journal);
    journal->tabActivated();
    auto* efind = journal->findChild<QLineEdit*>(QStringLiteral("efind"));
    auto rows = [&] { return journal->grid()->model()->rowCount(); };
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(efind->toolTip(),
              QStringLiteral("Выборка по фрагменту текста (регистр не учитывается) (Ctrl+F)"));
    EXPECT_EQ(journal->findChild<QToolButton*>(QStringLiteral("sbupd"))->toolTip(),
              QStringLiteral("Обновить журнал из файла [F5]"));

    // The focus outside the page: on the tab bar.
    put({{u"2", u"02.03.24"}});
    // The focus is on the tab bar, outside the journal page, yet F5 still reloads and record 2
    // appears.
    window.tabBar()->setFocus();
    QTest::keyClick(window.tabBar(), Qt::Key_F5);
    EXPECT_EQ(rows(), 2);
    efind->setText(QStringLiteral("ПС"));
    journal->grid()->setFocus();
    // Ctrl+F from the grid focuses the search box and selects its text, so the next keys replace
    // it.
    QTest::keyClick(journal->grid(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(efind->hasFocus());
    EXPECT_EQ(efind->selectedText(), QStringLiteral("ПС")); // to be typed over
    efind->clear();
    settle();

    // Another page shown: the keys are not the journal's.
    put({{u"3", u"03.03.24"}});
    // With the other page current, F5 and Ctrl+F do not reach the journal. Record 3 stays unseen
    // and the focus stays put.
    window.setCurrentWidget(other);
    other->setFocus();
    QTest::keyClick(other, Qt::Key_F5);
    QTest::keyClick(other, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(other->hasFocus());
}

/*
 * Drives the whole main window inside a Sandbox folder. The tests cover opening permits from the
 * command line, by drop and from the open dialog, saving and the unsaved-changes question,
 * keyboard walking of the fields, the time boxes, the delayed render, the preview's view modes and
 * pixel ratio, the overflow and remarks buttons, Word and PDF export, and printing.
 * PermitWindowTest::start builds, starts and shows a MainWindow whose program path lies in the
 * sandbox. MsgboxScript and DialogScript record every message box and file dialog and return the
 * answers queued before the action. Permit files are written as CP1251 INI text with CRLF line
 * ends.
 */
#include "gui/kit/dialogs.h"
#include "app/mainwindow.h"
#include "gui/permit/permittab.h"
#include "gui/kit/msgbox.h"
#include "core/base/cp1251.h"
#include "core/base/profile.h"
#include "core/permit/permitfile.h"
#include "core/journal/journalrecord.h"
#include "core/safety/safetyrules.h"
#include "gui/permit/permitpages.h"
#include "gui/journal/journaltab.h"
#include "gui/refbooks/picker.h"
#include "gui/render/preview.h"
#include "core/render/pagedraw.h"
#include "core/render/resample.h"

#include "gui/output/printdialog.h"
#include "support/cupstest.h"
#include "support/gui.h"
#include "support/sandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <QSignalSpy>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zvq;

namespace {

class PermitWindowTest : public ::testing::Test {
protected:
    // The program path lies in the sandbox, which is why the settings file and the folders the
    // tests inspect are found under box.documents(). processEvents lets the shown window finish
    // its first layout before any geometry is checked.
    std::unique_ptr<MainWindow> start(const QStringList& arguments = {}) {
        StartOptions o;
        o.programPath = box.path() + "/bin/zolvek";
        o.arguments = arguments;
        auto w = std::make_unique<MainWindow>();
        w->start(o);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Encodes the text as CP1251, as the permit files on disk are, and returns the full path of
    // the written file.
    QString permitFile(const QString& name, const QString& text) {
        return box.write(name, cp1251::encode(text));
    }
    // A miss is recorded with the object's name, but the test is not stopped, and the null is
    // returned to the caller.
    template <typename T> T* child(MainWindow* w, const char* name) {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Typed text and keyboard focus go to a Picker's inner line edit, not to the Picker itself.
    QLineEdit* text(MainWindow* w, const char* picker) { return child<Picker>(w, picker)->textBox(); }

    // Kept as members so they outlive every window that a test starts as a local.
    test::Sandbox box;
    MsgboxScript messages;
    DialogScript dialogs;
};

// The field that holds the keyboard focus: a picker's text box counts as its picker.
QString focusedField() {
    QWidget* f = QApplication::focusWidget();
    for (QWidget* w = f; w; w = w->parentWidget())
        if (qobject_cast<Picker*>(w))
            return w->objectName();
    return f ? f->objectName() : QString();
}

} // namespace

TEST_F(PermitWindowTest, CommandLineOpensAQuotedPathWithBlanksAndIgnoresOthers) {
    const QString path = permitFile("Мои наряды/Наряд 15.zvqp",
                                    QStringLiteral("[main]\r\nversion=QZ\r\ncbmain03=Центральные сети\r\n"
                                                   "dtp1=03.04.2025\r\n"));
    // The path contains blanks, so it is passed both quoted and split into separate arguments;
    // both forms must give back the same file.
    EXPECT_EQ(commandLinePermit({u'"' + path + u'"'}), path);
    EXPECT_EQ(commandLinePermit(path.split(u' ')), path) << "a path split at its blanks";
    // chopped(4) drops "zvqp", leaving the dot, so the argument ends in ".ZVQP" and is not
    // accepted.
    EXPECT_EQ(commandLinePermit({path.chopped(4) + "ZVQP"}), QString());
    EXPECT_EQ(commandLinePermit({box.path() + "/missing.zvqp"}), QString());
    EXPECT_EQ(commandLinePermit({QStringLiteral("\"")}), QString()) << "a lone quote";
    const QString quoted = permitFile("Наряд \"Юг\".zvqp", QStringLiteral("[main]\r\nversion=QZ\r\n"));
    EXPECT_EQ(commandLinePermit({quoted}), quoted) << "quotes inside the name are letters";

    auto w = start({u'"' + path + u'"'});
    EXPECT_EQ(text(w.get(), "cbmain03")->text(), QStringLiteral("Центральные сети"));
    // dtp1 is read day first: 03.04.2025 becomes 3 April 2025.
    EXPECT_EQ(w->permitTab()->pages()->permit().dtp1, QDate(2025, 4, 3));
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Наряд 15  [") + path + QStringLiteral("] -  Зольвеко QZ"));
    EXPECT_FALSE(w->session().modified());
}

// Return moves to the next field; from cbmain02 it lands on cbmain05. The last field keeps focus
// on Return, and the first keeps it on Shift+Return.
TEST_F(PermitWindowTest, EnterAndPageKeysWalkTheFields) {
    auto w = start();
    QLineEdit* permission = text(w.get(), "cbmain10");
    permission->setFocus();
    QTest::keyClick(permission, Qt::Key_Return);
    EXPECT_EQ(focusedField(), QStringLiteral("cbbrig01"));

    QLineEdit* last = text(w.get(), "cbbrigs110");
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(focusedField(), QStringLiteral("cbbrigs110"));

    QLineEdit* first = text(w.get(), "cbmain03");
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(focusedField(), QStringLiteral("cbmain03"));

    auto* number = child<QLineEdit>(w.get(), "cbmain02");
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_EQ(focusedField(), QStringLiteral("cbmain05"));
    // PageUp and PageDown turn the input pages. On page 2, PageDown in a measure field leaves the
    // page where it is.
    QTest::keyClick(number, Qt::Key_PageUp);
    EXPECT_EQ(w->permitTab()->pages()->currentIndex(), 0);
    QTest::keyClick(number, Qt::Key_PageDown);
    EXPECT_EQ(w->permitTab()->pages()->currentIndex(), 1);
    w->permitTab()->pages()->setCurrentIndex(2);
    QLineEdit* measure = text(w.get(), "cbmer0101");
    measure->setFocus();
    QTest::keyClick(measure, Qt::Key_PageDown);
    EXPECT_EQ(w->permitTab()->pages()->currentIndex(), 2);
}

TEST_F(PermitWindowTest, TimeBoxesTakeDigitsOnly) {
    auto w = start();
    w->permitTab()->pages()->setCurrentIndex(1);
    auto* hour = child<QComboBox>(w.get(), "cbh1");
    hour->lineEdit()->setFocus();
    // Typed letters and the colon are refused one by one, leaving "7".
    QTest::keyClicks(hour->lineEdit(), QStringLiteral("7a:"));
    EXPECT_EQ(hour->currentText(), QStringLiteral("7"));
    hour->lineEdit()->selectAll();
    // Pasted text that is not all digits is refused as a whole, so the box still holds "7".
    hour->lineEdit()->insert(QStringLiteral("12:30")); // pasted or dropped text counts too
    EXPECT_EQ(hour->currentText(), QStringLiteral("7"));
    const QColor normal = hour->lineEdit()->palette().color(QPalette::Text);
    hour->setEditText(QStringLiteral("30"));
    // Out-of-range values stay in the box but are shown in red; a valid hour turns the text back
    // to the normal colour.
    EXPECT_EQ(hour->lineEdit()->palette().color(QPalette::Text), QColor(Qt::red)) << "no such hour";
    hour->setEditText(QStringLiteral("23"));
    EXPECT_EQ(hour->lineEdit()->palette().color(QPalette::Text), normal);
    // The hour list offers 18 entries and the minute list 10.
    EXPECT_EQ(hour->count(), 18);
    EXPECT_EQ(child<QComboBox>(w.get(), "cbm2")->count(), 10);
}

TEST_F(PermitWindowTest, TypingRendersOnceAfterThePause) {
    auto w = start();
    PermitTab* tab = w->permitTab();
    qint64 now = 0;
    // The tab reads time through this clock, so the test moves time by hand and never waits on a
    // real timer.
    tab->setClock([&now] { return now; });
    QSignalSpy renders(tab, &PermitTab::rendered);
    QLineEdit* place = text(w.get(), "cbmain04");
    place->setFocus();
    // "Подразделение" is 13 letters, 20 ms apart, so the last keystroke lands at 260. Each
    // afterPause inside the burst comes too soon after a keystroke to render.
    for (QChar c : QStringLiteral("Подразделение")) {
        now += 20;
        test::typeText(place, QString(c));
        tab->afterPause(); // however early the timer fires, typing goes on undisturbed
    }
    EXPECT_EQ(renders.count(), 0) << "no render while typing";
    EXPECT_TRUE(w->session().modified());
    EXPECT_FALSE(w->session().pristine());
    // At 260 + kDebounceMs − 1 the pause is one millisecond short; one more millisecond makes it
    // long enough, and exactly one render follows.
    now += PermitTab::kDebounceMs - 1;
    tab->afterPause();
    EXPECT_EQ(renders.count(), 0);
    now += 1;
    tab->afterPause();
    EXPECT_EQ(renders.count(), 1);
    // Without a new edit a further afterPause renders nothing.
    tab->afterPause();
    EXPECT_EQ(renders.count(), 1) << "one render for the whole burst";
}

TEST_F(PermitWindowTest, BannerIsASettingNotAPermitChange) {
    auto w = start();
    auto* banner = child<QLineEdit>(w.get(), "cbmain01");
    banner->setText(QStringLiteral("Осторожно!"));
    // The banner goes to the [main] banner key of the profile file at once, without marking the
    // permit modified.
    EXPECT_FALSE(w->session().modified());
    EXPECT_EQ(ProfileFile(box.documents() + "/ZVQOpts/zolvek.ini").readString(u"main", u"banner"),
              QStringLiteral("Осторожно!"));
    w->permitTab()->afterPause();
    const auto& drawn = w->permitTab()->renderer().workingCopy();
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const BlankRecord& e) {
        return e.textString().contains(QStringLiteral("Осторожно!"));
    })) << "the banner is drawn after the pause";
}

TEST_F(PermitWindowTest, MeasuresPageScrollsToItsEnd) {
    auto w = start();
    w->permitTab()->pages()->setCurrentIndex(2);
    // Scrolling past the end stops there, leaving the last panel, psh3, 192 px above the top of
    // the view.
    w->permitTab()->pages()->scrollMeasures(1000);
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("psh3"))->y(), -192);
}

TEST_F(PermitWindowTest, ViewModesLadderAndScrollReset) {
    auto w = start();
    PermitPreview* preview = w->permitTab()->preview();
    EXPECT_EQ(preview->mode(), kTwoSides);
    preview->chooseMode(kByWidth);
    // kByWidth is stored as mode 1 in the profile.
    EXPECT_EQ(ProfileFile(box.documents() + "/ZVQOpts/zolvek.ini").readInteger(u"main", u"mode", -1), 1);
    preview->setScrollPosition(300);
    EXPECT_GT(preview->scrollPosition(), 0);

    // Ctrl + wheel down walks По ширине -> Как есть -> Две стороны -> Целиком and stops.
    const QPoint at = preview->scrollBox()->viewport()->rect().center();
    // The Ctrl wheel event is aimed at the viewport's centre and sent straight to the viewport, as
    // a real one would arrive.
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(at), QPointF(preview->scrollBox()->viewport()->mapToGlobal(at)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview->scrollBox()->viewport(), &e);
    };
    // Each −120 step moves one mode along, with kWhole at the end, so the fourth step stays there.
    // Every change also resets the scroll position to 0.
    const int ladder[] = {kAsIs, kTwoSides, kWhole, kWhole};
    for (int expected : ladder) {
        wheel(-120);
        EXPECT_EQ(preview->mode(), expected);
        EXPECT_EQ(preview->scrollPosition(), 0);
    }
    wheel(120);
    EXPECT_EQ(preview->mode(), kTwoSides);
}

TEST_F(PermitWindowTest, InputPanelHidesAndComesBack) {
    auto w = start();
    auto* btpan = w->findChild<QWidget*>(QStringLiteral("btpan"));
    // Hiding collapses the input panel to 30 px and shows the restore strip; the restore button
    // brings back the full 375 px height and the pages.
    child<QToolButton>(w.get(), "sbswitch")->click();
    EXPECT_EQ(btpan->height(), 30);
    EXPECT_TRUE(child<QWidget>(w.get(), "prest")->isVisible());
    EXPECT_EQ(child<QPushButton>(w.get(), "sbrest")->text(), QStringLiteral("Показать панель"));
    child<QPushButton>(w.get(), "sbrest")->click();
    EXPECT_EQ(btpan->height(), 375);
    EXPECT_TRUE(w->permitTab()->pages()->isVisible());
}

TEST_F(PermitWindowTest, NewOpenSaveAndSaveAs) {
    const QString first = permitFile("a.zvqo", QStringLiteral("[main]\r\ncbmain06=Руководитель\r\nchbmain02=0\r\n"
                                                             "cbmain07=Допускающий\r\nfuture=keep\r\n"));
    auto w = start();
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Зольвеко QZ"));

    // Opening sets startdir to the folder of the opened file.
    dialogs.answer(first);
    child<QToolButton>(w.get(), "sbopen")->click();
    EXPECT_EQ(dialogs.shown().back().title, QStringLiteral(" Открыть наряд"));
    // With chbmain02=0 in the file, cbmain06 is left empty even though the file holds a value for
    // it.
    EXPECT_EQ(text(w.get(), "cbmain06")->text(), QString()) << "switched off in the earlier generation";
    EXPECT_EQ(text(w.get(), "cbmain07")->text(), QStringLiteral("Допускающий"));
    EXPECT_EQ(w->settings().startdir, box.path());

    // New, fill in, save: the save dialog opens; the opened permit is not overwritten.
    child<QToolButton>(w.get(), "sbnew")->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Новый наряд -  Зольвеко QZ"));
    EXPECT_TRUE(w->session().pristine());
    text(w.get(), "cbmain03")->setText(QStringLiteral("Сети"));
    EXPECT_TRUE(w->session().modified());
    const QString second = box.path() + "/b.zvqp";
    dialogs.answer(second);
    child<QToolButton>(w.get(), "sbsave")->click();
    EXPECT_EQ(dialogs.shown().back().title, QStringLiteral(" Сохранить наряд"));
    // The new permit was saved to b.zvqp. a.zvqo still holds its unknown key, which shows it was
    // not rewritten.
    EXPECT_TRUE(test::readAll(first).contains("future=keep"));
    EXPECT_EQ(readPermitFile(second).permit.text(Field::Organisation), QStringLiteral("Сети"));
    EXPECT_FALSE(w->session().modified());
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" b  [") + second + QStringLiteral("] -  Зольвеко QZ"));

    // Save again (Ctrl+S) goes straight to the file; save as cancelled changes nothing.
    text(w.get(), "cbmain04")->setText(QStringLiteral("Отдел"));
    const std::size_t before = dialogs.shown().size();
    // The Ctrl+S shortcut works only in the active window, hence the wait before the key press.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(text(w.get(), "cbmain04"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.shown().size(), before);
    EXPECT_EQ(readPermitFile(second).permit.text(Field::Department), QStringLiteral("Отдел"));
    // No answer is queued, so the dialog counts as cancelled, and the document path stays the one
    // saved before.
    child<QToolButton>(w.get(), "sbas")->click(); // no answer: cancelled
    EXPECT_EQ(w->session().docpath(), second);
}

// The first save dialogs open in the documents folder and offer the permit's number as the
// name (a slash in it does not make a folder); «Сохранить в PDF…» is on the toolbar too,
// with its keys named in the hint and working anywhere on the page.
TEST_F(PermitWindowTest, FirstSaveOffersTheNumberInTheDocumentsFolderAndPdfIsOnTheToolbar) {
    auto w = start();
    ASSERT_TRUE(w->settings().startdir.isEmpty());
    const QString documents = w->folders().base;
    // The slash in the number becomes a hyphen in the offered name: 158/2 gives «Наряд
    // 158-2.zvqp».
    child<QLineEdit>(w.get(), "cbmain02")->setText(QStringLiteral("158/2"));

    child<QToolButton>(w.get(), "sbas")->click(); // cancelled
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().title, QStringLiteral(" Сохранить наряд"));
    EXPECT_EQ(dialogs.shown().back().start, documents);
    EXPECT_EQ(dialogs.shown().back().name, QStringLiteral("Наряд 158-2.zvqp"));

    auto* pdf = child<QToolButton>(w.get(), "sbpdf");
    EXPECT_TRUE(pdf->toolTip().startsWith(QStringLiteral("Сохранить в PDF…"))) << pdf->toolTip().toStdString();
    EXPECT_TRUE(pdf->toolTip().contains(QStringLiteral("Shift+P"))) << pdf->toolTip().toStdString();
    const QString saved = box.path() + QStringLiteral("/out.pdf");
    dialogs.answer(saved);
    // The bare permit draws remarks from the check, so the PDF export first asks whether to go on;
    // this Yes answers that question.
    messages.answer(MsgAnswer::Yes); // past the check's remarks on this bare permit
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // The shortcut is pressed in a text field, showing that it works on any part of the page.
    QTest::keyClick(text(w.get(), "cbmain04"), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialogs.shown().back().title, QStringLiteral(" Сохранить в PDF"));
    EXPECT_EQ(dialogs.shown().back().start, documents);
    EXPECT_EQ(dialogs.shown().back().name, QStringLiteral("Наряд 158-2.pdf"));
    EXPECT_TRUE(QFileInfo(saved).isFile());

    // Once a permit has a file, its own name is offered, in the folder the user chose.
    const QString named = box.path() + QStringLiteral("/Мой наряд.zvqp");
    dialogs.answer(named);
    child<QToolButton>(w.get(), "sbas")->click();
    ASSERT_EQ(w->session().docpath(), named);
    // After the permit is saved as «Мой наряд.zvqp», the next dialog starts in that file's folder
    // and offers that name.
    child<QToolButton>(w.get(), "sbas")->click(); // cancelled
    EXPECT_EQ(dialogs.shown().back().start, box.path());
    EXPECT_EQ(dialogs.shown().back().name, QStringLiteral("Мой наряд.zvqp"));
}

TEST_F(PermitWindowTest, UnsavedChangesAskBeforeNewAndClose) {
    auto w = start();
    text(w.get(), "cbmain03")->setText(QStringLiteral("Сети"));
    // Cancel on the question leaves the permit and its text as they were.
    messages.answer(MsgAnswer::Cancel);
    child<QToolButton>(w.get(), "sbnew")->click();
    EXPECT_EQ(text(w.get(), "cbmain03")->text(), QStringLiteral("Сети"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("В текущем наряде были сделаны изменения.   \r\nХотите их сохранить?"));
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNoCancel);

    messages.answer(MsgAnswer::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());

    // Yes tries to save, but no file name is queued, so the save is cancelled; close() still
    // succeeds.
    messages.answer(MsgAnswer::Yes); // save: the dialog is cancelled, the window closes anyway
    EXPECT_TRUE(w->close());

    auto w2 = start();
    text(w2.get(), "cbmain03")->setText(QStringLiteral("Сети"));
    // No discards the changes, so the window closes and the session is no longer modified.
    messages.answer(MsgAnswer::No);
    EXPECT_TRUE(w2->close());
    EXPECT_FALSE(w2->session().modified());
}

TEST_F(PermitWindowTest, DroppedFilesOpenOnlyTheFirstPermit) {
    const QString a = permitFile("a.zvqp", QStringLiteral("[main]\r\nversion=QZ\r\ncbmain03=Первый\r\n"));
    const QString b = permitFile("b.zvqp", QStringLiteral("[main]\r\nversion=QZ\r\ncbmain03=Второй\r\n"));
    const QString other = box.write("c.txt", "x");
    auto w = start();
    auto drop = [&](const QStringList& files) {
        QList<QUrl> urls;
        for (const QString& f : files)
            urls << QUrl::fromLocalFile(f);
        w->dropFiles(urls);
    };
    // Only the first dropped file is tried. Here it is not a permit, so nothing opens, even though
    // a permit follows it.
    drop({other, a});
    EXPECT_EQ(text(w.get(), "cbmain03")->text(), QString());
    drop({b, a});
    EXPECT_EQ(text(w.get(), "cbmain03")->text(), QStringLiteral("Второй"));
}

TEST_F(PermitWindowTest, AddedToTheJournalAndOpenedBackAsThePermit) {
    const QString path = permitFile("a.zvqp", QStringLiteral("[main]\r\nversion=QZ\r\nnum=42\r\n"
                                                             "cbmain07=Волкова Е.А.\r\ndtp1=03.04.2025\r\n"));
    auto w = start({path});
    // Two Yes answers are queued: one for the remarks question of the check, one for the
    // confirmation to add to the journal.
    messages.answer(MsgAnswer::Yes); // the remarks of the check: go on
    messages.answer(MsgAnswer::Yes);
    child<QToolButton>(w.get(), "sbreg")->click();
    ASSERT_GE(messages.shown().size(), 2u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("Наряд не во всём отвечает правилам проверки")));
    EXPECT_EQ(messages.shown()[1].text,
              QStringLiteral("Этот наряд будет добавлен в журнал.   \r\nПродолжить?"));
    // Adding to the journal switches to the journal tab and writes Journal.dat in the data folder.
    EXPECT_EQ(child<QTabWidget>(w.get(), "bigpc")->currentWidget()->objectName(), QStringLiteral("tslog"));
    EXPECT_TRUE(QFileInfo::exists(w->folders().datapath + "Journal.dat"));

    child<QToolButton>(w.get(), "sbnew")->click();
    EXPECT_EQ(child<QLineEdit>(w.get(), "cbmain02")->text(), QString());
    // Opening the selected record returns to the permit tab with the record's fields. The title
    // marks it as taken from the journal, and it is not modified.
    w->journal()->openSelected();
    EXPECT_EQ(child<QLineEdit>(w.get(), "cbmain02")->text(), QStringLiteral("42"));
    EXPECT_EQ(text(w.get(), "cbmain07")->text(), QStringLiteral("Волкова Е.А."));
    EXPECT_EQ(w->permitTab()->pages()->permit().dtp1, QDate(2025, 4, 3));
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Наряд из журнала -  Зольвеко QZ"));
    EXPECT_EQ(child<QTabWidget>(w.get(), "bigpc")->currentWidget()->objectName(), QStringLiteral("tsnar"));
    EXPECT_FALSE(w->session().modified());
}

TEST_F(PermitWindowTest, APermitThatCannotBeReadKeepsThePermitOnScreenAndSaysSo) {
    const QString good = permitFile("good.zvqp", QStringLiteral("[main]\r\nversion=QZ\r\ncbmain03=Сети\r\n"));
    auto w = start({good});
    const QString title = w->windowTitle();
    // Three paths that cannot be read: a folder with the permit extension, a file removed after it
    // was chosen, and a file of bytes that are not permit text.
    QDir(box.path()).mkdir(QStringLiteral("folder.zvqp"));
    const QString removed = permitFile("removed.zvqp", QStringLiteral("[main]\r\ncbmain03=Другие\r\n"));
    const QString garbage = box.write("garbage.zvqp", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));

    for (const QString& path : {box.path() + "/folder.zvqp", removed, garbage}) {
        dialogs.answer(path);
        if (path == removed)
            QFile::remove(removed); // chosen, then gone before it was read
        child<QToolButton>(w.get(), "sbopen")->click();
        ASSERT_FALSE(messages.shown().empty());
        // Each failure gives the same error naming the path. The permit on screen, the title and
        // the document path all stay those of good.zvqp.
        EXPECT_EQ(messages.shown().back().text,
                  QStringLiteral("Не удалось открыть наряд:\r\n") + path);
        EXPECT_EQ(messages.shown().back().caption, QStringLiteral(" Ошибка"));
        EXPECT_EQ(text(w.get(), "cbmain03")->text(), QStringLiteral("Сети"));
        EXPECT_EQ(w->windowTitle(), title);
        EXPECT_EQ(w->session().docpath(), good);
    }
}

TEST_F(PermitWindowTest, APreviewResizedBehindAnotherTabIsLaidOutWhenShown) {
    auto w = start();
    auto* tabs = child<QTabWidget>(w.get(), "bigpc");
    // The window is resized while the journal tab is current, so the permit tab's preview is
    // hidden during the resize.
    tabs->setCurrentIndex(1);
    w->resize(w->width() + 200, w->height() + 100);
    QApplication::processEvents();
    tabs->setCurrentIndex(0);
    QApplication::processEvents();
    PermitPreview* preview = w->permitTab()->preview();
    EXPECT_EQ(w->permitTab()->width(), tabs->width());
    EXPECT_EQ(preview->width(), w->permitTab()->width());
    EXPECT_EQ(preview->scrollBox()->width(), preview->width());
}

TEST_F(PermitWindowTest, WordExportLeavesOneDocumentAndOpensIt) {
    auto w = start();
    QStringList opened;
    // The opener reports success the first time and failure the second, to cover both outcomes of
    // opening the exported document.
    bool application = true;
    w->permitTab()->setDocumentOpener([&](const QString& path) {
        opened << path;
        return application;
    });
    auto* word = child<QToolButton>(w.get(), "sbword");
    ASSERT_TRUE(word->isEnabled());
    word->click();
    application = false;
    word->click();
    const QString opts = w->folders().optspath;
    // Both exports stay in the options folder, each under its own name.
    const QStringList exports =
        QDir(opts).entryList({QStringLiteral("Экспорт из Зольвеко*.docx")}, QDir::Files);
    ASSERT_EQ(exports.size(), 2) << exports.join(u',').toStdString();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(exports.contains(QFileInfo(opened.back()).fileName()));
    // The first message, after a successful open, names the document. The second, after the failed
    // open, still contains its path.
    ASSERT_EQ(messages.shown().size(), 2u) << "each export says where it went";
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Документ сохранён: ") + opened.front());
    EXPECT_TRUE(messages.shown()[1].text.contains(opened.back()));
}

// Six long instructions need eight lines of the seven the standard blank has.
TEST_F(PermitWindowTest, WhatDoesNotFitIsMarkedOnItsFieldsAndListed) {
    // Six instruction fields cbou01..cbou06 are filled with the same long sentence.
    QString text = QStringLiteral("[main]\r\nversion=QZ\r\n");
    for (int k = 1; k <= 6; ++k)
        text += QStringLiteral("cbou0%1=Указание %1: перед началом работ проверить отсутствие напряжения "
                               "на всех токоведущих частях и установить переносные заземления\r\n")
                    .arg(k);
    auto w = start({permitFile("long.zvqp", text)});
    PermitTab* tab = w->permitTab();
    auto* status = child<QToolButton>(w.get(), "sbunfit");
    EXPECT_TRUE(status->isVisible());
    // The status tooltip reports the one lost line, under the instructions' caption.
    EXPECT_TRUE(status->toolTip().contains(QStringLiteral("Отдельные указания (1 строка)")));
    const QList<Field> marked = tab->pages()->markedFields();
    ASSERT_FALSE(marked.isEmpty());
    // Only the field whose text was cut is marked: the sixth instruction, not the first.
    EXPECT_EQ(marked.last(), instructionField(6));
    EXPECT_FALSE(marked.contains(instructionField(1)));
    QWidget* last = child<QWidget>(w.get(), "cbou06");
    EXPECT_TRUE(last->toolTip().startsWith(QStringLiteral("Не поместилось на бланке — Отдельные указания: 1 строка")));
    EXPECT_NE(w->findChild<QWidget*>(QStringLiteral("cbou06_mark")), nullptr);

    // The status takes the user to the first field that lost text.
    tab->pages()->setCurrentIndex(0);
    // The status button turns to the page of the first marked field and puts the cursor in it.
    status->click();
    EXPECT_EQ(tab->pages()->currentIndex(), 1);
    EXPECT_EQ(focusedField(), fieldDef(marked.first()).name);

    // Shortened, it fits: the marks, the hints and the status go.
    for (int k = 3; k <= 6; ++k)
        this->text(w.get(), fieldDef(instructionField(k)).name.toLatin1().constData())->clear();
    tab->renderPermit();
    EXPECT_TRUE(tab->pages()->markedFields().isEmpty());
    EXPECT_FALSE(status->isVisible());
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("cbou06_mark")), nullptr);
    EXPECT_TRUE(last->toolTip().isEmpty() || !last->toolTip().contains(QStringLiteral("Не поместилось")));
}

// A printed job or a saved PDF is announced in the status area for a few seconds, where the overflow
// status stands.
TEST_F(PermitWindowTest, APrintedJobOrASavedPdfIsAnnouncedForAWhile) {
    // Without a private print system on the machine, the test is skipped with the reason given.
    if (const QString why = test::PrivateCups::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    test::PrivateCups cups;
    ASSERT_TRUE(cups.running()) << cups.error().toStdString();
    ASSERT_TRUE(cups.addQueue(QStringLiteral("zvq-a"), true));
    auto w = start();
    PermitTab* tab = w->permitTab();
    auto* status = child<QLabel>(w.get(), "lprintstatus");
    auto* timer = child<QTimer>(w.get(), "printStatusTimer");
    ASSERT_TRUE(status && timer);
    EXPECT_FALSE(status->isVisible());
    // The handler runs once the PrintDialog is modal: it prints the front page and then closes the
    // dialog, so print() returns.
    test::whenModal<PrintDialog>([](PrintDialog* d) {
        d->findChild<QToolButton*>(QStringLiteral("b1"))->click();
        d->reject();
    });
    tab->print();
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("Отправлено на принтер zvq-a: лицевая сторона"));
    // The announcement takes the overflow status's place, with exactly the same geometry.
    EXPECT_EQ(status->geometry(), child<QToolButton>(w.get(), "sbunfit")->geometry());
    EXPECT_TRUE(timer->isActive());
    EXPECT_GE(timer->interval(), 3000);
    EXPECT_LE(timer->interval(), 10000);
    // Restarting the timer at 0 makes it fire at once; qWaitFor runs the event loop until the
    // label hides.
    timer->start(0); // the few seconds pass
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status->isVisible(); }));
    EXPECT_EQ(cups.waitForJobs(1).size(), 1u);

    // A PDF saved from the preview's menu is announced the same way.
    const QString pdf = box.path() + QStringLiteral("/наряд.pdf");
    dialogs.answer(pdf);
    tab->saveAsPdf();
    EXPECT_TRUE(QFileInfo(pdf).isFile());
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("Сохранено в PDF: ") + pdf);
}

// The status names what did not fit by the fields the user filled, each once with its
// largest loss, never by the blank's template names.
TEST_F(PermitWindowTest, WhatDoesNotFitIsNamedByTheFieldsCaptions) {
    const QString person =
        QStringLiteral("Старший мастер службы подстанций и распределительных сетей Степанов Г.Д. гр. V");
    // The same long person is filled into both cbmain06 and cbmain08, so both fields lose text.
    auto w = start({permitFile("long.zvqp", QStringLiteral("[main]\r\nversion=QZ\r\ncbmain06=%1\r\n"
                                                           "cbmain08=%1\r\n")
                                                .arg(person))});
    auto* status = child<QToolButton>(w.get(), "sbunfit");
    ASSERT_TRUE(status->isVisible());
    // The first line of the tooltip is a heading; each line after it names captions, then the loss
    // in parentheses.
    const QStringList lines = status->toolTip().split(u'\n').mid(1);
    ASSERT_FALSE(lines.isEmpty());
    // Both fields are named together on one line, by their captions.
    EXPECT_TRUE(lines.filter(QStringLiteral("Отв. руковод., Производитель (")).size() == 1)
        << status->toolTip().toStdString();
    QStringList titles;
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("ОтвРук"))) << line.toStdString();
        // The title is everything before the last " (", so each title may appear only once among
        // the lines.
        const QString title = line.left(line.lastIndexOf(QStringLiteral(" (")));
        EXPECT_FALSE(titles.contains(title)) << line.toStdString();
        titles << title;
    }
}

namespace {

// How many device pixels of column x, within `reach` rows of y, are not white: a line
// drawn at the device's resolution covers one or two, an enlarged one smears over more.
int inkedRows(const QImage& picture, int x, int y, int reach) {
    // The rows run from y − reach to y + reach, clamped to the picture; with reach 3 that is at
    // most 7 rows. A pixel counts as inked when its grey value is below 224.
    int inked = 0;
    for (int row = std::max(0, y - reach); row <= std::min(picture.height() - 1, y + reach); ++row)
        inked += qGray(picture.pixel(x, row)) < 224;
    return inked;
}

} // namespace

TEST_F(PermitWindowTest, PreviewFollowsTheScreensPixelRatio) {
    auto w = start();
    PermitTab* tab = w->permitTab();
    PermitPreview* preview = tab->preview();
    PreviewPaintBox* box = preview->paintBox();
    tab->afterPause();
    // At ratio 1 the preview must equal the front page resampled with the B-spline kernel to the
    // same size.
    ASSERT_EQ(preview->pictureRatio(), 1);
    const QImage plain = box->frontPreview;
    const QSize logical = plain.size();
    ASSERT_FALSE(plain.isNull());
    QImage expected(logical, QImage::Format_RGB888);
    resample(tab->renderer().frontPage(), expected, Kernel::BSpline);
    EXPECT_EQ(plain, expected) << "at ratio 1 the page surface scaled to the view";

    // The blank's one-pixel rules as the page surface shows them: long black runs one row
    // high, white above and below, each taken at its middle.
    std::vector<QPoint> rules;
    const QImage& page = tab->renderer().frontPage();
    auto black = [&](int x, int y) { return qGray(page.pixel(x, y)) < 32; };
    auto white = [&](int x, int y) { return qGray(page.pixel(x, y)) > 224; };
    // A rule is a run of 40 pixels that are black, with white directly above and below. Its point
    // is taken 20 pixels back from the end of the run, at its middle, and the search moves on to
    // the next row.
    for (int y = 1; y + 1 < page.height(); ++y) {
        int run = 0;
        for (int x = 0; x < page.width(); ++x) {
            run = black(x, y) && white(x, y - 1) && white(x, y + 1) ? run + 1 : 0;
            if (run == 40) {
                rules.emplace_back(x - 20, y);
                break;
            }
        }
    }
    ASSERT_GE(rules.size(), 10u);

    // screen2 is the screen whose pixel ratio is 2. Moving the window there must lay the preview
    // out again at that ratio.
    QScreen* plainScreen = w->screen();
    QScreen* hidpi = nullptr;
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QStringLiteral("screen2"))
            hidpi = s;
    ASSERT_NE(hidpi, nullptr);
    ASSERT_EQ(hidpi->devicePixelRatio(), 2);
    w->windowHandle()->setScreen(hidpi);
    QApplication::processEvents();
    ASSERT_EQ(preview->devicePixelRatioF(), 2);
    EXPECT_EQ(preview->pictureRatio(), 2) << "laid out again on the move";
    tab->afterPause();
    for (const QImage* picture : {&box->frontPreview, &box->backPreview}) {
        // At ratio 2 both pictures have twice the pixels and ratio 2, so their logical size is
        // unchanged.
        EXPECT_EQ(picture->size(), logical * 2);
        EXPECT_EQ(picture->devicePixelRatio(), 2);
        EXPECT_EQ(picture->deviceIndependentSize().toSize(), logical);
    }
    // sx and sy map page pixels to preview pixels. Adding 0.5 takes the centre of a page pixel, so
    // x = int(sx · (rule.x + 0.5)).
    const double sx = double(box->frontPreview.width()) / kPageWidth;
    const double sy = double(box->frontPreview.height()) / kPageHeight;
    for (const QPoint& rule : rules) {
        const int x = int(sx * (rule.x() + 0.5));
        const int y = int(sy * (rule.y() + 0.5));
        // A rule drawn at the screen's resolution must ink one or two rows within 3 rows of its
        // mapped point.
        const int inked = inkedRows(box->frontPreview, x, y, 3);
        EXPECT_GE(inked, 1) << "rule at " << rule.x() << "," << rule.y();
        EXPECT_LE(inked, 2) << "rule at " << rule.x() << "," << rule.y();
    }

    w->windowHandle()->setScreen(plainScreen);
    QApplication::processEvents();
    tab->afterPause();
    EXPECT_EQ(preview->pictureRatio(), 1);
    // Back on the plain screen the preview must equal the ratio-1 picture taken at the start.
    EXPECT_EQ(box->frontPreview, plain) << "back on the plain screen, the same picture as before";
}

// Edit after edit, a preview that follows only the rows that changed shows what a preview
// built whole shows: scaled from the pages in three view modes, after a resize, and drawn
// at the device's resolution on a screen with a pixel ratio of 2.
TEST_F(PermitWindowTest, PreviewOfWhatChangedIsThePreviewBuiltWhole) {
    auto w = start();
    PermitTab* tab = w->permitTab();
    PermitPreview* preview = tab->preview();
    PreviewPaintBox* box = preview->paintBox();
    tab->afterPause();
    auto field = [&](Field f) { return w->findChild<QWidget*>(fieldDef(f).name); };
    auto type = [&](Field f, const QString& text) {
        QWidget* widget = field(f);
        if (auto* picker = qobject_cast<Picker*>(widget))
            widget = picker->textBox();
        static_cast<QLineEdit*>(widget)->setText(text);
    };
    QScreen* hidpi = nullptr;
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QStringLiteral("screen2"))
            hidpi = s;
    ASSERT_NE(hidpi, nullptr);

    const struct {
        const char* what;
        std::function<void()> edit;
    } steps[] = {
        {"the number", [&] { type(Field::Number, QStringLiteral("1578")); }},
        {"the organisation", [&] { type(Field::Organisation, QStringLiteral("Центральные сети")); }},
        {"a person", [&] { type(Field::Producer, QStringLiteral("Лебедев Д.И. гр. V")); }},
        {"a brigade member", [&] { type(brigadeField(3), QStringLiteral("Орлов В.В. гр. III")); }},
        {"the place", [&] { type(Field::Place, QStringLiteral("ПС 110 кВ \"Новая\", В1Т 110")); }},
        {"an instruction", [&] { type(instructionField(2), QStringLiteral("Проверить отсутствие напряжения")); }},
        {"a measure", [&] { type(measureField(2, 3), QStringLiteral("Заземлить ввод")); }},
        {"the daily table", [&] { static_cast<QCheckBox*>(field(Field::Daily))->click(); }},
        {"the start date", [&] { static_cast<QDateEdit*>(field(Field::StartDate))->setDate(QDate(2026, 12, 20)); }},
        {"the start hour", [&] { static_cast<QComboBox*>(field(Field::StartHour))->setEditText(QStringLiteral("09")); }},
        {"the banner", [&] { type(Field::Banner, QStringLiteral("Осторожно")); }},
        {"by width", [&] {
             preview->chooseMode(kByWidth);
             type(Field::Number, QStringLiteral("15"));
         }},
        {"as is", [&] {
             preview->chooseMode(kAsIs);
             type(Field::Number, QStringLiteral("1"));
         }},
        {"two sides, resized", [&] {
             preview->chooseMode(kTwoSides);
             w->resize(w->width() - 90, w->height() - 40);
             QApplication::processEvents();
             tab->buildPreview();
             type(Field::Number, QStringLiteral("12"));
         }},
        {"on the HiDPI screen", [&] {
             w->windowHandle()->setScreen(hidpi);
             QApplication::processEvents();
             // A fatal assertion inside the lambda returns only from the lambda; the loop goes on
             // to render and compare.
             ASSERT_EQ(preview->pictureRatio(), 2);
             tab->buildPreview();
             type(Field::Organisation, QStringLiteral("Южные сети"));
         }},
        {"a family on the HiDPI screen", [&] { type(Field::Place, QStringLiteral("ПС 35 кВ \"Южная\"")); }},
    };
    // Each step edits one thing, then renders and builds the preview. The images are copied
    // because the next build overwrites them. The build after scaleview(false) gives the picture
    // that both copies must equal.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        tab->renderPermit();
        tab->buildPreview();
        const QImage front = box->frontPreview.copy();
        const QImage back = box->backPreview.copy();
        preview->scaleview(false);
        tab->buildPreview();
        EXPECT_EQ(front, box->frontPreview);
        EXPECT_EQ(back, box->backPreview);
    }
}

namespace {

// A permit for a 35 kV substation whose producer has group III, else as the rules ask.
QString lowProducerPermit() {
    // Apart from the producer's group, the permit runs from 01.03.2026 to 05.03.2026, five days.
    return QStringLiteral("[main]\r\nversion=QZ\r\nnum=15\r\ncbmain03=Центральные сети\r\n"
                          "cbmain05=Соколов А.В. гр. V\r\ncbmain06=Морозов Н.П. гр. V\r\n"
                          "cbmain07=Волков С.Г. гр. IV\r\ncbmain08=Лебедев О.С. гр. III\r\n"
                          "cbbrig01=Федоров М.Е. гр. III\r\ncbplace=ПС 35 кВ \"Лесная\"\r\n"
                          "dtp1=01.03.2026\r\ndtp2=05.03.2026\r\n");
}

} // namespace

TEST_F(PermitWindowTest, RemarksOfTheCheckAreCountedListedAndAskedAboutOnce) {
    auto w = start();
    PermitTab* tab = w->permitTab();
    auto* remarks = child<QToolButton>(w.get(), "sbremarks");
    EXPECT_TRUE(QFileInfo::exists(w->folders().datapath + "SafetyRules.ini")) << "written on first run";
    // A new permit produces no remarks, so the button stays hidden.
    EXPECT_FALSE(remarks->isVisible()) << "a new permit prints as an empty form";

    tab->openFile(permitFile("low.zvqp", lowProducerPermit()));
    ASSERT_TRUE(remarks->isVisible());
    // Only the producer's group is a remark here, so the count is 1.
    EXPECT_EQ(remarks->text(), QStringLiteral("Замечания: 1"));
    EXPECT_LT(remarks->geometry().right(), child<QToolButton>(w.get(), "sbunfit")->geometry().left())
        << "beside the overflow line";
    auto* list = child<QMenu>(w.get(), "mremarks");
    ASSERT_EQ(list->actions().size(), 1);
    const QString remark = QStringLiteral("Производитель Лебедев О.С. гр. III: для работ в электроустановках выше "
                                          "1000 В нужна группа не ниже IV");
    EXPECT_EQ(list->actions().first()->text(), remark);
    EXPECT_EQ(remarks->accessibleDescription(), QStringLiteral("Замечания проверки по правилам:\n") + remark);
    tab->pages()->setCurrentIndex(1);
    // The menu entry turns to the field's page and puts the cursor into cbmain08.
    list->actions().first()->trigger();
    EXPECT_EQ(tab->pages()->currentIndex(), 0);
    EXPECT_EQ(focusedField(), QStringLiteral("cbmain08"));

    // Before paper: asked once; going back puts the cursor into the field and does nothing.
    QStringList opened;
    tab->setDocumentOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    auto* word = child<QToolButton>(w.get(), "sbword");
    text(w.get(), "cbmain03")->setFocus();
    // No on the question exports nothing and moves focus to the field of the remark, even though
    // focus was in cbmain03.
    messages.answer(MsgAnswer::No);
    word->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, QStringLiteral(" Внимание!"));
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(messages.shown()[0].text.contains(remark));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(focusedField(), QStringLiteral("cbmain08"));
    // After Yes, the next export is not asked about. Messages 0 and 1 are the two questions; 2 and
    // 3 report the two saved documents.
    messages.answer(MsgAnswer::Yes);
    word->click();
    EXPECT_EQ(opened.size(), 1);
    word->click();
    EXPECT_EQ(opened.size(), 2);
    ASSERT_EQ(messages.shown().size(), 4u) << "the same remarks are not asked about again";
    EXPECT_TRUE(messages.shown()[2].text.startsWith(QStringLiteral("Документ сохранён: ")));
    EXPECT_TRUE(messages.shown()[3].text.startsWith(QStringLiteral("Документ сохранён: ")));

    // Corrected, the remark goes.
    QLineEdit* producer = text(w.get(), "cbmain08");
    producer->setText(QStringLiteral("Богданов К.Ю. гр. IV"));
    tab->renderPermit();
    EXPECT_FALSE(remarks->isVisible());

    // Added to the journal, the same number again is a remark; the record opened back is
    // the permit itself.
    messages.answer(MsgAnswer::Yes);
    child<QToolButton>(w.get(), "sbreg")->click();
    ASSERT_EQ(messages.shown().size(), 5u);
    EXPECT_TRUE(messages.shown()[4].text.startsWith(QStringLiteral("Этот наряд будет добавлен в журнал.")));
    tab->renderPermit();
    ASSERT_EQ(tab->remarks().size(), 1u);
    EXPECT_EQ(tab->remarks()[0].field, Field::Number);
    // Once the permit is in the journal, its number is a remark of its own on Field::Number,
    // citing the record's date.
    EXPECT_EQ(tab->remarks()[0].text, QStringLiteral("Наряд № 15 этой организации и подразделения уже есть в журнале "
                                                     "за 2026 год: запись от 01.03.2026"));
    // This No answers the question about the changes on screen, asked before the record opens.
    messages.answer(MsgAnswer::No); // the changes of the permit on screen are not kept
    w->journal()->openSelected();
    ASSERT_EQ(w->session().journalRecordId(), w->journal()->session().table().field(0, jf::id));
    // The opened record is that journal entry itself, so it is not counted as its own duplicate.
    EXPECT_TRUE(tab->remarks().empty());
    messages.answer(MsgAnswer::No);
    // Adding it again raises the duplicate remark. No stops there and sends the cursor to the
    // number field.
    child<QToolButton>(w.get(), "sbreg")->click();
    ASSERT_EQ(messages.shown().size(), 7u);
    EXPECT_TRUE(messages.shown()[6].text.contains(QStringLiteral("уже есть в журнале"))) << "a second record would repeat it";
    EXPECT_EQ(focusedField(), QStringLiteral("cbmain02"));
}

TEST_F(PermitWindowTest, TheRulesFileOfTheWorkingFolderDecidesAndADamagedOneIsSaid) {
    SafetyRules shorter;
    shorter.mostDays = 3;
    // The rules are written to the working folder's data path, so they take the place of the
    // defaults.
    const QString rules = box.write("Documents/ZVQData/SafetyRules.ini", shorter.toBytes());
    {
        auto w = start({permitFile("low.zvqp", lowProducerPermit())});
        ASSERT_EQ(w->folders().datapath + "SafetyRules.ini", rules);
        EXPECT_TRUE(messages.shown().empty());
        QStringList rulesBroken;
        for (const SafetyRemark& r : w->permitTab()->remarks())
            rulesBroken << ruleTitle(r.rule);
        // With at most 3 days the five-day permit is too long, so the low group and the length are
        // both remarks, and no warning is shown.
        EXPECT_EQ(rulesBroken, QStringList({ruleTitle(SafetyRule::LowGroup), ruleTitle(SafetyRule::TooLong)}));
    }
    // A word where a number of days is expected makes the file damaged.
    box.write("Documents/ZVQData/SafetyRules.ini", cp1251::encode(QStringLiteral("[Срок]\r\nКалендарных дней не больше=много\r\n")));
    auto w = start({permitFile("low.zvqp", lowProducerPermit())});
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(messages.shown()[0].text.contains(rules));
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("по правилам по умолчанию")));
    // The damaged file is named in one warning, and the defaults are used. These allow the five
    // days, so only the low group remains.
    EXPECT_EQ(w->permitTab()->remarks().size(), 1u) << "the defaults: 5 days are allowed";
}

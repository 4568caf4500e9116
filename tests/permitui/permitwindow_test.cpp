/*
 * Drives the main window Tnform through its widgets, keys, mouse wheel and dropped files, checking
 * what it loads, saves, renders and asks. Each test builds a window with start(), which points the
 * program path into the sandbox and runs FormCreate before showing it. Permit files are written
 * cp1251-encoded. Message boxes and file dialogs take their answers from the queues in messages
 * and dialogs, which also record what was shown. An answer must be queued before the click that
 * raises the box, and a box with no queued answer is cancelled.
 */
#include "widgets/dialogs.h"
#include "app/mainwindow.h"
#include "widgets/msgbox.h"
#include "base/cp1251.h"
#include "base/profile.h"
#include "permit/permitfile.h"
#include "permit/ui/permitpages.h"
#include "journal/ui/journaltab.h"
#include "refbooks/ui/picker.h"
#include "render/ui/preview.h"

#include "support/gui.h"
#include "support/sandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace zvq;

namespace {

class PermitWindowTest : public ::testing::Test {
protected:
    // Pending events are processed once after show(), so the window has settled before a test
    // inspects it.
    std::unique_ptr<Tnform> start(const QStringList& arguments = {}) {
        StartOptions o;
        o.programPath = box.path() + "/bin/zolvek";
        o.arguments = arguments;
        auto w = std::make_unique<Tnform>();
        w->FormCreate(o);
        w->show();
        QApplication::processEvents();
        return w;
    }
    QString permitFile(const QString& name, const QString& text) {
        return box.write(name, cp1251::encode(text));
    }
    // Fails the current test when no child has that name.
    template <typename T> T* child(Tnform* w, const char* name) {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // What a user types into a tmycombo lives in its textBox(), not in the tmycombo itself.
    QLineEdit* text(Tnform* w, const char* picker) {
        return child<tmycombo>(w, picker)->textBox();
    }

    test::Sandbox box;
    MsgboxScript messages;
    DialogScript dialogs;
};

// The field that holds the keyboard focus: a picker's text box counts as its picker.
QString focusedField() {
    // Gives the nearest tmycombo ancestor's name if there is one, otherwise the focused widget's
    // own name, or an empty string when nothing has focus.
    QWidget* f = QApplication::focusWidget();
    for (QWidget* w = f; w; w = w->parentWidget())
        if (qobject_cast<tmycombo*>(w))
            return w->objectName();
    return f ? f->objectName() : QString();
}

} // namespace

TEST_F(PermitWindowTest, CommandLineOpensAQuotedPathWithBlanksAndIgnoresOthers) {
    const QString path = permitFile("Мои наряды/Наряд 15.zvqp",
                                    QStringLiteral("[main]\r\nversion=QZ\r\ncbmain03=Центральные сети\r\n"
                                                   "dtp1=03.04.2025\r\n"));
    // A quoted path is unquoted, and a path split at its blanks is joined back. An extension in
    // another case, or a file that does not exist, yields an empty string.
    EXPECT_EQ(commandLinePermit({u'"' + path + u'"'}), path);
    EXPECT_EQ(commandLinePermit(path.split(u' ')), path) << "a path split at its blanks";
    EXPECT_EQ(commandLinePermit({path.chopped(4) + "ZVQP"}), QString());
    EXPECT_EQ(commandLinePermit({box.path() + "/missing.zvqp"}), QString());

    auto w = start({u'"' + path + u'"'});
    EXPECT_EQ(text(w.get(), "cbmain03")->text(), QStringLiteral("Центральные сети"));
    EXPECT_EQ(w->pages()->permit().dtp1, QDate(2025, 4, 3));
    // The title puts the file name without its extension first, then the full path in brackets,
    // then the program name.
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Наряд 15  [") + path + QStringLiteral("] -  Зольвеко QZ"));
    // Loading a file does not count as a change.
    EXPECT_FALSE(w->session().modified());
}

TEST_F(PermitWindowTest, EnterAndPageKeysWalkTheFields) {
    auto w = start();
    QLineEdit* permission = text(w.get(), "cbmain10");
    permission->setFocus();
    QTest::keyClick(permission, Qt::Key_Return);
    EXPECT_EQ(focusedField(), QStringLiteral("cbbrig01"));

    QLineEdit* last = text(w.get(), "cbbrigs110");
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Return);
    // Return on cbbrigs110 and Shift+Return on cbmain03 both leave focus where it is.
    EXPECT_EQ(focusedField(), QStringLiteral("cbbrigs110"));

    QLineEdit* first = text(w.get(), "cbmain03");
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(focusedField(), QStringLiteral("cbmain03"));

    auto* number = child<QLineEdit>(w.get(), "cbmain02");
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Return);
    // cbmain02 is a plain line edit, yet Return still moves on, here to cbmain05.
    EXPECT_EQ(focusedField(), QStringLiteral("cbmain05"));
    // The page keys go to cbmain02 itself and switch the pages: PageUp to 0, PageDown to 1. From
    // page 2, PageDown leaves the index at 2.
    QTest::keyClick(number, Qt::Key_PageUp);
    EXPECT_EQ(w->pages()->currentIndex(), 0);
    QTest::keyClick(number, Qt::Key_PageDown);
    EXPECT_EQ(w->pages()->currentIndex(), 1);
    w->pages()->setCurrentIndex(2);
    QLineEdit* measure = text(w.get(), "cbmer0101");
    measure->setFocus();
    QTest::keyClick(measure, Qt::Key_PageDown);
    EXPECT_EQ(w->pages()->currentIndex(), 2);
}

TEST_F(PermitWindowTest, TimeBoxesTakeDigitsOnly) {
    auto w = start();
    w->pages()->setCurrentIndex(1);
    auto* hour = child<QComboBox>(w.get(), "cbh1");
    hour->lineEdit()->setFocus();
    QTest::keyClicks(hour->lineEdit(), QStringLiteral("7a:"));
    EXPECT_EQ(hour->currentText(), QStringLiteral("7"));
    // The test fixes the lengths of the hour and minute drop-down lists at 18 and 10.
    EXPECT_EQ(hour->count(), 18);
    EXPECT_EQ(child<QComboBox>(w.get(), "cbm2")->count(), 10);
}

TEST_F(PermitWindowTest, TypingRendersOnceAfterThePause) {
    auto w = start();
    QSignalSpy renders(w.get(), &Tnform::rendered);
    QLineEdit* place = text(w.get(), "cbmain04");
    place->setFocus();
    // Keys are typed one at a time, 20 ms apart. Rendering waits for a pause of kDebounceMs, so
    // none happens during typing and exactly one follows the pause.
    for (QChar c : QStringLiteral("Подразделение")) {
        test::typeText(place, QString(c));
        QTest::qWait(20);
    }
    EXPECT_EQ(renders.count(), 0) << "no render while typing";
    EXPECT_TRUE(w->session().modified());
    EXPECT_FALSE(w->session().pristine());
    QTest::qWait(Tnform::kDebounceMs + 150);
    EXPECT_EQ(renders.count(), 1);
}

TEST_F(PermitWindowTest, BannerIsASettingNotAPermitChange) {
    auto w = start();
    auto* banner = child<QLineEdit>(w.get(), "cbmain01");
    // cbmain01 is written straight to the profile under main/banner and leaves the permit
    // unmodified. After the pause, the first item of the renderer's working copy has text.
    banner->setText(QStringLiteral("Осторожно!"));
    EXPECT_FALSE(w->session().modified());
    EXPECT_EQ(ProfileFile(box.documents() + "/ZVQOpts/zolvek.ini").readString(u"main", u"banner"),
              QStringLiteral("Осторожно!"));
    QTest::qWait(Tnform::kDebounceMs + 150);
    EXPECT_EQ(w->renderer().workingCopy().front().textString().isEmpty(), false);
}

TEST_F(PermitWindowTest, MeasuresPageScrollsToItsEnd) {
    auto w = start();
    w->pages()->setCurrentIndex(2);
    // 1000 is more than the page can scroll, and the test expects it to stop at its end, which
    // puts psh3 at -192.
    w->pages()->scrollMeasures(1000);
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("psh3"))->y(), -192);
}

TEST_F(PermitWindowTest, ViewModesLadderAndScrollReset) {
    auto w = start();
    PermitPreview* preview = w->preview();
    EXPECT_EQ(preview->mode(), kTwoSides);
    preview->chooseMode(kByWidth);
    // The chosen mode is saved at once as main/mode in the profile, with kByWidth stored as 1.
    EXPECT_EQ(ProfileFile(box.documents() + "/ZVQOpts/zolvek.ini").readInteger(u"main", u"mode", -1), 1);
    preview->setScrollPosition(300);
    EXPECT_GT(preview->scrollPosition(), 0);

    // Ctrl + wheel down walks По ширине -> Как есть -> Две стороны -> Целиком and stops.
    const QPoint at = preview->scrollBox()->viewport()->rect().center();
    // Builds a Ctrl + wheel event at the viewport's centre and sends it straight to the viewport,
    // so no real pointer is needed; a negative delta steps down.
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(at), QPointF(preview->scrollBox()->viewport()->mapToGlobal(at)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview->scrollBox()->viewport(), &e);
    };
    // kWhole is repeated to check that a further step down stays there; every step also resets the
    // scroll position to 0.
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
    // sbswitch folds btpan to a 30-pixel strip showing prest and its sbrest button; sbrest brings
    // back the 375-pixel panel with the pages.
    child<QToolButton>(w.get(), "sbswitch")->click();
    EXPECT_EQ(btpan->height(), 30);
    EXPECT_TRUE(child<QWidget>(w.get(), "prest")->isVisible());
    EXPECT_EQ(child<QPushButton>(w.get(), "sbrest")->text(), QStringLiteral("Показать панель"));
    child<QPushButton>(w.get(), "sbrest")->click();
    EXPECT_EQ(btpan->height(), 375);
    EXPECT_TRUE(w->pages()->isVisible());
}

TEST_F(PermitWindowTest, NewOpenSaveAndSaveAs) {
    const QString first = permitFile("a.zvqo", QStringLiteral("[main]\r\ncbmain06=Руководитель\r\nchbmain02=0\r\n"
                                                             "cbmain07=Допускающий\r\nfuture=keep\r\n"));
    auto w = start();
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Зольвеко QZ"));

    // The answer is queued first and taken by the open dialog that the click raises.
    dialogs.answer(first);
    child<QToolButton>(w.get(), "sbopen")->click();
    EXPECT_EQ(dialogs.shown().back().title, QStringLiteral(" Открыть наряд"));
    // cbmain06 is in the file yet loads empty, while cbmain07 loads. Opening also moves the start
    // directory to the file's folder.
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
    // A new permit has no path yet, so Save asks for one.
    child<QToolButton>(w.get(), "sbsave")->click();
    EXPECT_EQ(dialogs.shown().back().title, QStringLiteral(" Сохранить наряд"));
    // The opened a.zvqo still holds its unknown key future=keep, so it was not rewritten.
    EXPECT_TRUE(test::readAll(first).contains("future=keep"));
    EXPECT_EQ(readPermitFile(second).permit.text(u"cbmain03"), QStringLiteral("Сети"));
    EXPECT_FALSE(w->session().modified());
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" b  [") + second + QStringLiteral("] -  Зольвеко QZ"));

    // Save again goes straight to the file; save as cancelled changes nothing.
    text(w.get(), "cbmain04")->setText(QStringLiteral("Отдел"));
    const std::size_t before = dialogs.shown().size();
    child<QToolButton>(w.get(), "sbsave")->click();
    // A permit that has a path saves without a dialog, leaving the count of shown dialogs
    // unchanged.
    EXPECT_EQ(dialogs.shown().size(), before);
    EXPECT_EQ(readPermitFile(second).permit.text(u"cbmain04"), QStringLiteral("Отдел"));
    child<QToolButton>(w.get(), "sbas")->click(); // no answer: cancelled
    EXPECT_EQ(w->session().docpath(), second);
}

TEST_F(PermitWindowTest, UnsavedChangesAskBeforeNewAndClose) {
    auto w = start();
    text(w.get(), "cbmain03")->setText(QStringLiteral("Сети"));
    // Cancel on the save question aborts New and keeps the edited text.
    messages.answer(MsgAnswer::Cancel);
    child<QToolButton>(w.get(), "sbnew")->click();
    EXPECT_EQ(text(w.get(), "cbmain03")->text(), QStringLiteral("Сети"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("В текущем наряде были сделаны изменения.   \r\nХотите их сохранить?"));
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNoCancel);

    messages.answer(MsgAnswer::Cancel);
    // Cancel on the question makes close() return false, and the window stays open.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());

    messages.answer(MsgAnswer::Yes); // save: the dialog is cancelled, the window closes anyway
    EXPECT_TRUE(w->close());

    auto w2 = start();
    text(w2.get(), "cbmain03")->setText(QStringLiteral("Сети"));
    messages.answer(MsgAnswer::No);
    // No discards the changes: the window closes and the session is no longer modified.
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
        // Only the first URL is considered. A text file in first place opens nothing, even though
        // a permit follows it.
        w->dropfile(urls);
    };
    drop({other, a});
    EXPECT_EQ(text(w.get(), "cbmain03")->text(), QString());
    drop({b, a});
    EXPECT_EQ(text(w.get(), "cbmain03")->text(), QStringLiteral("Второй"));
}

TEST_F(PermitWindowTest, AddedToTheJournalAndOpenedBackAsThePermit) {
    const QString path = permitFile("a.zvqp", QStringLiteral("[main]\r\nversion=QZ\r\nnum=42\r\n"
                                                             "cbmain07=Волкова Е.А.\r\ndtp1=03.04.2025\r\n"));
    auto w = start({path});
    // Yes to the confirmation adds the permit to the journal, creates Journal.dat under the data
    // path and switches to the tslog tab.
    messages.answer(MsgAnswer::Yes);
    child<QToolButton>(w.get(), "sbreg")->click();
    ASSERT_GE(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("Этот наряд будет добавлен в журнал.   \r\nПродолжить?"));
    EXPECT_EQ(child<QTabWidget>(w.get(), "bigpc")->currentWidget()->objectName(), QStringLiteral("tslog"));
    EXPECT_TRUE(QFileInfo::exists(w->folders().datapath + "Journal.dat"));

    child<QToolButton>(w.get(), "sbnew")->click();
    EXPECT_EQ(child<QLineEdit>(w.get(), "cbmain02")->text(), QString());
    // The selected journal record loads back into the form, with the file's num landing in
    // cbmain02. The window returns to the tsnar tab with a journal title and an unmodified
    // session.
    w->journal()->openSelected();
    EXPECT_EQ(child<QLineEdit>(w.get(), "cbmain02")->text(), QStringLiteral("42"));
    EXPECT_EQ(text(w.get(), "cbmain07")->text(), QStringLiteral("Волкова Е.А."));
    EXPECT_EQ(w->pages()->permit().dtp1, QDate(2025, 4, 3));
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Наряд из журнала -  Зольвеко QZ"));
    EXPECT_EQ(child<QTabWidget>(w.get(), "bigpc")->currentWidget()->objectName(), QStringLiteral("tsnar"));
    EXPECT_FALSE(w->session().modified());
}

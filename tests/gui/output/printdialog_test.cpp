/*
 * Checks the print dialog alone and together with the print controller, against a private print
 * system run by the CupsTest fixture. The first two tests build a PrintDialog directly and check
 * its controls, its page glyphs pixel by pixel, its centred layout and its printer list. The
 * fixture tests go through PrintController::openDialog, which returns only after the dialog has
 * closed, so their clicks are scripted with WhenShown and run from inside the dialog's own event
 * loop. Afterwards the jobs are read back with waitForJobs, and message boxes are read from what
 * MsgboxScript recorded.
 */
#include "gui/output/printcontroller.h"
#include "gui/output/printdialog.h"

#include "gui/kit/msgbox.h"
#include "support/cupstest.h"
#include "support/printfixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QSizeGrip>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace zvq;

namespace {

using PrintDialogThroughCups = test::CupsTest;

// findChild searches all descendants, so this finds buttons inside the panel too; it returns null
// when no object has the name.
template <typename T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}

// Runs `steps` inside the dialog's own event loop once it has been shown, then closes it
// whatever the steps did, so a failing test cannot hang on it. Records whether it was shown.
class WhenShown : public QObject {
public:
    // The filter is installed here, so a WhenShown must exist before openDialog shows the dialog,
    // or it never sees the Show.
    WhenShown(PrintDialog* dialog, std::function<void()> steps)
        : dialog_(dialog), steps_(std::move(steps)) {
        dialog->installEventFilter(this);
    }
    bool shown = false;

protected:
    // Only the first Show counts. The zero-delay timer lets the show finish and the dialog's modal
    // loop start before the steps run. The reject after them ends that loop, so openDialog
    // returns. Returning false passes every event on to the dialog unchanged.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && !shown) {
            shown = true;
            // With this object as the timer's context, Qt drops the call if the WhenShown is
            // destroyed before the timer fires.
            QTimer::singleShot(0, this, [this] {
                steps_();
                dialog_->reject();
            });
        }
        return false;
    }

private:
    // Not owned; the dialog must outlive this filter's pending timer.
    PrintDialog* dialog_;
    std::function<void()> steps_;
};

} // namespace

TEST(PrintDialog, ControlsAndGlyphs) {
    PrintDialog d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" Печать наряда"));
    EXPECT_EQ(d.size(), QSize(492, 286));
    auto* ppan = child<QWidget>(&d, "ppan");
    ASSERT_TRUE(ppan);
    struct Button {
        const char* name;
        const char* caption;
        PrintSide side;
        int width;
        bool bold;
    };
    // Only the whole-order button «Целиком» is wider (110 against 100) and bold; all three are 75
    // px high with the text under the icon.
    for (const Button& b : {Button{"b1", "Лицевую", PrintSide::Front, 100, false},
                            Button{"b2", "Обратную", PrintSide::Back, 100, false},
                            Button{"b3", "Целиком", PrintSide::Both, 110, true}}) {
        auto* button = child<QToolButton>(ppan, b.name);
        ASSERT_TRUE(button) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button->size(), QSize(b.width, 75));
        EXPECT_EQ(button->font().bold(), b.bold) << b.name;
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

        // Two dark page outlines; the printed pages grey inside, the others button face.
        const QColor face(10, 20, 30);
        // The glyph is 51×32. The sampled points put the left page outline at x 1..23 and the
        // right one at x 26..48, both over rows 1..30. Column 25 between the pages and column 49
        // past the right page keep the face colour.
        const QImage glyph = PrintDialog::sideGlyph(b.side, face).toImage();
        ASSERT_EQ(glyph.size(), QSize(51, 32));
        const QRgb outline = qRgb(0x33, 0x33, 0x33), grey = qRgb(0x88, 0x88, 0x88);
        EXPECT_EQ(glyph.pixel(0, 0), face.rgb());
        for (const QPoint p : {QPoint(1, 1), QPoint(23, 30), QPoint(26, 1), QPoint(48, 30)})
            EXPECT_EQ(glyph.pixel(p), outline) << b.name << " " << p.x() << "," << p.y();
        EXPECT_EQ(glyph.pixel(25, 10), face.rgb());
        EXPECT_EQ(glyph.pixel(49, 10), face.rgb());
        // front is true for Front and Both, back is true for Back and Both. For Front, (2,2) is
        // grey and (27,2) is face; Back reverses this; Both greys both pages.
        const bool front = b.side != PrintSide::Back, back = b.side != PrintSide::Front;
        for (const QPoint p : {QPoint(2, 2), QPoint(22, 29)})
            EXPECT_EQ(glyph.pixel(p), front ? grey : face.rgb()) << b.name;
        for (const QPoint p : {QPoint(27, 2), QPoint(47, 29)})
            EXPECT_EQ(glyph.pixel(p), back ? grey : face.rgb()) << b.name;
    }
    EXPECT_EQ(child<QPushButton>(ppan, "Button1")->text(), QStringLiteral("Закрыть"));
    ASSERT_TRUE(child<QListWidget>(ppan, "cbPrinters"));
    auto* grip = child<QSizeGrip>(&d, "grip");
    ASSERT_TRUE(grip);
    // The grip is placed on the dialog itself, not on the panel, so it can stay in the dialog's
    // corner however the panel is centred.
    EXPECT_NE(grip->parentWidget(), ppan);

    // The panel stays centred, 5 px above the middle; the grip in the corner.
    d.show();
    d.resize(700, 500);
    QCoreApplication::processEvents();
    // For a 700 px wide dialog the panel's centre column must be (700 − 1) / 2 = 349, which is
    // also the centre column of QRect(0, 0, 700, 500).
    EXPECT_EQ(ppan->geometry().center().x(), (700 - 1) / 2);
    EXPECT_EQ(ppan->y(), (500 - ppan->height()) / 2 - 5);
    // A 16×16 grip flush with the bottom-right corner of the 700×500 dialog starts at (684, 484).
    EXPECT_EQ(grip->geometry(), QRect(700 - 16, 500 - 16, 16, 16));
}

TEST(PrintDialog, ListsPrintersWithTheDefaultChosenAndClosesOnEscOrClose) {
    PrintDialog d;
    // The second member is the default's row: 1 picks «Второй».
    PrinterList printers{
        {QStringLiteral("Первый"), QStringLiteral("Второй"), QStringLiteral("Третий")}, 1};
    d.setPrinters(printers);
    auto* list = child<QListWidget>(&d, "cbPrinters");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Первый"));
    // Each row in the list is 18 px high.
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 18);
    EXPECT_EQ(d.selectedPrinter(), QStringLiteral("Второй"));
    // With defaultIndex −1 the list falls back to row 0.
    printers.defaultIndex = -1; // no default: the first one
    d.setPrinters(printers);
    EXPECT_EQ(d.selectedPrinter(), QStringLiteral("Первый"));

    d.show();
    // The dialog is shown again before the second check, so the Close button is tested on its own
    // and not on an already hidden dialog.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    d.show();
    QTest::mouseClick(child<QPushButton>(&d, "Button1"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
}

// The print button with the dialog clicked through: each side button is one job on the
// printer chosen in the list, which stays chosen for the next time.
TEST_F(PrintDialogThroughCups, EachButtonPrintsOnTheChosenPrinter) {
    // The second argument true makes zvq-b the system default, so the dialog opens with zvq-b
    // chosen even though zvq-a was added first.
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-a")));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-b"), true));
    test::PrintFixture f;
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    PrintController print(&owner);
    PrintDialog* d = print.dialog();
    // Four jobs are expected, in this order: b1, b2 and b3 on zvq-b, then a click on row 0
    // switches to zvq-a and b1 prints once more.
    WhenShown first(d, [&] {
        auto* list = child<QListWidget>(d, "cbPrinters");
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(d->selectedPrinter(), QStringLiteral("zvq-b"));
        for (const char* b : {"b1", "b2", "b3"})
            QTest::mouseClick(child<QToolButton>(d, b), Qt::LeftButton);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        EXPECT_EQ(d->selectedPrinter(), QStringLiteral("zvq-a"));
        QTest::mouseClick(child<QToolButton>(d, "b1"), Qt::LeftButton);
    });
    // Returns only after WhenShown has rejected the dialog, so the EXPECTs that follow see the
    // dialog closed.
    print.openDialog(f.source);
    EXPECT_TRUE(first.shown);
    EXPECT_FALSE(d->isVisible());

    // waitForJobs blocks until four jobs have arrived or it gives up, so the size is asserted
    // before any job is indexed.
    const std::vector<test::PrivateCups::Job> jobs = cups->waitForJobs(4);
    ASSERT_EQ(jobs.size(), 4u);
    const QString printers[] = {"zvq-b", "zvq-b", "zvq-b", "zvq-a"};
    // The whole order has an empty side part, so its title is "Наряд 274 -" followed directly by "
    // [Зольвеко QZ]".
    const QString sides[] = {" Лицевая сторона", " Обратная сторона", "", " Лицевая сторона"};
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(jobs[i].printer, printers[i]) << i;
        EXPECT_EQ(jobs[i].title,
                  QStringLiteral("Наряд 274 -") + sides[i] + QStringLiteral(" [Зольвеко QZ]"));
    }
    // Only the whole-order job (index 2) asks for two-sided printing along the long edge.
    EXPECT_EQ(jobs[2].option(QStringLiteral("sides")), QStringLiteral("two-sided-long-edge"));

    // The second opening must still choose zvq-a although zvq-b is the system default: the choice
    // made in the list carries over to the next opening.
    d->removeEventFilter(&first);
    WhenShown again(d, [&] { EXPECT_EQ(d->selectedPrinter(), QStringLiteral("zvq-a")); });
    print.openDialog(f.source);
    EXPECT_TRUE(again.shown);
}

// Without a printer the print button says so and opens no dialog; a printer installed
// afterwards is found by the next press.
TEST_F(PrintDialogThroughCups, WithoutPrintersTheMessageAndNoDialog) {
    test::PrintFixture f;
    QWidget owner;
    PrintController print(&owner);
    {
        // Scoped, so the second press below records into a fresh MsgboxScript.
        MsgboxScript messages;
        WhenShown never(print.dialog(), [] {});
        print.openDialog(f.source);
        // No queue exists yet, so the dialog is never shown and the only outcome is the one
        // warning, owned by the main window.
        EXPECT_FALSE(never.shown);
        ASSERT_EQ(messages.shown().size(), 1u);
        const ShownMessage& m = messages.shown()[0];
        EXPECT_EQ(m.text, QStringLiteral("Печать недоступна - не найден ни один принтер   "));
        EXPECT_EQ(m.caption, QStringLiteral(" Извините"));
        EXPECT_EQ(m.icon, MsgIcon::Warning);
        EXPECT_EQ(m.owner, &owner);
    }
    // The queue is added after the first press, so the next press must look up the printers again
    // rather than keep the empty list it found before.
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-late"), true));
    MsgboxScript messages;
    WhenShown now(print.dialog(), [] {});
    print.openDialog(f.source);
    EXPECT_TRUE(now.shown);
    EXPECT_TRUE(messages.shown().empty());
    // The new queue is the default and the only one, so the dialog chooses it.
    EXPECT_EQ(print.dialog()->selectedPrinter(), QStringLiteral("zvq-late"));
}

// A job the print system does not take is reported over the dialog, which stays open for
// another try; a job it takes is announced. Enter presses the focused side button, or
// «Целиком» from the printer list.
TEST_F(PrintDialogThroughCups, TheOutcomeOfEveryJobReachesTheUser) {
    // zvq-a is the default and accepts jobs; zvq-rejecting is added second, so it is row 1 in the
    // list.
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-a"), true));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-rejecting")));
    ASSERT_TRUE(cups->rejectJobs(QStringLiteral("zvq-rejecting")));
    test::PrintFixture f;
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    PrintController print(&owner);
    QStringList announced;
    // Every announcement of a printed job is collected, so the test can check that the rejected
    // job never produced one.
    QObject::connect(&print, &PrintController::printed, [&](const QString& t) { announced << t; });
    PrintDialog* d = print.dialog();
    MsgboxScript messages;
    WhenShown steps(d, [&] {
        auto* list = child<QListWidget>(d, "cbPrinters");
        list->setCurrentRow(1); // zvq-rejecting
        ASSERT_EQ(d->selectedPrinter(), QStringLiteral("zvq-rejecting"));
        // The rejected job must produce exactly one error, owned by the dialog, not by the main
        // window. The dialog stays open, and nothing is announced.
        QTest::mouseClick(child<QToolButton>(d, "b1"), Qt::LeftButton);
        ASSERT_EQ(messages.shown().size(), 1u);
        const ShownMessage& m = messages.shown()[0];
        EXPECT_EQ(m.text, QStringLiteral("Принтер zvq-rejecting не принял задание: очередь "
                                         "принтера не принимает задания"));
        EXPECT_EQ(m.icon, MsgIcon::Error);
        EXPECT_EQ(m.owner, d);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(announced.isEmpty());

        list->setCurrentRow(0);
        list->setFocus();
        // Return in the printer list prints the whole order, then Enter on the focused b2 prints
        // the back. The dialog stays open after both.
        QTest::keyClick(list, Qt::Key_Return);
        child<QToolButton>(d, "b2")->setFocus();
        QTest::keyClick(d->focusWidget(), Qt::Key_Enter);
        EXPECT_TRUE(d->isVisible());
    });
    print.openDialog(f.source);
    EXPECT_TRUE(steps.shown);
    // Still only the one error: both later jobs went to zvq-a and were taken.
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(announced, (QStringList{QStringLiteral("Отправлено на принтер zvq-a: обе стороны"),
                                      QStringLiteral("Отправлено на принтер zvq-a: обратная сторона")}));
    // Only the two jobs that were taken reach the queue, whole order first; the rejected front
    // page is not among them.
    const std::vector<test::PrivateCups::Job> jobs = cups->waitForJobs(2);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].title, QStringLiteral("Наряд 274 - [Зольвеко QZ]"));
    EXPECT_EQ(jobs[1].title, QStringLiteral("Наряд 274 - Обратная сторона [Зольвеко QZ]"));
}

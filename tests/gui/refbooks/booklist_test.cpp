#include "core/workspace/firstrun.h"
#include "gui/kit/msgbox.h"
#include "core/refbooks/bookstore.h"
#include "gui/refbooks/bookeditor.h"
#include "gui/refbooks/booklist.h"
#include "gui/refbooks/booktreewidget.h"
#include "gui/refbooks/picker.h"

#include "support/bookfolders.h"
#include "support/gui.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zvq;

namespace {

// The main window's part in this: pickers wired to one drop-down list, as the permit
// pages will be.
struct ListWindow {
    test::BookFolders books;
    BookStore store;
    QWidget main;
    BookList* list = nullptr;
    std::vector<Picker*> pickers;

    ListWindow() {
        store.setDatapath(books.folders.datapath);
        main.setGeometry(QGuiApplication::primaryScreen()->geometry());
        list = new BookList(&store, &main);
        books.writeBytes(1, defaultBook(1));
        books.writeBytes(2, defaultBook(2));
        books.writeBytes(4, defaultBook(4));
        books.writeBytes(7, defaultBook(7));
        test::showActive(&main);
    }

    Picker* picker(int book, int top) {
        auto* p = new Picker(&main);
        p->setBook(book);
        p->setStore(&store);
        p->setGeometry(20, top, 300, 24);
        p->show();
        QObject::connect(p, &Picker::listRequested, list, &BookList::toggleFor);
        QObject::connect(p, &Picker::editorRequested, list, &BookList::openEditor);
        pickers.push_back(p);
        return p;
    }

    BookTreeWidget* tv() const { return list->findChild<BookTreeWidget*>(QStringLiteral("tv")); }
    QPoint itemCentre(int index) const {
        return tv()->visualItemRect(tv()->itemAtIndex(index)).center();
    }
    void click(int index) const {
        QTest::mouseClick(tv()->viewport(), Qt::LeftButton, {}, itemCentre(index));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) const { QTest::keyClick(tv(), k, mods); }
};

QAbstractButton* arrow(Picker* p) {
    return p->findChild<QAbstractButton*>(QStringLiteral("arrowbutton"));
}

} // namespace

TEST(BookList, LooksAsDesigned) {
    ListWindow w;
    BookList* l = w.list;
    EXPECT_EQ(l->size(), QSize(283, 237));
    EXPECT_TRUE(l->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(l->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(l->minimumSize(), QSize(160, 100));
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(l->maximumSize(), screen / 2);
    EXPECT_EQ(w.tv()->indentation(), 25);
    EXPECT_EQ(l->findChild<QLabel*>(QStringLiteral("tvlab"))->text(), QStringLiteral("Список: "));
    bool footer = false;
    for (QLabel* label : l->findChildren<QLabel*>())
        footer |= label->text() == QStringLiteral(" Менять размер: Shift+стрелки");
    EXPECT_TRUE(footer);
    auto* grip = l->findChild<QWidget*>(QStringLiteral("grip2"));
    l->show();
    l->resize(300, 200);
    EXPECT_EQ(grip->geometry(), QRect(300 - 14, 200 - 14, 13, 13));

    // Dragging the grip resizes the list from its bottom-right corner.
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseMove(grip, QPoint(6 + 40, 6 + 30));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(6 + 40, 6 + 30));
    EXPECT_EQ(l->size(), QSize(340, 230));
    EXPECT_EQ(grip->geometry(), QRect(340 - 14, 230 - 14, 13, 13));
}

TEST(BookList, OpensBelowThePickerOrAboveItWhenTheScreenEndsBelow) {
    ListWindow w;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Picker* top = w.picker(2, 50);
    Picker* bottom = w.picker(2, screen.height() - 40);

    w.list->toggleFor(top);
    ASSERT_TRUE(w.list->isVisible());
    EXPECT_EQ(w.list->pos(), top->mapToGlobal(QPoint(0, top->height())));
    EXPECT_EQ(w.list->currentPicker(), top);
    w.list->toggleFor(top); // the button toggles the list
    EXPECT_FALSE(w.list->isVisible());

    w.list->toggleFor(bottom);
    EXPECT_EQ(w.list->geometry().bottom() + 1, bottom->mapToGlobal(QPoint()).y());
    EXPECT_EQ(w.list->height(), 237);
    w.list->toggleFor(bottom);

    // Neither below nor above: the list fills the space above the picker.
    w.list->setListSize(QSize(283, screen.height() / 2));
    Picker* middle = w.picker(2, screen.height() / 2 - 10);
    w.list->toggleFor(middle);
    EXPECT_EQ(w.list->y(), screen.y());
    EXPECT_EQ(w.list->height(), middle->mapToGlobal(QPoint()).y() - screen.y());
}

TEST(BookList, ShowsTheBookAndReadsItOnlyForAnotherBook) {
    ListWindow w;
    Picker* a = w.picker(2, 50);
    Picker* b = w.picker(2, 100);
    Picker* c = w.picker(1, 150);
    auto* caption = w.list->findChild<QLabel*>(QStringLiteral("tvlab"));

    w.list->toggleFor(a);
    EXPECT_EQ(w.list->currentBook(), 2);
    EXPECT_EQ(caption->text(), QStringLiteral("Справочник: Персонал"));
    EXPECT_EQ(w.tv()->topLevelItemCount(), 5);
    EXPECT_EQ(w.tv()->selectedIndex(), -1); // an empty picker selects nothing
    w.list->toggleFor(a);

    w.books.writeBook(2, "Другой\n");
    w.list->toggleFor(b); // the same book: not read again
    EXPECT_EQ(w.tv()->topLevelItemCount(), 5);
    w.list->toggleFor(b);
    w.list->toggleFor(c);
    EXPECT_EQ(caption->text(), QStringLiteral("Справочник: Подразделения"));
    w.list->toggleFor(c);
    w.list->toggleFor(b);
    EXPECT_EQ(w.list->book().size(), 1);

    // A missing book is an empty list.
    Picker* none = w.picker(9, 200);
    w.list->toggleFor(none); // closes the list opened for b
    w.list->toggleFor(none);
    EXPECT_TRUE(w.list->isVisible());
    EXPECT_EQ(w.tv()->topLevelItemCount(), 0);
    EXPECT_EQ(caption->text(), QStringLiteral("Справочник: Категории работ"));
}

TEST(BookList, OpensAtTheNodeThatBeginsWithThePickersText) {
    ListWindow w;
    Picker* p = w.picker(4, 50);
    p->setValue(QStringLiteral("пс 110 кв \"п"));
    w.list->toggleFor(p);
    EXPECT_EQ(w.tv()->selectedIndex(), 3);
    w.list->toggleFor(p);

    p->setValue(QStringLiteral("gc 110 rd \"yjdfz")); // typed with the Latin layout
    w.list->toggleFor(p);
    EXPECT_EQ(w.tv()->selectedIndex(), 0);
    w.list->toggleFor(p);

    p->setValue(QStringLiteral("ПС 110 кВ \"Прекрасная\", В2"));
    w.list->toggleFor(p); // as typed: its "," is not read as the Latin layout's "б"
    EXPECT_EQ(w.tv()->selectedIndex(), 5);
    w.list->toggleFor(p);

    p->setValue(QStringLiteral("ПС 110 кВ \"Прек"));
    w.list->toggleFor(p);
    EXPECT_EQ(w.tv()->selectedIndex(), 3);
    w.list->toggleFor(p);
    p->setValue(QStringLiteral("нет такого"));
    w.list->toggleFor(p); // no match: the selection stays as it was
    EXPECT_EQ(w.tv()->selectedIndex(), 3);
}

TEST(BookList, KeysChooseAnEntryOpenAGroupCloseAndResize) {
    ListWindow w;
    Picker* p = w.picker(7, 50);
    Picker* other = w.picker(7, 100);
    QSignalSpy chosen(w.list, &BookList::chosen);
    QSignalSpy changes(p, &Picker::changed);

    p->setFocus();
    QTest::keyClick(p->textBox(), Qt::Key_Down); // Down in the picker opens the list
    ASSERT_TRUE(w.list->isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(w.tv()->hasFocus());

    w.tv()->selectIndex(0);
    w.key(Qt::Key_Return); // Enter on a group opens it and closes it
    EXPECT_TRUE(w.tv()->itemAtIndex(0)->isExpanded());
    w.key(Qt::Key_Enter);
    EXPECT_FALSE(w.tv()->itemAtIndex(0)->isExpanded());
    EXPECT_TRUE(w.list->isVisible());
    EXPECT_EQ(chosen.count(), 0);

    w.tv()->selectIndex(2);
    w.key(Qt::Key_Return);
    EXPECT_FALSE(w.list->isVisible());
    EXPECT_EQ(p->value(), QStringLiteral("ТП 100 РУ 0.4 кВ"));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    QApplication::processEvents(); // the main window becomes active again
    EXPECT_TRUE(p->textBox()->hasFocus());
    EXPECT_EQ(p->textBox()->cursorPosition(), p->value().size());

    // Escape closes the list and goes back to the picker that opened it.
    w.list->toggleFor(other);
    w.key(Qt::Key_Escape);
    EXPECT_FALSE(w.list->isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(other->textBox()->hasFocus());
    EXPECT_EQ(other->value(), QString());

    // Shift + arrows: 32 px narrower, wider, lower, higher, within 160 x 100 .. half screen.
    w.list->toggleFor(other);
    QSignalSpy sizes(w.list, &BookList::sizeChanged);
    const QSize half = QGuiApplication::primaryScreen()->geometry().size() / 2;
    w.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(w.list->size(), QSize(283 + 32, 237));
    for (int i = 0; i < 40; ++i)
        w.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(w.list->width(), half.width());
    for (int i = 0; i < 40; ++i)
        w.key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(w.list->width(), 160);
    w.key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(w.list->height(), 237 - 32);
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(w.list->height(), 237 + 32);
    EXPECT_EQ(sizes.back().front().toSize(), w.list->size());
    EXPECT_TRUE(w.list->isVisible());
}

TEST(BookList, ClickChoosesAnEntryButNeverWhenItOpensOrClosesAGroup) {
    ListWindow w;
    Picker* p = w.picker(7, 50);
    QSignalSpy chosen(w.list, &BookList::chosen);
    p->setValue(QStringLiteral("ТП 101 РУ 10"));
    w.list->toggleFor(p);
    ASSERT_EQ(w.tv()->selectedIndex(), 3);

    // The plus sign of the closed second group: it opens, the selected entry stays.
    const QRect group = w.tv()->visualItemRect(w.tv()->itemAtIndex(5));
    QTest::mouseClick(w.tv()->viewport(), Qt::LeftButton, {},
                      QPoint(w.tv()->indentation() / 2, group.center().y()));
    EXPECT_TRUE(w.tv()->itemAtIndex(5)->isExpanded());
    EXPECT_TRUE(w.list->isVisible());
    EXPECT_EQ(chosen.count(), 0);

    // A double click on the open group closes it and chooses nothing.
    test::doubleClick(w.tv()->viewport(), w.itemCentre(5));
    EXPECT_FALSE(w.tv()->itemAtIndex(5)->isExpanded());
    test::doubleClick(w.tv()->viewport(), w.itemCentre(5));
    EXPECT_TRUE(w.tv()->itemAtIndex(5)->isExpanded());
    EXPECT_TRUE(w.list->isVisible());
    EXPECT_EQ(chosen.count(), 0);

    // The next click on an entry chooses it.
    w.click(7);
    EXPECT_FALSE(w.list->isVisible());
    EXPECT_EQ(p->value(), QStringLiteral("ВЛ 0.4 КВ ТП 115 Ф. 2"));
    EXPECT_EQ(chosen.count(), 1);

    // A group opened with the keyboard is no click's doing: the next click chooses.
    w.list->toggleFor(p);
    w.tv()->itemAtIndex(0)->setExpanded(false);
    w.tv()->selectIndex(0);
    w.key(Qt::Key_Return);
    w.click(1);
    EXPECT_FALSE(w.list->isVisible());
    EXPECT_EQ(p->value(), QStringLiteral("ТП 100 РУ 10 кВ"));
}

// A picker's list used with the keyboard (opened with Down, a group opened with Right, an
// entry chosen with Enter), then another picker's list opened with its arrow: one click on
// an entry chooses it; a double click chooses it once and its second press never reaches
// the field that lies under the list.
TEST(BookList, EveryClickChoosesWhateverHappenedBeforeAndNoneFallsThrough) {
    ListWindow w;
    Picker* first = w.picker(7, 50);
    Picker* second = w.picker(7, 100);
    Picker* under = w.picker(2, 200);
    QSignalSpy chosen(w.list, &BookList::chosen);
    QSignalSpy underList(under, &Picker::listRequested);

    first->setFocus();
    QTest::keyClick(first->textBox(), Qt::Key_Down);
    ASSERT_TRUE(w.list->isVisible());
    w.tv()->itemAtIndex(0)->setExpanded(false);
    w.tv()->selectIndex(0);
    w.key(Qt::Key_Right);
    ASSERT_TRUE(w.tv()->itemAtIndex(0)->isExpanded());
    w.key(Qt::Key_Down);
    w.key(Qt::Key_Return);
    EXPECT_FALSE(w.list->isVisible());
    EXPECT_EQ(first->value(), QStringLiteral("ТП 100 РУ 10 кВ"));

    QTest::mouseClick(arrow(second), Qt::LeftButton);
    ASSERT_TRUE(w.list->isVisible());
    ASSERT_EQ(w.list->currentPicker(), second);
    w.click(2);
    EXPECT_FALSE(w.list->isVisible()) << "one click chooses";
    EXPECT_EQ(second->value(), QStringLiteral("ТП 100 РУ 0.4 кВ"));
    EXPECT_EQ(chosen.count(), 2);

    // A double click: the list hides on the first release, so the second press goes to
    // the window under it, where the third picker's text box lies.
    second->setValue(QString());
    QTest::mouseClick(arrow(second), Qt::LeftButton);
    ASSERT_TRUE(w.list->isVisible());
    const QPoint entry = w.tv()->viewport()->mapToGlobal(w.itemCentre(1));
    under->move(under->parentWidget()->mapFromGlobal(entry) - QPoint(150, 12));
    const QPoint inUnder = under->textBox()->mapFromGlobal(entry);
    ASSERT_TRUE(under->textBox()->rect().contains(inUnder));
    w.click(1);
    EXPECT_FALSE(w.list->isVisible());
    QTest::mousePress(under->textBox(), Qt::LeftButton, {}, inUnder);
    QTest::mouseDClick(under->textBox(), Qt::LeftButton, {}, inUnder);
    QTest::mouseRelease(under->textBox(), Qt::LeftButton, {}, inUnder);
    EXPECT_EQ(second->value(), QStringLiteral("ТП 100 РУ 10 кВ"));
    EXPECT_EQ(chosen.count(), 3) << "chosen once";
    EXPECT_EQ(underList.count(), 0) << "the field under the list got nothing";
    EXPECT_FALSE(w.list->isVisible());

    // A click there after a double click's time is the user's own again.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseDClick(under->textBox(), Qt::LeftButton, {}, inUnder);
    EXPECT_EQ(underList.count(), 1);
}

TEST(BookList, AClickIntoTheMainWindowClosesTheListExceptOverItsOwnButton) {
    ListWindow w;
    Picker* p = w.picker(2, 50);
    Picker* q = w.picker(2, 300);
    auto activateMain = [&](QPoint cursor) {
        QCursor::setPos(cursor);
        QApplication::setActiveWindow(w.list);
        QApplication::setActiveWindow(&w.main);
    };

    w.list->toggleFor(p);
    activateMain(p->leftPanel()->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(w.list->isVisible()); // the button's own click then toggles it
    QTest::mouseClick(arrow(p), Qt::LeftButton);
    EXPECT_FALSE(w.list->isVisible());

    w.list->toggleFor(p);
    activateMain(q->leftPanel()->mapToGlobal(QPoint(5, 5)));
    EXPECT_FALSE(w.list->isVisible());
    QTest::mouseClick(arrow(q), Qt::LeftButton); // another picker's button opens it for that one
    EXPECT_TRUE(w.list->isVisible());
    EXPECT_EQ(w.list->currentPicker(), q);
    activateMain(QPoint(700, 500));
    EXPECT_FALSE(w.list->isVisible());
}

TEST(BookList, ALevelErrorIsShownWithTheNodesBeforeIt) {
    ListWindow w;
    w.books.writeBook(5, "Работы\n\tЗапись\n\t\t\tОшибка\nДальше\n");
    Picker* p = w.picker(5, 50);
    MsgboxScript script;
    w.list->toggleFor(p);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, QStringLiteral("Invalid level (3) for item \"Ошибка\""));
    EXPECT_EQ(script.shown()[0].caption, QStringLiteral(" Ошибка"));
    EXPECT_EQ(script.shown()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(w.list->isVisible());
    EXPECT_EQ(w.list->book().size(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(BookList, CtrlClickAndTheDotsButtonOpenTheEditorWhichMakesTheListReadTheBookAgain) {
    ListWindow w;
    BookEditor editor(&w.store, &w.main);
    editor.setSettingsFolder(w.books.folders.optspath);
    w.list->setEditor(&editor);
    Picker* p = w.picker(1, 50);
    p->setValue(QStringLiteral("Подр"));

    w.list->toggleFor(p);
    w.list->toggleFor(p);
    EXPECT_EQ(w.list->currentBook(), 1);

    bool listShown = true;
    test::whenShown(&editor, [&] {
        listShown = w.list->isVisible();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.book().text(
                      editor.findChild<BookTreeWidget*>(QStringLiteral("tvlist"))->selectedIndex()),
                  QStringLiteral("Подразделения"));
        editor.reject();
    });
    QTest::mouseClick(arrow(p), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(listShown);
    EXPECT_FALSE(w.list->isVisible());
    EXPECT_EQ(w.list->currentBook(), 1); // cancelled: the tree still holds the book

    // Saved in the editor: the next opening reads the file.
    test::whenShown(&editor, [&] {
        QTest::keyClick(editor.findChild<BookTreeWidget*>(QStringLiteral("tvlist")),
                        Qt::Key_Insert);
        QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("bsave")), Qt::LeftButton);
    });
    QTest::mouseClick(p->findChild<QAbstractButton*>(QStringLiteral("dotsbutton")), Qt::LeftButton);
    EXPECT_EQ(w.list->currentBook(), -1);
    w.list->toggleFor(p);
    EXPECT_EQ(w.list->book().size(), 6);
    EXPECT_EQ(w.list->book().text(5), QStringLiteral("Новая запись"));
    w.list->toggleFor(p);

    // Every picker of the book completes from the saved book at once.
    Picker* other = w.picker(1, 100);
    other->setFocus();
    test::typeText(other->textBox(), QStringLiteral("нов"));
    EXPECT_EQ(other->completion(), QStringLiteral("Новая запись"));
}

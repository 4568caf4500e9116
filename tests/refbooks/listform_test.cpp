/*
 * Tests for ListForm, the drop-down list that pickers open. ListWindow puts the list on a main
 * widget that covers the primary screen, writes four default books into a sandbox and wires each
 * picker's OnExpand and OnShowList signals to the list's expand and showlist. Each test builds a
 * fresh ListWindow, adds pickers for a book number at a given height and calls expand. A second
 * expand while the list is visible closes it, whichever picker asks. The tests then drive the "tv"
 * tree with clicks and keys and check the list's geometry, caption, selection, the chosen signal
 * and the picker's value.
 */
#include "workspace/firstrun.h"
#include "widgets/msgbox.h"
#include "refbooks/ui/booktreewidget.h"
#include "refbooks/ui/editform.h"
#include "refbooks/ui/listform.h"
#include "refbooks/ui/picker.h"

#include "bookfixture.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zvq;

namespace {

// The main window's part in this: pickers wired to one drop-down list, as the permit
// pages will be.
struct ListWindow {
    // Only books 1, 2, 4 and 7 get files in the constructor; any other number stays missing unless
    // a test writes it.
    test::BookFolders books;
    // Covering the whole screen lets a picker sit near the screen's bottom edge, which the
    // placement test needs.
    QWidget main;
    ListForm* list = nullptr;
    // The pickers are children of main, which deletes them; the vector only keeps track of them.
    std::vector<tmycombo*> pickers;

    ListWindow() {
        main.setGeometry(QGuiApplication::primaryScreen()->geometry());
        list = new ListForm(&main);
        list->setFolders(&books.folders);
        // writeBytes stores the default book's bytes unchanged, with no re-encoding as writeBook
        // would do.
        books.writeBytes(1, defaultBook(1));
        books.writeBytes(2, defaultBook(2));
        books.writeBytes(4, defaultBook(4));
        books.writeBytes(7, defaultBook(7));
        // Waits until main is the active window, which the focus and activation checks depend on.
        test::showActive(&main);
    }

    // The tag is the book number: the tests expect curbook() and the caption to follow it.
    tmycombo* picker(int book, int top) {
        auto* p = new tmycombo(&main);
        p->setTag(book);
        p->setFolders(&books.folders);
        p->setGeometry(20, top, 300, 24);
        p->show();
        // A picker's OnExpand opens or closes the list for that picker, and its OnShowList reaches
        // showlist.
        QObject::connect(p, &tmycombo::OnExpand, list, &ListForm::expand);
        QObject::connect(p, &tmycombo::OnShowList, list, &ListForm::showlist);
        pickers.push_back(p);
        return p;
    }

    // Looked up by object name on each call, so helpers always see the list's current tree.
    BookTreeWidget* tv() const { return list->findChild<BookTreeWidget*>(QStringLiteral("tv")); }
    QPoint itemCentre(int index) const {
        // Clicking at the row centre avoids the branch indicator at the left, which would only
        // open or close a group.
        return tv()->visualItemRect(tv()->itemAtIndex(index)).center();
    }
    void click(int index) const {
        QTest::mouseClick(tv()->viewport(), Qt::LeftButton, {}, itemCentre(index));
    }
    // Keys go straight to the tree rather than to whichever widget has focus.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) const { QTest::keyClick(tv(), k, mods); }
};

QAbstractButton* arrow(tmycombo* p) {
    return p->findChild<QAbstractButton*>(QStringLiteral("arrowbutton"));
}

} // namespace

TEST(ListForm, LooksAsDesigned) {
    ListWindow w;
    ListForm* l = w.list;
    // Before any resize the list has its default 283 x 237 size, clamped to between 160 x 100 and
    // half the screen.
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
    // The 13 px grip sits 14 px in from the bottom-right corner: at 300 x 200 its top-left is
    // (286, 186).
    EXPECT_EQ(grip->geometry(), QRect(300 - 14, 200 - 14, 13, 13));

    // Dragging the grip resizes the list from its bottom-right corner.
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(6, 6));
    // Moving the press point by (40, 30) grows the 300 x 200 list to 340 x 230, and the grip
    // follows the new corner.
    QTest::mouseMove(grip, QPoint(6 + 40, 6 + 30));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(6 + 40, 6 + 30));
    EXPECT_EQ(l->size(), QSize(340, 230));
    EXPECT_EQ(grip->geometry(), QRect(340 - 14, 230 - 14, 13, 13));
}

TEST(ListForm, OpensBelowThePickerOrAboveItWhenTheScreenEndsBelow) {
    ListWindow w;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    tmycombo* top = w.picker(2, 50);
    // Below this picker only 16 px of screen are left (40 less the picker's 24 px), too few for
    // 237 px, so the list opens above it.
    tmycombo* bottom = w.picker(2, screen.height() - 40);

    w.list->expand(top);
    ASSERT_TRUE(w.list->isVisible());
    // Opened below, the list's top-left is the picker's bottom-left corner in global coordinates.
    EXPECT_EQ(w.list->pos(), top->mapToGlobal(QPoint(0, top->height())));
    EXPECT_EQ(w.list->curpicker(), top);
    w.list->expand(top); // the button toggles the list
    EXPECT_FALSE(w.list->isVisible());

    w.list->expand(bottom);
    // Opened above, the list's bottom edge touches the picker's top edge, and the list keeps its
    // full height.
    EXPECT_EQ(w.list->geometry().bottom() + 1, bottom->mapToGlobal(QPoint()).y());
    EXPECT_EQ(w.list->height(), 237);
    w.list->expand(bottom);

    // Neither below nor above: the list fills the space above the picker.
    w.list->setListSize(QSize(283, screen.height() / 2));
    // With the list half the screen high, a picker 10 px above the middle has about half the
    // screen less 14 px below it and less 10 px above, so neither side fits; on a 1080 px screen
    // at y 0 the list starts at 0 and is 530 px high.
    tmycombo* middle = w.picker(2, screen.height() / 2 - 10);
    w.list->expand(middle);
    EXPECT_EQ(w.list->y(), screen.y());
    EXPECT_EQ(w.list->height(), middle->mapToGlobal(QPoint()).y() - screen.y());
}

TEST(ListForm, ShowsTheBookAndReadsItOnlyForAnotherBook) {
    ListWindow w;
    tmycombo* a = w.picker(2, 50);
    tmycombo* b = w.picker(2, 100);
    tmycombo* c = w.picker(1, 150);
    auto* caption = w.list->findChild<QLabel*>(QStringLiteral("tvlab"));

    w.list->expand(a);
    EXPECT_EQ(w.list->curbook(), 2);
    EXPECT_EQ(caption->text(), QStringLiteral("Справочник: Персонал"));
    // Default book 2 has five top-level nodes, and an empty picker leaves nothing selected.
    EXPECT_EQ(w.tv()->topLevelItemCount(), 5);
    EXPECT_EQ(w.tv()->selectedIndex(), -1); // an empty picker selects nothing
    w.list->expand(a);

    // The file changes, but the list still holds book 2, so opening for another picker of the same
    // book shows the old five nodes.
    w.books.writeBook(2, "Другой\n");
    w.list->expand(b); // the same book: not read again
    EXPECT_EQ(w.tv()->topLevelItemCount(), 5);
    w.list->expand(b);
    w.list->expand(c);
    EXPECT_EQ(caption->text(), QStringLiteral("Справочник: Подразделения"));
    w.list->expand(c);
    // After book 1 was read, book 2 has to be read again, and now the rewritten one-node file is
    // found.
    w.list->expand(b);
    EXPECT_EQ(w.list->book().size(), 1);

    // A missing book is an empty list.
    tmycombo* none = w.picker(9, 200);
    w.list->expand(none); // closes the list opened for b
    w.list->expand(none);
    EXPECT_TRUE(w.list->isVisible());
    // No file for book 9 gives an empty tree, while the caption still names the book by its
    // number.
    EXPECT_EQ(w.tv()->topLevelItemCount(), 0);
    EXPECT_EQ(caption->text(), QStringLiteral("Справочник: Категории работ"));
}

TEST(ListForm, OpensAtTheNodeThatBeginsWithThePickersText) {
    ListWindow w;
    tmycombo* p = w.picker(4, 50);
    // Lower case still finds node 3, so the prefix match ignores case.
    p->setValue(QStringLiteral("пс 110 кв \"п"));
    w.list->expand(p);
    EXPECT_EQ(w.tv()->selectedIndex(), 3);
    w.list->expand(p);

    p->setValue(QStringLiteral("gc 110 rd \"yjdfz")); // typed with the Latin layout
    w.list->expand(p);
    EXPECT_EQ(w.tv()->selectedIndex(), 0);
    w.list->expand(p);

    p->setValue(QStringLiteral("ПС 110 кВ \"Прекрасная\", В2"));
    w.list->expand(p); // the picker's text is read as typed in the Latin layout: "," is "б"
    EXPECT_EQ(w.tv()->selectedIndex(), 0);
    w.list->expand(p);

    p->setValue(QStringLiteral("ПС 110 кВ \"Прек"));
    w.list->expand(p);
    EXPECT_EQ(w.tv()->selectedIndex(), 3);
    w.list->expand(p);
    p->setValue(QStringLiteral("нет такого"));
    // The selection left from the previous opening survives closing and reopening when nothing
    // matches.
    w.list->expand(p); // no match: the selection stays as it was
    EXPECT_EQ(w.tv()->selectedIndex(), 3);
}

TEST(ListForm, KeysChooseAnEntryOpenAGroupCloseAndResize) {
    ListWindow w;
    tmycombo* p = w.picker(7, 50);
    tmycombo* other = w.picker(7, 100);
    QSignalSpy chosen(w.list, &ListForm::chosen);
    QSignalSpy changes(p, &tmycombo::OnChange);

    p->setFocus();
    // Down in the picker's text box emits OnExpand, which opens the list.
    QTest::keyClick(p->textBox(), Qt::Key_Down); // Down in the picker opens the list
    ASSERT_TRUE(w.list->isVisible());
    // Focus moves to the tree only once pending events are handled.
    QApplication::processEvents();
    EXPECT_TRUE(w.tv()->hasFocus());

    w.tv()->selectIndex(0);
    w.key(Qt::Key_Return); // Enter on a group opens it and closes it
    EXPECT_TRUE(w.tv()->itemAtIndex(0)->isExpanded());
    // Keypad Enter acts like Return: on a group it only toggles the group, and nothing is chosen.
    w.key(Qt::Key_Enter);
    EXPECT_FALSE(w.tv()->itemAtIndex(0)->isExpanded());
    EXPECT_TRUE(w.list->isVisible());
    EXPECT_EQ(chosen.count(), 0);

    w.tv()->selectIndex(2);
    // Return on an entry chooses it: the list closes, the picker takes the text, and chosen and
    // OnChange each fire once.
    w.key(Qt::Key_Return);
    EXPECT_FALSE(w.list->isVisible());
    EXPECT_EQ(p->Value(), QStringLiteral("ТП 100 РУ 0.4 кВ"));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    // Focus returns to the picker with the cursor after the chosen text only once the main window
    // is active again.
    QApplication::processEvents(); // the main window becomes active again
    EXPECT_TRUE(p->textBox()->hasFocus());
    EXPECT_EQ(p->textBox()->cursorPosition(), p->Value().size());

    // Escape closes the list and goes back to the picker that opened it.
    w.list->expand(other);
    w.key(Qt::Key_Escape);
    EXPECT_FALSE(w.list->isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(other->textBox()->hasFocus());
    // Escape leaves the picker's value untouched.
    EXPECT_EQ(other->Value(), QString());

    // Shift + arrows: 32 px narrower, wider, lower, higher, within 160 x 100 .. half screen.
    w.list->expand(other);
    QSignalSpy sizes(w.list, &ListForm::sizeChanged);
    const QSize half = QGuiApplication::primaryScreen()->geometry().size() / 2;
    w.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(w.list->size(), QSize(283 + 32, 237));
    // Forty 32 px steps (1280 px) are enough to reach the half-screen limit, where width stops
    // growing.
    for (int i = 0; i < 40; ++i)
        w.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(w.list->width(), half.width());
    for (int i = 0; i < 40; ++i)
        w.key(Qt::Key_Left, Qt::ShiftModifier);
    // Narrowing stops at the 160 px minimum.
    EXPECT_EQ(w.list->width(), 160);
    w.key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(w.list->height(), 237 - 32);
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    // Up takes 32 px off the height, and two Downs then give 205 + 64 = 269.
    EXPECT_EQ(w.list->height(), 237 + 32);
    // The last sizeChanged signal carries the list's current size as its first argument.
    EXPECT_EQ(sizes.back().front().toSize(), w.list->size());
    EXPECT_TRUE(w.list->isVisible());
}

TEST(ListForm, ClickChoosesAnEntryButNeverWhenItOpensOrClosesAGroup) {
    ListWindow w;
    tmycombo* p = w.picker(7, 50);
    QSignalSpy chosen(w.list, &ListForm::chosen);
    p->setValue(QStringLiteral("ТП 101 РУ 10"));
    w.list->expand(p);
    // "ТП 101 РУ 10" is a prefix of node 3 of book 7, so the list opens with node 3 selected.
    ASSERT_EQ(w.tv()->selectedIndex(), 3);

    // The plus sign of the closed second group: it opens, the selected entry stays.
    const QRect group = w.tv()->visualItemRect(w.tv()->itemAtIndex(5));
    // x is half the indentation (12 px of 25), which is the branch indicator of top-level node 5,
    // not its text.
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
    EXPECT_EQ(p->Value(), QStringLiteral("ВЛ 0.4 КВ ТП 115 Ф. 2"));
    EXPECT_EQ(chosen.count(), 1);

    // A keyboard expand counts too: the click after it only clears the mark.
    w.list->expand(p);
    w.tv()->itemAtIndex(0)->setExpanded(false);
    w.tv()->selectIndex(0);
    w.key(Qt::Key_Return);
    // After a Return has opened group 0, the first click only clears that mark and the list stays
    // open; the second click chooses.
    w.click(1);
    EXPECT_TRUE(w.list->isVisible());
    w.click(1);
    EXPECT_FALSE(w.list->isVisible());
    EXPECT_EQ(p->Value(), QStringLiteral("ТП 100 РУ 10 кВ"));
}

TEST(ListForm, AClickIntoTheMainWindowClosesTheListExceptOverItsOwnButton) {
    ListWindow w;
    tmycombo* p = w.picker(2, 50);
    tmycombo* q = w.picker(2, 300);
    // A click into main is mimicked by placing the cursor, then moving activation from the list to
    // main; the list reads the cursor position when it loses activation.
    auto activateMain = [&](QPoint cursor) {
        QCursor::setPos(cursor);
        QApplication::setActiveWindow(w.list);
        QApplication::setActiveWindow(&w.main);
    };

    w.list->expand(p);
    // Over the opening picker's left panel the list stays open, so that the arrow's own click that
    // follows closes it rather than opening it again.
    activateMain(p->leftPanel()->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(w.list->isVisible()); // the button's own click then toggles it
    QTest::mouseClick(arrow(p), Qt::LeftButton);
    EXPECT_FALSE(w.list->isVisible());

    w.list->expand(p);
    // Over another picker's panel the list closes, and that picker's arrow then opens it anew for
    // that picker.
    activateMain(q->leftPanel()->mapToGlobal(QPoint(5, 5)));
    EXPECT_FALSE(w.list->isVisible());
    QTest::mouseClick(arrow(q), Qt::LeftButton); // another picker's button opens it for that one
    EXPECT_TRUE(w.list->isVisible());
    EXPECT_EQ(w.list->curpicker(), q);
    // (700, 500) lies right of every picker, which span x 20 to 320, so the list closes.
    activateMain(QPoint(700, 500));
    EXPECT_FALSE(w.list->isVisible());
}

TEST(ListForm, ALevelErrorIsShownWithTheNodesBeforeIt) {
    ListWindow w;
    // The third line jumps from level 1 to level 3, which the reader reports as an error.
    w.books.writeBook(5, "Работы\n\tЗапись\n\t\t\tОшибка\nДальше\n");
    tmycombo* p = w.picker(5, 50);
    MsgboxScript script;
    w.list->expand(p);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, QStringLiteral("Invalid level (3) for item \"Ошибка\""));
    EXPECT_EQ(script.shown()[0].caption, QStringLiteral(" Ошибка"));
    EXPECT_EQ(script.shown()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(w.list->isVisible());
    // The two nodes read before the bad line are kept and the list opens with them; the line after
    // the error is not loaded.
    EXPECT_EQ(w.list->book().size(), 2);
    // The override cursor set while reading must be restored after the error message too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ListForm, CtrlClickAndTheDotsButtonOpenTheEditorWhichMakesTheListReadTheBookAgain) {
    ListWindow w;
    Tedit_form editor(&w.main);
    editor.setFolders(&w.books.folders);
    w.list->setEditor(&editor);
    tmycombo* p = w.picker(1, 50);
    p->setValue(QStringLiteral("Подр"));

    w.list->expand(p);
    // Opening and closing once leaves book 1 held in the tree before the editor is used.
    w.list->expand(p);
    EXPECT_EQ(w.list->curbook(), 1);

    // Starts true so that a handler that never ran would fail the check below.
    bool listShown = true;
    // The editor runs modally and blocks the click that opens it, so its checks are queued to run
    // once it is shown.
    test::whenShown(&editor, [&] {
        listShown = w.list->isVisible();
        EXPECT_TRUE(editor.isVisible());
        // The editor opens with the node that the picker's text "Подр" begins with already
        // selected.
        EXPECT_EQ(editor.book().text(
                      editor.findChild<BookTreeWidget*>(QStringLiteral("tvlist"))->selectedIndex()),
                  QStringLiteral("Подразделения"));
        editor.reject();
    });
    // Ctrl with the arrow opens the editor rather than the list, and the list is hidden while the
    // editor is shown.
    QTest::mouseClick(arrow(p), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(listShown);
    EXPECT_FALSE(w.list->isVisible());
    EXPECT_EQ(w.list->curbook(), 1); // cancelled: the tree still holds the book

    // Saved in the editor: the next opening reads the file.
    test::whenShown(&editor, [&] {
        // Insert adds a node to the editor's tree, and "bsave" writes the book.
        QTest::keyClick(editor.findChild<BookTreeWidget*>(QStringLiteral("tvlist")),
                        Qt::Key_Insert);
        QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("bsave")), Qt::LeftButton);
    });
    QTest::mouseClick(p->findChild<QAbstractButton*>(QStringLiteral("dotsbutton")), Qt::LeftButton);
    // After a save, curbook -1 means the list holds no book, so the next expand reads the file
    // again.
    EXPECT_EQ(w.list->curbook(), -1);
    w.list->expand(p);
    // Default book 1 has five nodes, plus the inserted one at index 5.
    EXPECT_EQ(w.list->book().size(), 6);
    EXPECT_EQ(w.list->book().text(5), QStringLiteral("Новая запись"));
}

/*
 * GUI tests for the reference-book editor dialog, driven the way a user drives it. The Editor
 * fixture builds a book folder, a BookStore reading from it and a screen-sized owner holding the
 * BookEditor; open() rereads a book into the store before the form gets it, and tests then press
 * keys, click buttons or send drag events to the tree. Results are checked by flattening the
 * in-memory book or the saved file with outline(). MsgboxScript records each message box the form
 * shows and gives it the answer set last.
 */
#include "core/workspace/firstrun.h"
#include "gui/kit/msgbox.h"
#include "gui/kit/flash.h"
#include "core/refbooks/bookstore.h"
#include "gui/refbooks/bookeditor.h"
#include "gui/refbooks/booktreewidget.h"

#include "support/bookfolders.h"
#include "support/gui.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace zvq;

namespace {

// Flattens a tree into "level:text" pairs joined by '|', so a group A holding a1 reads "0:A|1:a1";
// an empty tree gives an empty string, and book and file compare as plain strings.
QString outline(const BookTree& t) {
    QStringList parts;
    for (int i = 0; i < t.size(); ++i)
        parts << QString::number(t.level(i)) + u':' + t.text(i);
    return parts.join(u'|');
}

// Members are destroyed in reverse order, so owner, and with it the form it parents, goes before
// the store the form points to, and the store before the book folder it reads.
struct Editor {
    test::BookFolders books;
    BookStore store;
    QWidget owner;
    BookEditor* form = nullptr;

    Editor() {
        store.setDatapath(books.folders.datapath);
        // The owner spans the primary screen and is shown active, so the dialog opens over a
        // visible parent.
        owner.setGeometry(QGuiApplication::primaryScreen()->geometry());
        form = new BookEditor(&store, &owner);
        form->setSettingsFolder(books.folders.optspath);
        test::showActive(&owner);
    }

    // Opens book n as the drop-down list hands it over (just read from its file), with
    // the picker's text.
    void open(int n, const QString& value = {}) {
        // Rereading first hands openBook the book exactly as its file holds it, not what an
        // earlier test step left in the store.
        store.reread(n);
        form->openBook(n, value);
        test::showActive(form);
    }

    // Looked up by object name on every call; yields null if the form has no such child.
    BookTreeWidget* tv() const {
        return form->findChild<BookTreeWidget*>(QStringLiteral("tvlist"));
    }
    QString tree() const { return outline(form->book()); }
    QString file(int n) const { return outline(loadBook(books.path(n)).tree); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) const { QTest::keyClick(tv(), k, mods); }
    // The in-place editor of a node's text, while one is open.
    QLineEdit* nameEditor() const {
        // Relies on the line editor holding focus while editing; gives null when no edit is open.
        return tv()->isEditing() ? qobject_cast<QLineEdit*>(QApplication::focusWidget()) : nullptr;
    }
    // Ends the edit in progress with Enter, after typing `name` over the selected text.
    void name(const QString& name = {}) const {
        QLineEdit* editor = nameEditor();
        ASSERT_NE(editor, nullptr);
        test::typeText(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the delegate commits on the next turn of the loop
        ASSERT_FALSE(tv()->isEditing());
    }
    // Any QAbstractButton by object name, so it reaches both the tool buttons and the push
    // buttons.
    void clickButton(const char* name) const {
        QTest::mouseClick(form->findChild<QAbstractButton*>(QString::fromLatin1(name)),
                          Qt::LeftButton);
    }
    // Centre of the row of node `index` in viewport coordinates, where drag events are aimed.
    QPoint centre(int index) const {
        return tv()->visualItemRect(tv()->itemAtIndex(index)).center();
    }

    // Drags the selected node over `target` and drops it there.
    void drop(int target, int* droptargetWhileOver = nullptr) const {
        QMimeData mime;
        mime.setData(QString::fromLatin1(BookTreeWidget::kNodeMimeType), "0");
        // Target -1 aims 5 px from the left and 3 px above the viewport's bottom edge, below the
        // last row, i.e. outside any node.
        const QPoint at = target >= 0 ? centre(target) : QPoint(5, tv()->viewport()->height() - 3);
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(tv()->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(tv()->viewport(), &move);
        if (droptargetWhileOver)
            *droptargetWhileOver = tv()->droptarget();
        QDropEvent dropped(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(tv()->viewport(), &dropped);
    }
};

} // namespace

// Checks captions, tooltips, modality and minimum size, then the layout after a resize to 700x500.
TEST(Editor, LooksAsDesignedAndLaysItselfOut) {
    Editor e;
    e.books.writeBytes(3, defaultBook(3));
    e.open(3);
    BookEditor* f = e.form;
    EXPECT_EQ(f->windowTitle(),
              QStringLiteral(" Редактор справочников [элементы можно двигать мышью]"));
    EXPECT_TRUE(f->isModal());
    EXPECT_EQ(f->minimumSize(), QSize(480, 350));
    auto* lcap = f->findChild<QLabel*>(QStringLiteral("lcap"));
    EXPECT_EQ(lcap->text(), QStringLiteral(" Справочник: Специальности"));
    EXPECT_EQ(lcap->toolTip(), lcap->text());
    EXPECT_EQ(e.tv()->indentation(), 23);
    const std::pair<const char*, const char*> hints[] = {
        {"sbadd", "Новый элемент [Ins]"},
        {"sbedit", "Переименовать элемент [Enter]"},
        {"sbdel", "Удалить элемент [Del]"},
        {"babc", "Упорядочить выбранную группу по алфавиту"},
        {"btsave", "Сохранить справочник [Ctrl+S]"}};
    for (const auto& [name, hint] : hints)
        EXPECT_EQ(f->findChild<QToolButton*>(QString::fromLatin1(name))->toolTip(),
                  QString::fromUtf8(hint));
    EXPECT_EQ(f->findChild<QPushButton*>(QStringLiteral("bcanc"))->text(),
              QStringLiteral("Отмена [Esc]"));
    EXPECT_EQ(f->findChild<QPushButton*>(QStringLiteral("bsave"))->text(),
              QStringLiteral("Сохранить и закрыть"));

    f->resize(700, 500);
    QApplication::processEvents();
    // The tree band runs from y 45 to 447, the buttons sit at y 459 below it, and the 16x16 grip
    // fills the corner at 700-16, 500-16.
    EXPECT_EQ(f->findChild<QWidget*>(QStringLiteral("ptree"))->geometry(), QRect(0, 45, 700, 402));
    EXPECT_EQ(f->findChild<QWidget*>(QStringLiteral("bcanc"))->pos(), QPoint(395, 459));
    const QRect cancel = f->findChild<QWidget*>(QStringLiteral("bcanc"))->geometry();
    EXPECT_EQ(f->findChild<QWidget*>(QStringLiteral("bsave"))->pos(),
              QPoint(cancel.right() + 1 + 9, 459));
    auto* btsave = f->findChild<QWidget*>(QStringLiteral("btsave"));
    // The save tool button keeps a 4 px right margin whatever the width.
    EXPECT_EQ(btsave->x(), 700 - btsave->width() - 4);
    EXPECT_EQ(f->findChild<QWidget*>(QStringLiteral("grip"))->geometry(), QRect(684, 484, 16, 16));
}

// The picker's text selects the node starting with it, adds itself in front when nothing matches,
// and adds nothing when it is blank.
TEST(Editor, OpensOnACopyWithThePickersTextSelectedOrAddedInFront) {
    Editor e;
    e.books.writeBytes(7, defaultBook(7));
    e.open(7, QStringLiteral("ТП"));
    // "ТП" selects the node "ТП 100 РУ 10 кВ" and its parent group comes up expanded.
    EXPECT_EQ(e.form->book().text(e.tv()->selectedIndex()), QStringLiteral("ТП 100 РУ 10 кВ"));
    EXPECT_TRUE(e.tv()->itemAtIndex(0)->isExpanded());
    // The copy went through the scratch file in the settings folder.
    EXPECT_EQ(test::readAll(scratchPath(e.books.folders.optspath)), defaultBook(7));
    e.form->reject();

    // No node matches " абв ", so it becomes a new top-level node at index 0 with its blanks kept
    // as given.
    e.open(7, QStringLiteral(" абв "));
    EXPECT_EQ(e.tv()->selectedIndex(), 0);
    EXPECT_EQ(e.form->book().text(0), QStringLiteral(" абв "));
    EXPECT_EQ(e.form->book().level(0), 0);
    e.key(Qt::Key_Escape);
    EXPECT_FALSE(e.form->isVisible());
    EXPECT_EQ(test::readAll(e.books.path(7)), defaultBook(7)); // cancelled: untouched

    // Only blanks: no node is added and none selected; the book keeps its 9 nodes.
    e.open(7, QStringLiteral("   "));
    EXPECT_EQ(e.tv()->selectedIndex(), -1);
    EXPECT_EQ(e.form->book().size(), 9);
    e.form->reject();

    // A book without a file opens empty (plus the picker's text) and is created by a save.
    e.open(9, QStringLiteral("III"));
    EXPECT_EQ(e.tree(), QStringLiteral("0:III"));
    // Saving creates the missing file of book 9 with the one node in it.
    e.clickButton("bsave");
    EXPECT_FALSE(e.form->isVisible());
    EXPECT_EQ(e.file(9), QStringLiteral("0:III"));
}

// Ins adds a child at the end of the selected node, opens its name editor and leaves the selection
// on the parent.
TEST(Editor, AddsUnderTheSelectionOrAtTheTopLevel) {
    Editor e;
    e.books.writeBytes(1, defaultBook(1));
    e.open(1, QStringLiteral("Организация"));
    e.key(Qt::Key_Insert);
    // The new entry lands at index 2, after "Центральные сети", one level below "Организация".
    EXPECT_EQ(e.tree(), QStringLiteral("0:Организация|1:Центральные сети|1:Новая запись|"
                                       "0:Подразделения|1:Подразделение 1|1:Подразделение 2"));
    EXPECT_TRUE(e.tv()->itemAtIndex(0)->isExpanded());
    EXPECT_EQ(e.tv()->selectedIndex(), 0);
    // The new entry waits for its name; the selection stays, so Ins adds beside it.
    e.name(QStringLiteral("Южные сети"));
    EXPECT_EQ(e.form->book().text(2), QStringLiteral("Южные сети"));
    EXPECT_EQ(e.tv()->selectedIndex(), 0);
    e.key(Qt::Key_Insert);
    e.name();
    EXPECT_EQ(e.form->book().text(3), QStringLiteral("Новая запись"));
    EXPECT_EQ(e.form->book().level(3), 1);

    // Entries under entries are allowed.
    e.tv()->selectIndex(2);
    e.clickButton("sbadd");
    e.name();
    EXPECT_EQ(e.form->book().level(3), 2);

    // A press beside the items clears the selection; Ins then adds at the top level.
    QTest::mouseClick(e.tv()->viewport(), Qt::LeftButton, {},
                      QPoint(5, e.tv()->viewport()->height() - 3));
    EXPECT_EQ(e.tv()->selectedIndex(), -1);
    e.key(Qt::Key_Insert);
    e.name();
    EXPECT_EQ(e.form->book().level(e.form->book().size() - 1), 0);
    EXPECT_EQ(e.form->book().text(e.form->book().size() - 1), QStringLiteral("Новая запись"));

    // Keys with Shift, Ctrl or Alt are not the editor's.
    const int size = e.form->book().size();
    e.key(Qt::Key_Insert, Qt::ShiftModifier);
    e.key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(e.form->book().size(), size);
    // The file still equals the default book, so none of the additions reached disk.
    EXPECT_EQ(e.file(1), outline(parseBook(defaultBook(1)).tree)); // nothing saved
    MsgboxScript answers; // the question about the unsaved edits: No
    e.key(Qt::Key_Escape);
}

// Each case starts editing with a different key, types over the old name and checks the name
// stored in both book and tree.
TEST(Editor, RenamesInPlaceWithRunsOfBlanksReduced) {
    Editor e;
    e.books.writeBook(5, "Виды работ\n\tТекущий ремонт\n");
    e.open(5, QStringLiteral("Текущий"));
    struct Case {
        const char* typed;
        const char* result;
        Qt::Key start;
    } cases[] = {
        {"", " . . . ", Qt::Key_F2},
        {"   ", " ", Qt::Key_Return},
        {"Ремонт  линии   0.4 кВ", "Ремонт линии 0.4 кВ", Qt::Key_F2},
    };
    for (const Case& c : cases) {
        e.tv()->selectIndex(1);
        e.key(c.start);
        ASSERT_TRUE(e.tv()->isEditing()) << c.typed;
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        // Keys of the editor's own while the text is edited belong to the text.
        editor->clear();
        // Insert inside the line editor must not add a node; the size check below shows the book
        // keeps 2 nodes.
        QTest::keyClick(editor, Qt::Key_Insert);
        test::typeText(editor, QString::fromUtf8(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the delegate commits on the next turn of the loop
        EXPECT_FALSE(e.tv()->isEditing());
        EXPECT_EQ(e.form->book().text(1), QString::fromUtf8(c.result)) << c.typed;
        EXPECT_EQ(e.tv()->itemAtIndex(1)->text(0), QString::fromUtf8(c.result)) << c.typed;
        EXPECT_EQ(e.form->book().size(), 2);
    }
    // Escape while editing cancels the edit, not the dialog.
    e.key(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    test::typeText(editor, QStringLiteral("xyz"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(e.form->isVisible());
    EXPECT_EQ(e.form->book().text(1), QStringLiteral("Ремонт линии 0.4 кВ"));
}

// Deletion asks first; No leaves all 5 nodes, Yes removes the node together with its children.
TEST(Editor, DeletesAfterTheQuestion) {
    Editor e;
    e.books.writeBytes(1, defaultBook(1));
    e.open(1, QStringLiteral("Организация"));
    MsgboxScript script;
    script.answer(MsgAnswer::No);
    e.key(Qt::Key_Delete);
    ASSERT_EQ(script.shown().size(), 1u);
    const ShownMessage& m = script.shown()[0];
    EXPECT_EQ(m.owner, e.form);
    EXPECT_EQ(m.text, QStringLiteral("Подтверждаете удаление?   "));
    EXPECT_EQ(m.caption, QStringLiteral(" Подтверждение"));
    EXPECT_EQ(m.icon, MsgIcon::Question);
    EXPECT_EQ(m.buttons, MsgButtons::YesNo);
    EXPECT_EQ(e.form->book().size(), 5);

    script.answer(MsgAnswer::Yes);
    e.clickButton("sbdel");
    // "Организация" and its child are gone, leaving the three nodes of "Подразделения".
    EXPECT_EQ(e.tree(), QStringLiteral("0:Подразделения|1:Подразделение 1|1:Подразделение 2"));
    EXPECT_EQ(e.tv()->selectedIndex(), 0); // the next node takes the selection

    e.tv()->selectIndex(-1);
    e.key(Qt::Key_Delete); // nothing selected: no question
    EXPECT_EQ(script.shown().size(), 2u);
}

// Tabs in the file give the levels: "Юг" holds я, Б (with z and a under it) and а, then "Август"
// follows at the top.
TEST(Editor, SortsTheSelectedGroupOrTheWholeBookAfterTheQuestion) {
    Editor e;
    e.books.writeBook(6, "Юг\n\tя\n\tБ\n\t\tz\n\t\ta\n\tа\nАвгуст\n");
    e.open(6, QStringLiteral("юг"));
    MsgboxScript script;
    script.answer(MsgAnswer::No);
    e.clickButton("babc");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text,
              QStringLiteral("Раздел \"Юг\"  будет отсортирован по алфавиту. Продолжить?   "));
    // Unlike the other questions, this caption begins with two blanks.
    EXPECT_EQ(script.shown()[0].caption, QStringLiteral("  Подтверждение"));
    EXPECT_EQ(script.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(script.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(script.shown()[0].defaultButton, MsgAnswer::No);
    EXPECT_EQ(e.tree(), QStringLiteral("0:Юг|1:я|1:Б|2:z|2:a|1:а|0:Август"));

    script.answer(MsgAnswer::Yes);
    e.clickButton("babc");
    // Only the direct children of "Юг" are reordered, а Б я; the children z and a of "Б" stay as
    // they were.
    EXPECT_EQ(e.tree(), QStringLiteral("0:Юг|1:а|1:Б|2:z|2:a|1:я|0:Август"));
    EXPECT_EQ(e.tv()->selectedIndex(), 0);

    // An entry: the question, then nothing to sort.
    e.tv()->selectIndex(1);
    script.answer(MsgAnswer::Yes);
    e.clickButton("babc");
    EXPECT_EQ(e.tree(), QStringLiteral("0:Юг|1:а|1:Б|2:z|2:a|1:я|0:Август"));

    e.tv()->selectIndex(-1);
    script.answer(MsgAnswer::Yes);
    e.clickButton("babc");
    EXPECT_EQ(script.shown().back().text,
              QStringLiteral("ВНИМАНИЕ! Весь справочник целиком  будет отсортирован по алфавиту. "
                             "Продолжить?   "));
    // With nothing selected every level is sorted: "Август" comes before "Юг" and a before z under
    // "Б".
    EXPECT_EQ(e.tree(), QStringLiteral("0:Август|0:Юг|1:а|1:Б|2:a|2:z|1:я"));
}

// Each case drags one node and checks the outline; the cases run in order, each starting from the
// tree the previous one left.
TEST(Editor, DragsNodesOntoEntriesAndGroups) {
    Editor e;
    e.books.writeBook(8, "A\n\ta1\n\ta2\n\t\ta2x\nB\n\tb1\n");
    e.open(8);
    e.tv()->expandAll();
    struct Case {
        const char* node;
        const char* target; // nullptr: beside the items
        // Onto an entry the node goes before it at that entry's level; onto a group it becomes the
        // group's first child; onto itself, its own descendant or empty space nothing moves.
        const char* outline;
    } cases[] = {
        {"a2", "a1", "0:A|1:a2|2:a2x|1:a1|0:B|1:b1"},    // before an entry
        {"a1", "B", "0:A|1:a2|2:a2x|0:B|1:a1|1:b1"},     // first in a group
        {"A", "a2x", "0:A|1:a2|2:a2x|0:B|1:a1|1:b1"},    // onto its own descendant
        {"a2", "a2", "0:A|1:a2|2:a2x|0:B|1:a1|1:b1"},    // onto itself
        {"b1", nullptr, "0:A|1:a2|2:a2x|0:B|1:a1|1:b1"}, // outside any node
        {"a2x", "b1", "0:A|1:a2|0:B|1:a1|1:a2x|1:b1"},   // up a level, before an entry
    };
    // Index of the first node with this text, or -1 when none has it.
    auto indexOf = [&](const char* text) {
        for (int i = 0; i < e.form->book().size(); ++i)
            if (e.form->book().text(i) == QString::fromUtf8(text))
                return i;
        return -1;
    };
    for (const Case& c : cases) {
        e.tv()->selectIndex(indexOf(c.node));
        const int target = c.target ? indexOf(c.target) : -1;
        // -2 cannot be a drop target, so the check below proves droptarget() was read while over
        // the node, including -1 outside any node.
        int over = -2;
        e.drop(target, &over);
        EXPECT_EQ(over, target) << c.node;
        EXPECT_EQ(e.tv()->droptarget(), -1);
        EXPECT_EQ(e.tree(), QString::fromUtf8(c.outline))
            << c.node << " onto " << (c.target ? c.target : "-");
        // The moved node keeps the selection wherever it ends up.
        EXPECT_EQ(e.form->book().text(e.tv()->selectedIndex()), QString::fromUtf8(c.node));
        // Expanding again keeps every row visible, so the next case's target has a row rect to aim
        // at.
        e.tv()->expandAll();
    }
}

TEST(Editor, SavesWithCtrlSAndKeepsWhatWasSavedOnCancel) {
    Editor e;
    e.books.writeBytes(2, defaultBook(2));
    const QByteArray before = test::readAll(e.books.path(2));
    // Counts bookChanged signals; the first argument of each is the book number.
    QSignalSpy saves(&e.store, &BookStore::bookChanged);
    QColor flashed;
    MsgboxScript script;
    script.answer(MsgAnswer::No);
    // The lambda runs once the dialog is shown; edit() returns only after it closes, so the checks
    // on saves and file follow it.
    test::whenShown(e.form, [&] {
        e.tv()->selectIndex(-1);
        e.key(Qt::Key_Insert);
        // Saved while the new entry's name is typed: with that name.
        test::typeText(e.nameEditor(), QStringLiteral("Мастер"));
        // Ctrl+S commits the half-typed name "Мастер" first and saves with it, so the file gains
        // exactly one node.
        e.key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(e.tv()->isEditing());
        EXPECT_TRUE(e.form->isVisible()); // the dialog stays open
        // The tree flashes light grey for a moment.
        if (auto* flash = e.tv()->findChild<Flash*>()) {
            EXPECT_EQ(flash->geometry(), e.tv()->rect());
            flashed = flash->grab().toImage().pixelColor(5, 5);
        }
        // This second entry is never saved: Escape asks, the scripted No closes, and the file
        // keeps only "Мастер" added.
        e.key(Qt::Key_Insert); // not saved
        e.name();
        e.key(Qt::Key_Escape); // the question: No
    });
    e.form->edit(2, QString());
    ASSERT_EQ(script.shown().size(), 1u);
    ASSERT_EQ(saves.count(), 1);
    EXPECT_EQ(saves.front().front().toInt(), 2);
    EXPECT_EQ(flashed, QColor(221, 221, 221));
    const BookTree file = loadBook(e.books.path(2)).tree;
    EXPECT_EQ(file.size(), parseBook(before).tree.size() + 1);
    EXPECT_EQ(file.text(file.size() - 1), QStringLiteral("Мастер"));
    // The store is updated with the saved tree, not only the file.
    EXPECT_EQ(e.store.book(2).tree, file) << "the store holds what was saved";

    // Closing without any edit asks nothing and saves nothing.
    test::whenShown(e.form, [&] { e.clickButton("bcanc"); });
    e.form->edit(2, QString());
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(script.shown().size(), 1u);
}

// Esc, "Отмена" and the close box with edits not yet saved ask first: Yes saves and
// closes, No closes and loses them, Cancel stays with them. Without edits (the picker's
// text put in front is none) nothing is asked.
TEST(Editor, ClosingWithUnsavedEditsAsksWhetherToSaveThem) {
    // Each case pairs a way of closing with the answer to the save question; answers other than
    // Cancel close the dialog.
    struct Case {
        const char* how;
        MsgAnswer answer;
    } cases[] = {
        {"Esc", MsgAnswer::Yes},  {"Esc", MsgAnswer::No},        {"Esc", MsgAnswer::Cancel},
        {"bcanc", MsgAnswer::No}, {"close box", MsgAnswer::Yes}, {"close box", MsgAnswer::Cancel},
    };
    for (const Case& c : cases) {
        // Label for failure messages: how the dialog was closed and the answer's numeric value.
        const std::string how = std::string(c.how) + " " + std::to_string(int(c.answer));
        Editor e;
        e.books.writeBytes(1, defaultBook(1));
        const QString before = e.file(1);
        auto close = [&] {
            if (c.how == std::string("Esc"))
                e.key(Qt::Key_Escape);
            else if (c.how == std::string("bcanc"))
                e.clickButton("bcanc");
            else
                e.form->close();
        };

        MsgboxScript script;
        e.open(1, QStringLiteral("нет такого"));
        close();
        EXPECT_TRUE(script.shown().empty()) << how;
        EXPECT_FALSE(e.form->isVisible()) << how;

        // Same fixture: "Центральные" selects node 1, which F2 then renames.
        e.open(1, QStringLiteral("Центральные"));
        e.key(Qt::Key_F2);
        test::typeText(e.nameEditor(), QStringLiteral("Западные сети"));
        script.answer(c.answer);
        close(); // the name being typed counts as typed
        ASSERT_EQ(script.shown().size(), 1u) << how;
        const ShownMessage& asked = script.shown()[0];
        EXPECT_EQ(asked.text, QStringLiteral("Сохранить изменения в справочнике?"));
        EXPECT_EQ(asked.caption, QStringLiteral(" Подтверждение"));
        EXPECT_EQ(asked.icon, MsgIcon::Question);
        EXPECT_EQ(asked.buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(asked.owner, e.form);
        EXPECT_EQ(e.form->isVisible(), c.answer == MsgAnswer::Cancel) << how;
        EXPECT_EQ(e.form->book().text(1), QStringLiteral("Западные сети")) << how;
        // Only Yes writes the renamed book; No and Cancel leave the file as it was before any
        // edit.
        EXPECT_EQ(e.file(1), c.answer == MsgAnswer::Yes ? outline(e.form->book()) : before) << how;
        // Cancel keeps the edits unsaved, so a second close asks again, and No then closes.
        if (c.answer == MsgAnswer::Cancel) { // still asks while the edits are not saved
            script.answer(MsgAnswer::No);
            close();
            EXPECT_EQ(script.shown().size(), 2u) << how;
            EXPECT_FALSE(e.form->isVisible()) << how;
        }
    }
}

// The rename editor, opened at once for a new entry, shows dark text on a light ground,
// its text selected to be typed over.
TEST(Editor, ANewEntryWaitsForItsNameInAReadableEditor) {
    // Brightness 0..255 through qGray.
    auto luminance = [](QColor c) { return qGray(c.rgb()); };
    Editor e;
    e.books.writeBytes(1, defaultBook(1));
    e.open(1, QStringLiteral("Организация"));
    e.key(Qt::Key_Insert);
    QLineEdit* editor = e.nameEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Новая запись"));
    EXPECT_EQ(editor->selectedText(), editor->text());
    // The editor opens over the new row, index 2.
    EXPECT_EQ(e.tv()->itemAt(editor->geometry().center()), e.tv()->itemAtIndex(2));

    // Checked once with the text selected as it opens and once after deselecting, so both the
    // selection highlight and the normal ground stay readable.
    for (const bool selected : {true, false}) {
        if (!selected)
            editor->deselect();
        const QImage img = editor->grab().toImage();
        // Along the text (the caret stands after it): the ink is the darkest pixel, the
        // ground the commonest colour.
        const QRect inside = editor->rect().adjusted(3, 3, -3, -3);
        const int textWidth = editor->fontMetrics().horizontalAdvance(editor->text());
        int darkest = 255;
        std::map<QRgb, int> along;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left() + 2; x < inside.left() + textWidth - 4; ++x) {
                darkest = std::min(darkest, luminance(img.pixelColor(x, y)));
                ++along[img.pixel(x, y)];
            }
        const auto commonest = std::max_element(
            along.begin(), along.end(), [](auto& a, auto& b) { return a.second < b.second; });
        ASSERT_NE(commonest, along.end());
        // A ground brighter than 180 and ink darker than 90 mean dark text on a light ground.
        EXPECT_GT(luminance(QColor(commonest->first)), 180) << "selected " << selected;
        EXPECT_LT(darkest, 90) << "selected " << selected;
    }
    e.name();
}

TEST(Editor, AFailedSaveIsReportedAndTheEditsStayOnScreen) {
    Editor e;
    e.books.writeBytes(1, defaultBook(1));
    e.open(1);
    // The datapath now points at a folder that does not exist, so the save fails.
    e.store.setDatapath(e.books.box.path() + QStringLiteral("/missing/"));
    MsgboxScript script;
    e.key(Qt::Key_Insert);
    e.clickButton("bsave");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].caption, QStringLiteral(" Ошибка"));
    EXPECT_EQ(script.shown()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(e.form->isVisible());
    // The dialog stays open with the unsaved book: 5 nodes plus the one just inserted.
    EXPECT_EQ(e.form->book().size(), 6);
}

// The popup menu lists its actions with shortcuts; rename and delete are enabled only while a node
// is selected.
TEST(Editor, PopupMenuOffersRenameAndDeleteOnlyForASelectedNode) {
    Editor e;
    e.books.writeBytes(1, defaultBook(1));
    e.open(1, QStringLiteral("Организация"));
    auto* lpop = e.form->findChild<QMenu*>(QStringLiteral("lpop"));
    QStringList texts;
    for (QAction* a : lpop->actions())
        texts << (a->isSeparator() ? QStringLiteral("-")
                                   : a->text() + u'/' + a->shortcut().toString());
    EXPECT_EQ(
        texts.join(u','),
        QStringLiteral("Новый/Ins,Переименовать/F2,Удалить/Del,-,Сортировать/,Сохранить/Ctrl+S"));
    // Opens the menu via the tree's request signal, reads one digit per non-separator action (1
    // enabled, 0 disabled) and hides it again.
    auto enabled = [&] {
        emit e.tv()->customContextMenuRequested(QPoint(5, 5));
        QString s;
        for (QAction* a : lpop->actions())
            if (!a->isSeparator())
                s += a->isEnabled() ? u'1' : u'0';
        lpop->hide();
        return s;
    };
    EXPECT_EQ(enabled(), QStringLiteral("11111"));
    e.tv()->selectIndex(-1);
    // With nothing selected only Новый, Сортировать and Сохранить stay enabled.
    EXPECT_EQ(enabled(), QStringLiteral("10011"));
}

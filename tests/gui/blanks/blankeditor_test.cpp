#include "core/blanks/blankfile.h"
#include "gui/blanks/blankcanvas.h"
#include "gui/blanks/blankeditor.h"
#include "gui/blanks/fontdialog.h"
#include "gui/kit/msgbox.h"

#include "openeditor.h"
#include "support/blankelement.h"
#include "support/gui.h"
#include "support/sandbox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

using namespace zvq;
using Rec = test::BlankElement;
using test::whenModal;

namespace {

// The editor driven through its sheet's own coordinates.
struct Editor : test::OpenEditor {
    std::vector<BlankRecord> original;

    explicit Editor(std::vector<BlankRecord> records) : OpenEditor(records), original(std::move(records)) {}
    // A point of the sheet in the canvas.
    QPoint at(int x, int y) const { return canvas()->toCanvas(QRect(x, y, 1, 1)).topLeft(); }
    void click(int x, int y) { QTest::mouseClick(canvas(), Qt::LeftButton, {}, at(x, y)); }
    void drag(QPoint from, QPoint to) {
        QTest::mouseMove(canvas(), at(from.x(), from.y()));
        QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from.x(), from.y()));
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(canvas(), at(from.x() + (to.x() - from.x()) * i / 10, from.y() + (to.y() - from.y()) * i / 10));
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(to.x(), to.y()));
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : canvas(), Qt::Key(k), mods);
    }
};

std::vector<BlankRecord> sample() {
    return {Rec(25, 100, 726, 300).black(),
            Rec(30, 110, 200, 20).text("Работу начать: "),
            Rec(240, 110, 100, 20).templateName("ДатаНач"),
            Rec(30, 140, 300, 20).text("Производителю работ"),
            Rec(30, 1200, 300, 20).text("Оборот")};
}

// The session a user goes through: every change lands in the file, nothing else.
TEST(BlankEditor, AnEditingSessionSavesExactlyItsChanges) {
    Editor e(sample());
    QSignalSpy saves(&e.editor, &BlankEditor::saved);

    // Select "Работу начать: ", three pixels right, two taller.
    e.click(100, 115);
    EXPECT_EQ(e.editor.coordsText(), "30 , 110     200 * 20");
    for (int i = 0; i < 3; ++i)
        e.key(Qt::Key_Right, Qt::ControlModifier);
    e.key(Qt::Key_Down, Qt::ShiftModifier);
    e.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(e.editor.coordsText(), "33 , 110     200 * 22");

    // Drag "Производителю работ" by its top strip: the first press only selects.
    e.click(100, 145);
    e.drag({100, 142}, {140, 182});
    EXPECT_EQ(e.doc().element(e.doc().elementList()[3]).rect.topLeft(), QPoint(70, 180));

    // A new element at the menu's place, typed into.
    e.doc().clearSelection();
    e.editor.newElement();
    const int fresh = e.doc().selected();
    ASSERT_GE(fresh, 0);
    e.key(Qt::Key_Escape); // nothing lies behind it: it stays selected
    EXPECT_EQ(e.doc().selected(), fresh);
    QTest::mouseDClick(e.canvas(), Qt::LeftButton, {}, e.at(50, 30));
    auto* inplace = e.canvas()->findChild<QPlainTextEdit*>("inplace");
    ASSERT_TRUE(inplace->isVisible());
    test::typeText(inplace, "Новый");
    EXPECT_EQ(e.doc().element(fresh).text, "Новый");

    // The date template becomes fixed text, then a template again, and takes "Номер".
    e.click(260, 115);
    e.click(260, 115);
    const int date = e.doc().elementList()[2];
    ASSERT_EQ(e.doc().selected(), date);
    e.key(Qt::Key_F8);
    EXPECT_FALSE(e.doc().element(date).isTemplate());
    e.key(Qt::Key_F8);
    ASSERT_TRUE(e.doc().element(date).isTemplate());
    // The marker opens the list; "Номер" is chosen with Enter.
    e.click(100 + 240 - 14, 115);
    QWidget* list = e.editor.templateList();
    ASSERT_TRUE(list->isVisible());
    auto* names = list->findChild<QListWidget*>("cb_labels");
    EXPECT_EQ(names->currentRow(), 0); // an empty text preselects the first name
    names->setCurrentItem(names->findItems("Номер", Qt::MatchExactly).first());
    EXPECT_FALSE(list->findChild<QLabel*>("lhelp")->text().isEmpty());
    QTest::keyClick(names, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(e.doc().element(date).text, "Номер");

    // A bigger bold font for "Оборот", through the dialog.
    const int back = e.doc().elementList()[4];
    e.doc().select(back);
    whenModal([&] {
        FontDialog* d = e.editor.fontDialog();
        EXPECT_EQ(d->windowTitle(), " Шрифт элемента");
        auto* size = d->findChild<QComboBox*>("cb_sz");
        auto* style = d->findChild<QComboBox*>("cb_st");
        EXPECT_EQ(size->currentText(), "10");
        EXPECT_EQ(style->currentText(), "Обычный ");
        size->setCurrentIndex(4);
        emit size->activated(4);
        style->setCurrentIndex(1);
        emit style->activated(1);
        EXPECT_EQ(e.doc().element(back).size, 12); // shown at once
        d->findChild<QPushButton*>("Button1")->click();
    });
    e.editor.chooseFont();

    // "Оборот" to the back, then save; the window's keys work once it is active again
    // (the offscreen platform leaves the closed dialog active).
    e.editor.sendToBack();
    EXPECT_TRUE(e.doc().modified());
    test::showActive(&e.editor);
    QTest::keyClick(e.canvas(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(e.doc().modified());
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0][0].toString(), e.path);

    const auto r = e.saved();
    ASSERT_EQ(r.size(), 6u);
    // Back to front: "Оборот" first, then the file's order, the new element last.
    EXPECT_EQ(r[0].textString(), "Оборот");
    EXPECT_EQ(r[0].size, 12);
    EXPECT_EQ(r[0].bold, 1);
    EXPECT_EQ(r[0].top, 1200);
    EXPECT_EQ(r[1].black, 1);
    EXPECT_EQ((QRect(r[1].left, r[1].top, r[1].width, r[1].height)), QRect(25, 100, 726, 300));
    EXPECT_EQ((QRect(r[2].left, r[2].top, r[2].width, r[2].height)), QRect(33, 110, 200, 22));
    EXPECT_EQ(r[3].textString(), "Номер");
    EXPECT_EQ(r[3].kind, 2);
    EXPECT_EQ((QPoint(r[4].left, r[4].top)), QPoint(70, 180));
    EXPECT_EQ(r[4].textString(), "Производителю работ");
    EXPECT_EQ(r[5].textString(), "Новый");
    EXPECT_EQ((QRect(r[5].left, r[5].top, r[5].width, r[5].height)), QRect(0, 0, 200, 50));
    EXPECT_EQ(r[5].fontName(), "Arial");
    EXPECT_EQ(r[5].size, 10);
}

// The list offers what this machine has, nothing assumed: an element's own font that is
// missing shows only for that element.
TEST(BlankEditor, TheFontListOffersInstalledFamiliesOnly) {
    const QStringList installed = QFontDatabase::families();
    const QStringList offered = FontDialog::families();
    ASSERT_FALSE(offered.isEmpty());
    for (const QString& family : offered)
        EXPECT_TRUE(installed.contains(family)) << family.toStdString();

    Editor e({Rec(30, 110, 200, 20).text("а").font("Нет такого шрифта")});
    e.doc().select(e.doc().elementList()[0]);
    whenModal([&] {
        auto* box = e.editor.fontDialog()->findChild<QComboBox*>("cb_fb");
        EXPECT_EQ(box->currentText(), "Нет такого шрифта");
        EXPECT_EQ(box->count(), offered.size() + 1);
        e.editor.fontDialog()->reject();
    });
    e.editor.chooseFont();
    whenModal([&] {
        auto* box = e.editor.fontDialog()->findChild<QComboBox*>("cb_fb");
        EXPECT_EQ(box->count(), offered.size());
        e.editor.fontDialog()->reject();
    });
    e.doc().setFont(e.doc().elementList()[0], {offered.front(), 10, false});
    e.editor.chooseFont();
}

TEST(BlankEditor, CancelledFontDialogLeavesTheElementAsItWas) {
    Editor e(sample());
    const int id = e.doc().elementList()[1];
    e.doc().select(id);
    const BlankDocument::Font was = e.doc().font(id);
    whenModal([&] {
        FontDialog* d = e.editor.fontDialog();
        auto* family = d->findChild<QComboBox*>("cb_fb");
        EXPECT_EQ(family->currentText(), "Arial");
        for (int i = 1; i <= 3 && i < family->count(); ++i) {
            family->setCurrentIndex(i);
            emit family->activated(i);
            EXPECT_EQ(e.doc().font(id).name, family->itemText(i));
        }
        d->findChild<QPushButton*>("Button2")->click();
    });
    e.editor.chooseFont();
    EXPECT_EQ(e.doc().font(id), was);
    EXPECT_FALSE(e.doc().modified());
}

TEST(BlankEditor, ClosingAsksAfterAnyChangeOfText) {
    Editor e(sample());
    // Closing an unchanged blank asks nothing.
    EXPECT_TRUE(e.editor.close());
    EXPECT_TRUE(e.messages.shown().empty());

    e.editor.show();
    e.doc().select(e.doc().elementList()[1]);
    e.editor.canvas()->setFocus();
    e.key(Qt::Key_A); // typing starts in place, at the end of the text
    auto* inplace = e.canvas()->findChild<QPlainTextEdit*>("inplace");
    ASSERT_TRUE(inplace->isVisible());
    QSignalSpy mark(&e.doc(), &BlankDocument::modifiedChanged);
    test::typeText(inplace, "бв");
    EXPECT_EQ(e.doc().element(e.doc().elementList()[1]).text, "Работу начать: aбв");
    EXPECT_TRUE(e.doc().modified()); // letters alone are a change
    EXPECT_TRUE(mark.isEmpty());     // announced already, with the first letter
    QTest::keyClick(inplace, Qt::Key_Backspace);
    EXPECT_EQ(e.doc().element(e.doc().elementList()[1]).text, "Работу начать: aб");
    e.messages.answer(MsgAnswer::Cancel);
    EXPECT_FALSE(e.editor.close());
    ASSERT_EQ(e.messages.shown().size(), 1u);
    EXPECT_EQ(e.messages.shown()[0].text, "В бланке есть изменения. Сохранить?   ");
    EXPECT_EQ(e.messages.shown()[0].caption, " Бланк");
    EXPECT_EQ(e.messages.shown()[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(e.editor.isVisible());
    e.messages.answer(MsgAnswer::No);
    EXPECT_TRUE(e.editor.close());
    EXPECT_FALSE(e.doc().modified());
    EXPECT_EQ(e.saved()[1].textString(), "Работу начать: "); // nothing was written
}

// The mark on the status bar follows the document, whatever key or command changed it.
TEST(BlankEditor, TheModifiedMarkFollowsEveryChangeAndItsUndo) {
    Editor e(sample());
    QSignalSpy mark(&e.doc(), &BlankDocument::modifiedChanged);
    e.doc().select(e.doc().elementList()[1]);
    e.canvas()->setFocus();
    e.key(Qt::Key_Return); // a line break typed in place
    auto* inplace = e.canvas()->findChild<QPlainTextEdit*>("inplace");
    ASSERT_TRUE(inplace->isVisible());
    EXPECT_EQ(e.doc().element(e.doc().elementList()[1]).text, "Работу начать: \r\n");
    ASSERT_EQ(mark.size(), 1);
    EXPECT_TRUE(mark[0][0].toBool());
    // Ctrl+Z in the text box is the window's undo: back to the saved text, the mark gone.
    QTest::keyClick(inplace, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.doc().element(e.doc().elementList()[1]).text, "Работу начать: ");
    ASSERT_EQ(mark.size(), 2);
    EXPECT_FALSE(mark[1][0].toBool());
    EXPECT_FALSE(e.doc().modified());
}

TEST(BlankEditor, SaveWithoutAccessKeepsTheChanges) {
    Editor e(sample());
    e.doc().select(e.doc().elementList()[1]);
    e.key(Qt::Key_Right, Qt::ControlModifier);
    QFile::setPermissions(e.path, QFile::ReadOwner);
    e.editor.save();
    ASSERT_EQ(e.messages.shown().size(), 1u);
    EXPECT_EQ(e.messages.shown()[0].text, "Невозможно сохранить - нет доступа!   ");
    EXPECT_EQ(e.messages.shown()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(e.doc().modified());
}

TEST(BlankEditor, DeleteAndRevertAsk) {
    Editor e(sample());
    e.click(100, 145);
    e.key(Qt::Key_Delete, Qt::ControlModifier); // unanswered: No
    ASSERT_EQ(e.messages.shown().size(), 1u);
    EXPECT_EQ(e.messages.shown().back().text, "Удалить выделенный элемент?   ");
    EXPECT_EQ(e.doc().count(), 5);
    e.messages.answer(MsgAnswer::Yes);
    e.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(e.doc().count(), 4);
    EXPECT_EQ(e.editor.coordsText(), "нет выделенных");

    // Going back to the last save asks, from the toolbar and from the menu.
    e.messages.answer(MsgAnswer::Yes);
    e.editor.findChild<QToolButton*>("sb10")->click();
    ASSERT_EQ(e.messages.shown().size(), 3u);
    EXPECT_EQ(e.messages.shown().back().text, "Вернуться к последнему сохранению?");
    EXPECT_EQ(e.doc().count(), 5);
    EXPECT_FALSE(e.doc().modified());
    e.doc().select(e.doc().elementList()[0]);
    e.editor.toggleBlack();
    e.messages.answer(MsgAnswer::Yes);
    e.editor.findChild<QAction*>("pen_revert")->trigger();
    EXPECT_EQ(e.messages.shown().size(), 4u);
    EXPECT_TRUE(e.doc().element(e.doc().elementList()[0]).black);

    // A revert that cannot read the file says so and keeps what is on screen.
    e.doc().select(e.doc().elementList()[0]);
    e.editor.toggleBlack();
    QFile::remove(e.path);
    e.messages.answer(MsgAnswer::Yes);
    e.editor.revert();
    ASSERT_EQ(e.messages.shown().size(), 6u);
    EXPECT_EQ(e.messages.shown().back().text,
              "Не удалось вернуться к последнему сохранению: файл бланка не найден или поврежден.");
    EXPECT_EQ(e.messages.shown().back().icon, MsgIcon::Error);
    EXPECT_FALSE(e.doc().element(e.doc().elementList()[0]).black);
    EXPECT_TRUE(e.doc().modified());
}

// Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, one step each; the menu names the step.
TEST(BlankEditor, UndoAndRedoByKeysAndMenu) {
    Editor e(sample());
    const int id = e.doc().elementList()[3];
    e.doc().select(id);
    e.canvas()->setFocus();
    e.key(Qt::Key_Right, Qt::ControlModifier);
    e.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(e.doc().element(id).rect, QRect(31, 140, 300, 21));
    auto* undo = e.editor.findChild<QAction*>("pen_undo");
    auto* redo = e.editor.findChild<QAction*>("pen_redo");
    EXPECT_EQ(undo->text(), "Отменить: размер элемента");
    EXPECT_EQ(redo->text(), "Повторить");
    EXPECT_FALSE(redo->isEnabled());

    e.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.doc().element(id).rect, QRect(31, 140, 300, 20));
    EXPECT_EQ(redo->text(), "Повторить: размер элемента");
    e.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.doc().element(id).rect, QRect(30, 140, 300, 20));
    EXPECT_FALSE(e.doc().modified());
    EXPECT_EQ(undo->text(), "Отменить");
    EXPECT_FALSE(undo->isEnabled());
    e.key(Qt::Key_Y, Qt::ControlModifier);
    e.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e.doc().element(id).rect, QRect(31, 140, 300, 21));
    EXPECT_TRUE(e.messages.shown().empty());

    // A deleted element comes back where it was in the file.
    e.doc().select(id);
    e.messages.answer(MsgAnswer::Yes);
    e.editor.deleteSelected();
    EXPECT_EQ(e.doc().count(), 4);
    undo->trigger();
    EXPECT_EQ(e.doc().count(), 5);
    e.editor.save();
    const auto r = e.saved();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[3].textString(), "Производителю работ");
    EXPECT_EQ((QRect(r[3].left, r[3].top, r[3].width, r[3].height)), QRect(31, 140, 300, 21));
}

// Inside a white text element the mouse and the arrows work on its text.
TEST(BlankEditor, AClickPlacesTheCaretAndADoubleClickSelectsAWord) {
    Editor e({Rec(30, 110, 300, 40).text("Работу начать сейчас")});
    auto* inplace = e.canvas()->findChild<QPlainTextEdit*>("inplace");
    const int id = e.doc().elementList()[0];
    // The caret goes where the text was clicked, already at the first click.
    const QFontMetrics metrics(e.canvas()->elementFont(e.doc().element(id)));
    const int x = 30 + 1 + metrics.horizontalAdvance("Работу нач");
    e.click(x, 123); // on the first line
    ASSERT_TRUE(inplace->isVisible());
    EXPECT_EQ(e.doc().selected(), id);
    EXPECT_NEAR(inplace->textCursor().position(), 10, 1);
    const int at = inplace->textCursor().position();
    e.key(Qt::Key_Left);
    e.key(Qt::Key_Left);
    EXPECT_EQ(inplace->textCursor().position(), at - 2);
    e.key(Qt::Key_Right);
    EXPECT_EQ(inplace->textCursor().position(), at - 1);
    EXPECT_EQ(e.doc().element(id).rect, QRect(30, 110, 300, 40)); // arrows alone move no element
    test::typeText(inplace, "ё");
    EXPECT_EQ(e.doc().element(id).text, QString("Работу начать сейчас").insert(at - 1, u'ё'));

    // A double click selects the word under it.
    const int word = 30 + 1 + metrics.horizontalAdvance("Работу начать сей");
    test::doubleClick(inplace->viewport(), inplace->viewport()->mapFrom(e.canvas(), e.at(word, 123)));
    EXPECT_EQ(inplace->textCursor().selectedText(), "сейчас");

    // The left edge still drags the element, typing ends.
    e.drag({32, 130}, {52, 150});
    EXPECT_EQ(e.doc().element(id).rect, QRect(50, 130, 300, 40));
    EXPECT_FALSE(inplace->isVisible());
}

// Another blank opened over unsaved changes asks first; Cancel keeps them.
TEST(BlankEditor, OpeningAnotherBlankAsksAboutChanges) {
    Editor e(sample());
    const QString other = e.box.write("Другой.zvqb", deflateblank(std::vector<BlankRecord>{Rec(1, 1, 40, 20)}));
    e.doc().select(e.doc().elementList()[0]);
    e.editor.toggleBlack();
    e.messages.answer(MsgAnswer::Cancel);
    EXPECT_FALSE(e.editor.openBlank("Другой", other));
    ASSERT_EQ(e.messages.shown().size(), 1u);
    EXPECT_EQ(e.messages.shown()[0].text, "В бланке есть изменения. Сохранить?   ");
    EXPECT_EQ(e.doc().count(), 5);
    EXPECT_EQ(e.editor.windowTitle(), " Акт");

    e.messages.answer(MsgAnswer::Yes);
    EXPECT_TRUE(e.editor.openBlank("Другой", other));
    EXPECT_EQ(e.doc().count(), 1);
    EXPECT_EQ(e.editor.windowTitle(), " Другой");
    EXPECT_EQ(e.saved()[0].black, 0); // the changes went into their own file
}

// A blank of more records than the editor holds opens read-only and says why.
TEST(BlankEditor, ALongBlankOpensReadOnlyWithAMessage) {
    std::vector<BlankRecord> records;
    for (int i = 0; i < 600; ++i)
        records.push_back(Rec(10 + i % 700, 10 + i * 3, 40, 12).text("э"));
    test::Sandbox box;
    MsgboxScript messages;
    const QString path = box.write("Длинный.zvqb", deflateblank(records));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray was = file.readAll();
    file.close();
    BlankEditor editor;
    ASSERT_TRUE(editor.openBlank("Длинный", path));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "В бланке 600 записей, а редактор вмещает не больше 513. Бланк открыт только для просмотра: "
              "сохранение обрезало бы его до 513 записей.");
    EXPECT_FALSE(editor.canvas()->isEnabled());
    EXPECT_FALSE(editor.findChild<QToolButton*>("sb11")->isEnabled());
    EXPECT_TRUE(editor.findChild<QToolButton*>("sb12")->isEnabled());
    editor.save();
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, "Бланк открыт только для просмотра: сохранение обрезало бы его.");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), was);
    EXPECT_TRUE(editor.close());
}

TEST(BlankEditor, AFullBlankRefusesAnotherElement) {
    std::vector<BlankRecord> many(BlankDocument::kMaxElements, Rec(10, 10, 40, 20));
    Editor e(many);
    e.doc().select(e.doc().elementList()[0]);
    e.editor.cloneSelected();
    e.doc().clearSelection();
    e.editor.newElement();
    ASSERT_EQ(e.messages.shown().size(), 2u);
    EXPECT_EQ(e.messages.shown()[0].caption, " Бланк");
    EXPECT_TRUE(e.messages.shown()[0].text.contains("513"));
    EXPECT_EQ(e.doc().count(), BlankDocument::kMaxElements);
}

TEST(BlankEditor, MenuStatesFollowTheSelection) {
    Editor e(sample());
    const auto enabled = [&](const char* name) { return e.editor.findChild<QAction*>(name)->isEnabled(); };
    EXPECT_TRUE(enabled("pen_newblock"));
    EXPECT_FALSE(enabled("pen_clone"));
    e.click(5 + 25, 300); // on the black frame
    EXPECT_FALSE(enabled("pen_newblock"));
    EXPECT_TRUE(enabled("pen_black"));
    EXPECT_FALSE(enabled("pen_font"));
    EXPECT_FALSE(enabled("pen_label"));
    e.click(260, 115); // the template
    EXPECT_TRUE(enabled("pen_font"));
    EXPECT_TRUE(e.editor.findChild<QAction*>("pen_label")->isChecked());
}

} // namespace

namespace {

TEST(BlankEditor, ArrangeTakesTheLeftHalfOfTheWorkArea) {
    Editor e(sample());
    e.editor.arrangeWindows(); // unanswered: No
    EXPECT_EQ(e.messages.shown().back().text, "Выстроить окна для просмотра изменений?");
    EXPECT_EQ(e.messages.shown().back().caption, " Бланк");
    e.messages.answer(MsgAnswer::Yes);
    e.editor.arrangeWindows();
    const QRect area = e.editor.screen()->availableGeometry();
    EXPECT_EQ(e.editor.geometry(), QRect(area.left(), area.top(), area.width() / 2, area.height()));
}

TEST(BlankEditor, KeysScrollOnlyWithoutASelectionAndThePointerOverTheSheet) {
    Editor e(sample());
    QScrollBar* bar = e.editor.scrollArea()->verticalScrollBar();
    QCursor::setPos(e.editor.scrollArea()->mapToGlobal(QPoint(100, 100)));
    e.key(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), 250);
    e.key(Qt::Key_Up);
    EXPECT_EQ(bar->value(), 200);
    e.key(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    e.key(Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);

    // With a selection the keypad's arrows (NumLock on) move the element instead.
    e.click(100, 115);
    QTest::keyClick(e.canvas(), Qt::Key_6, Qt::ControlModifier | Qt::KeypadModifier);
    QTest::keyClick(e.canvas(), Qt::Key_2, Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_EQ(e.editor.coordsText(), "31 , 110     200 * 21");
    e.key(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), 0);
}

} // namespace

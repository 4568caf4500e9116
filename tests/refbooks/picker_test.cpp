/*
 * Tests for tmycombo, the one-line picker. They cover its fixed layout and arrow glyph, its
 * 255-character value and OnChange signal, and the completion shown in a second line edit
 * "completionbox" from the picker's book file. They also cover how Enter moves focus between
 * pickers until a "start" or "stop" hint, the keys and buttons that emit OnExpand or OnShowList,
 * PageUp and PageDown on a tab widget, and caching of the book's lines. PickerWindow stacks
 * pickers in a vertical layout, shows the window active and focuses the first picker, so
 * keystrokes reach its text box.
 */
#include "workspace/firstrun.h"
#include "refbooks/ui/picker.h"

#include "bookfixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zvq;

namespace {

QLineEdit* completionBox(tmycombo* p) {
    return p->findChild<QLineEdit*>(QStringLiteral("completionbox"));
}

// A window with pickers one under the other, as the permit pages hold them.
struct PickerWindow {
    test::BookFolders books;
    QWidget window;
    std::vector<tmycombo*> pickers;

    // No book file is written here; each test writes the book it needs, and by default every
    // picker reads book 2.
    explicit PickerWindow(int count = 1, int book = 2) {
        auto* lay = new QVBoxLayout(&window);
        for (int i = 0; i < count; ++i) {
            auto* p = new tmycombo(&window);
            p->setObjectName(QStringLiteral("cb%1").arg(i));
            p->setTag(book);
            p->setFolders(&books.folders);
            p->setFixedSize(300, 24);
            lay->addWidget(p);
            pickers.push_back(p);
        }
        // Each picker gets 40 px of height plus a 20 px margin, enough for the layout to show them
        // all.
        window.resize(340, 40 * count + 20);
        test::showActive(&window);
        pickers.front()->setFocus();
    }
    tmycombo* operator[](int i) const { return pickers[std::size_t(i)]; }
};

} // namespace

TEST(Picker, LookAndSizes) {
    tmycombo p;
    // Unsized, the picker is 200 x 24: two 18 px panels 2 px in from each edge and a 158 px text
    // box between them (200 - 18 - 18 - 6).
    EXPECT_EQ(p.size(), QSize(200, 24));
    p.show();
    EXPECT_EQ(p.leftPanel()->geometry(), QRect(2, 2, 18, 20));
    EXPECT_EQ(p.findChild<QWidget*>(QStringLiteral("rightpanel"))->geometry(),
              QRect(180, 2, 18, 20));
    EXPECT_EQ(p.textBox()->geometry(), QRect(22, 4, 158, 16));
    EXPECT_EQ(p.textBox()->maxLength(), 255);
    EXPECT_EQ(p.findChild<QToolButton*>(QStringLiteral("dotsbutton"))->text(),
              QStringLiteral("..."));

    p.resize(400, 24);
    // At 400 px the text box takes the width left over, 358 px, and the right panel moves to x
    // 380.
    EXPECT_EQ(p.textBox()->width(), 400 - 18 - 18 - 6);
    EXPECT_EQ(p.findChild<QWidget*>(QStringLiteral("rightpanel"))->x(), 2 + 400 - 18 - 4);

    // The arrow glyph: grey rows of 4, 3, 2, 1 px ending in column 13, from the bottom up.
    // The 22 px glyph is centred in the 20 px button, so its row r is at r - 1.
    const QImage img =
        p.findChild<QAbstractButton*>(QStringLiteral("arrowbutton"))->grab().toImage();
    const QColor grey(128, 128, 128);
    // The pixel at (2, 2) is outside the glyph, so it gives the button's face colour.
    const QColor face = img.pixelColor(2, 2);
    EXPECT_NE(face, grey);
    for (int k = 0; k < 4; ++k) {
        // Row k counted from the bottom is y = 15 - k; grey runs from column 10 + k to 13, so k =
        // 0 gives 4 px and k = 3 gives 1 px.
        const int y = 16 - k - 1;
        for (int x = 8; x <= 15; ++x)
            EXPECT_EQ(img.pixelColor(x, y) == grey, x >= 10 + k && x <= 13) << x << "," << y;
    }
    // The rows just above and below the glyph stay the face colour in column 13.
    EXPECT_EQ(img.pixelColor(13, 11), face);
    EXPECT_EQ(img.pixelColor(13, 16), face);
}

TEST(Picker, ValueIsCutTo255CharactersAndEveryChangeIsReported) {
    tmycombo p;
    QSignalSpy changes(&p, &tmycombo::OnChange);
    // 256 characters come back as 255, and the single change is still reported.
    p.setValue(QString(256, u'ж'));
    EXPECT_EQ(p.Value(), QString(255, u'ж'));
    EXPECT_EQ(changes.count(), 1);
    // OnChange carries the picker itself as its argument.
    EXPECT_EQ(changes.front().front().value<tmycombo*>(), &p);
    p.setValue(QStringLiteral("короче"));
    EXPECT_EQ(p.Value(), QStringLiteral("короче"));
    EXPECT_EQ(changes.count(), 2);
}

TEST(Picker, LatinKeysCompleteFromTheBookAndEnterAcceptsTheCompletion) {
    PickerWindow w(2);
    // Lines are trimmed of tabs and spaces before matching, so the indented entry offers "Долгов
    // А.А. гр. V" without spaces.
    w.books.writeBook(2, "Ответственные\n\tЕвсеев\n\t  Долгов А.А. гр. V \n\tдобров\n");
    tmycombo* p = w[0];
    QLineEdit* box = completionBox(p);
    QSignalSpy changes(p, &tmycombo::OnChange);

    // The two Latin keys count as the candidate's first two letters, so the box shows the
    // candidate after two characters while the value keeps the Latin text.
    QTest::keyClicks(p->textBox(), QStringLiteral("lj"));
    EXPECT_EQ(p->Value(), QStringLiteral("lj")); // the typed characters stay as typed
    EXPECT_EQ(p->completion(), QStringLiteral("Долгов А.А. гр. V"));
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("лгов А.А. гр. V"));
    // The rest of the candidate is shown right after the typed text (both edit boxes draw
    // their text 2 px in).
    const int textEnd =
        p->textBox()->x() + 2 + p->textBox()->fontMetrics().horizontalAdvance(p->Value());
    // The box draws 2 px in like the text box, so its text starts at most 5 px past the end of the
    // typed text.
    EXPECT_GT(box->x() + 2, textEnd);
    EXPECT_LE(box->x() + 2, textEnd + 5);
    EXPECT_EQ(box->y(), p->textBox()->y());

    // Return takes the completion, hides the box and moves focus to the next picker.
    QTest::keyClick(p->textBox(), Qt::Key_Return);
    EXPECT_EQ(p->Value(), QStringLiteral("Долгов А.А. гр. V"));
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(w[1]->textBox()->hasFocus());
    // Three changes: one per typed key and one for the accepted completion.
    EXPECT_EQ(changes.count(), 3);

    // Cyrillic typing, case ignored; a prefix without a candidate hides the box.
    w[1]->setFocus();
    // test::type is used because QTest::keyClicks cannot send Cyrillic.
    test::type(w[1]->textBox(), QStringLiteral("ДОБ"));
    EXPECT_EQ(w[1]->completion(), QStringLiteral("добров"));
    EXPECT_EQ(completionBox(w[1])->text(), QStringLiteral("ров"));
    // No candidate begins with "ДОБx", so the box hides.
    test::type(w[1]->textBox(), QStringLiteral("x"));
    EXPECT_FALSE(completionBox(w[1])->isVisible());
    // Enter with no completion shown keeps the typed text.
    QTest::keyClick(w[1]->textBox(), Qt::Key_Return);
    EXPECT_EQ(w[1]->Value(), QStringLiteral("ДОБx"));
}

TEST(Picker, TheDotKeyIsReadAsYu) {
    PickerWindow w(1, 7);
    w.books.writeBytes(7, defaultBook(7));
    tmycombo* p = w[0];
    // With the text ending in "0", the candidate is the entry that continues with ".4 кВ".
    test::type(p->textBox(), QStringLiteral("ТП 100 РУ 0"));
    EXPECT_TRUE(completionBox(p)->isVisible());
    EXPECT_EQ(p->completion(), QStringLiteral("ТП 100 РУ 0.4 кВ"));
    test::type(p->textBox(), QStringLiteral("."));
    // Typing "." hides the box even though the candidate continues with ".", so the dot is not
    // matched as itself.
    EXPECT_FALSE(completionBox(p)->isVisible());
}

TEST(Picker, CompletionBoxHidesOnEditingKeysClicksAndLeaving) {
    PickerWindow w(2);
    w.books.writeBook(2, "Группа\n\tЗапись\n");
    tmycombo* p = w[0];
    QLineEdit* box = completionBox(p);
    auto retype = [&] {
        p->setFocus();
        p->setValue(QString());
        // "з" matches the nested entry "Запись", not the group, so nested lines are candidates too
        // and case is ignored.
        test::type(p->textBox(), QStringLiteral("з"));
        ASSERT_TRUE(box->isVisible());
    };
    retype();
    QTest::keyClick(p->textBox(), Qt::Key_Backspace);
    EXPECT_FALSE(box->isVisible());
    retype();
    QTest::keyClick(p->textBox(), Qt::Key_Delete);
    EXPECT_FALSE(box->isVisible());
    retype();
    // A click inside the text box hides the completion.
    QTest::mouseClick(p->textBox(), Qt::LeftButton, {}, QPoint(3, 8));
    EXPECT_FALSE(box->isVisible());
    retype();
    // Moving focus to another picker hides the completion as well.
    w[1]->setFocus();
    EXPECT_FALSE(box->isVisible());
}

TEST(Picker, EnterWalksTheFieldsButStopsAtStartAndStop) {
    PickerWindow w(3);
    w[0]->setHint(QStringLiteral("start"));
    w[2]->setHint(QStringLiteral("stop"));
    // Returns which picker's text box holds focus, or -1 when none does.
    auto focused = [&] {
        for (int i = 0; i < 3; ++i)
            if (w[i]->textBox()->hasFocus())
                return i;
        return -1;
    };
    auto key = [&](Qt::KeyboardModifiers mods) {
        // The key goes to whatever widget has focus now, so each press follows the previous move.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, mods);
        return focused();
    };
    w[0]->setFocus();
    // Shift+Enter at the "start" picker keeps focus there, and at the end Enter at the "stop"
    // picker keeps it too.
    EXPECT_EQ(key(Qt::ShiftModifier), 0);
    EXPECT_EQ(key(Qt::NoModifier), 1);
    EXPECT_EQ(key(Qt::NoModifier), 2);
    EXPECT_EQ(key(Qt::NoModifier), 2);
    EXPECT_EQ(key(Qt::ShiftModifier), 1);
    EXPECT_EQ(key(Qt::ShiftModifier), 0);
}

TEST(Picker, KeysAndButtonsThatOpenTheListOrTheEditor) {
    PickerWindow w;
    tmycombo* p = w[0];
    QSignalSpy expand(p, &tmycombo::OnExpand);
    QSignalSpy showList(p, &tmycombo::OnShowList);

    // Down and Up both emit OnExpand, as do a double click in the text box and the arrow button.
    QTest::keyClick(p->textBox(), Qt::Key_Down);
    QTest::keyClick(p->textBox(), Qt::Key_Up);
    EXPECT_EQ(expand.count(), 2);
    test::doubleClick(p->textBox(), QPoint(5, 8));
    EXPECT_EQ(expand.count(), 3);
    QTest::mouseClick(p->findChild<QAbstractButton*>(QStringLiteral("arrowbutton")),
                      Qt::LeftButton);
    EXPECT_EQ(expand.count(), 4);
    EXPECT_EQ(showList.count(), 0);
    // The dots button emits OnShowList only, never OnExpand.
    QTest::mouseClick(p->findChild<QToolButton*>(QStringLiteral("dotsbutton")), Qt::LeftButton);
    EXPECT_EQ(showList.count(), 1);
    EXPECT_EQ(expand.count(), 4);
    EXPECT_EQ(expand.front().front().value<tmycombo*>(), p);
}

TEST(Picker, PageUpAndPageDownSwitchThePages) {
    PickerWindow w;
    QTabWidget pages;
    for (int i = 0; i < 3; ++i)
        pages.addTab(new QWidget, QString::number(i));
    tmycombo* p = w[0];
    // Without a tab widget set, PageDown has nothing to switch.
    QTest::keyClick(p->textBox(), Qt::Key_PageDown); // no pages: nothing happens
    p->setPages(&pages);
    // Paging stops at the first and last of the three tabs.
    const std::pair<Qt::Key, int> steps[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2},
                                             {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1},
                                             {Qt::Key_PageUp, 0},   {Qt::Key_PageUp, 0}};
    for (const auto& [key, page] : steps) {
        QTest::keyClick(p->textBox(), key);
        EXPECT_EQ(pages.currentIndex(), page);
    }
    // Page keys type no text into the picker.
    EXPECT_EQ(p->Value(), QString());
}

TEST(Picker, BookLinesAreReadOnceButAnEmptyBookIsReadAgain) {
    PickerWindow w;
    tmycombo* p = w[0];
    QLineEdit* box = completionBox(p);
    // No file exists yet, so nothing completes; an empty result is not kept, so the book is read
    // again later.
    test::type(p->textBox(), QStringLiteral("а")); // no file yet: no completion
    EXPECT_FALSE(box->isVisible());

    w.books.writeBook(2, "Альфа\n");
    p->setValue(QString());
    test::type(p->textBox(), QStringLiteral("а"));
    // The file written now is read on this keystroke.
    EXPECT_EQ(p->completion(), QStringLiteral("Альфа"));

    w.books.writeBook(2, "Азбука\n");
    p->setValue(QString());
    test::type(p->textBox(), QStringLiteral("а"));
    // The book is not read again once it had lines, so the rewritten file's "Азбука" never
    // appears.
    EXPECT_EQ(p->completion(), QStringLiteral("Альфа"));
}

/*
 * Tests the Picker widget on its own: its sizes and arrow glyph, the 255-character cut of its
 * value, completion from a book held in a BookStore, Enter walking between fields, and the keys
 * and buttons that emit listRequested or editorRequested. PickerWindow builds a shared store over
 * the folders of test::BookFolders and lays several pickers over it. Tests write book files only
 * after the window is built and still see them, so building the window reads nothing. The last
 * tests count the store's fileReads to show that one read or one save serves every picker and
 * keystroke.
 */
#include "core/workspace/firstrun.h"
#include "core/refbooks/bookstore.h"
#include "gui/refbooks/picker.h"

#include "support/bookfolders.h"
#include "support/gui.h"

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zvq;

namespace {

// The child line edit that shows the untyped rest of the current candidate; tests check its
// visibility and text.
QLineEdit* completionBox(Picker* p) {
    return p->findChild<QLineEdit*>(QStringLiteral("completionbox"));
}

// A window with pickers one under the other, as the permit pages hold them.
struct PickerWindow {
    // Gives the store its data path; each test writes the book files it needs into these folders.
    test::BookFolders books;
    // One store shared by every picker, so a single fileReads counter covers all of them.
    BookStore store;
    QWidget window;
    std::vector<Picker*> pickers;

    // Every picker gets the same book number and store, an object name cb0, cb1 and so on, and a
    // fixed 300 x 24 size.
    explicit PickerWindow(int count = 1, int book = 2) {
        store.setDatapath(books.folders.datapath);
        auto* lay = new QVBoxLayout(&window);
        for (int i = 0; i < count; ++i) {
            auto* p = new Picker(&window);
            p->setObjectName(QStringLiteral("cb%1").arg(i));
            p->setBook(book);
            p->setStore(&store);
            p->setFixedSize(300, 24);
            lay->addWidget(p);
            pickers.push_back(p);
        }
        // Forty pixels per picker plus twenty, so three pickers give a 340 x 140 window.
        window.resize(340, 40 * count + 20);
        test::showActive(&window);
        // Typing tests start in the first picker; setFocus on a picker lands in its text box, as
        // the Enter test checks.
        pickers.front()->setFocus();
    }
    Picker* operator[](int i) const { return pickers[std::size_t(i)]; }
};

} // namespace

TEST(Picker, LookAndSizes) {
    Picker p;
    EXPECT_EQ(p.size(), QSize(200, 24));
    p.show();
    // The left panel sits 2 px in and is 18 wide. The text box starts at 22 = 2 + 18 + 2, and the
    // right panel at 180 = 200 - 2 - 18.
    EXPECT_EQ(p.leftPanel()->geometry(), QRect(2, 2, 18, 20));
    EXPECT_EQ(p.findChild<QWidget*>(QStringLiteral("rightpanel"))->geometry(),
              QRect(180, 2, 18, 20));
    EXPECT_EQ(p.textBox()->geometry(), QRect(22, 4, 158, 16));
    EXPECT_EQ(p.findChild<QToolButton*>(QStringLiteral("dotsbutton"))->text(),
              QStringLiteral("..."));

    p.resize(400, 24);
    // At width 400 the text box is 358 wide and the right panel starts at x 380. Both follow the
    // same margins as at width 200.
    EXPECT_EQ(p.textBox()->width(), 400 - 18 - 18 - 6);
    EXPECT_EQ(p.findChild<QWidget*>(QStringLiteral("rightpanel"))->x(), 2 + 400 - 18 - 4);

    // The arrow glyph: grey rows of 4, 3, 2, 1 px ending in column 13, from the bottom up.
    // The 22 px glyph is centred in the 20 px button, so its row r is at r - 1.
    const QImage img =
        p.findChild<QAbstractButton*>(QStringLiteral("arrowbutton"))->grab().toImage();
    const QColor grey(128, 128, 128);
    // Pixel (2, 2) lies outside the glyph, so it gives the button face; it must differ from grey
    // or the row checks would prove nothing.
    const QColor face = img.pixelColor(2, 2);
    EXPECT_NE(face, grey);
    // k = 0 checks row 15, columns 10..13 (4 px); k = 3 checks row 12, column 13 only. Scanning
    // columns 8..15 also shows that no grey spills on either side.
    for (int k = 0; k < 4; ++k) {
        const int y = 16 - k - 1;
        for (int x = 8; x <= 15; ++x)
            EXPECT_EQ(img.pixelColor(x, y) == grey, x >= 10 + k && x <= 13) << x << "," << y;
    }
    // Just above the tip row (12) and just below the base row (15) the pixels are plain face.
    EXPECT_EQ(img.pixelColor(13, 11), face);
    EXPECT_EQ(img.pixelColor(13, 16), face);
}

TEST(Picker, ValueIsCutTo255CharactersAndEveryChangeIsReported) {
    Picker p;
    QSignalSpy changes(&p, &Picker::changed);
    // 256 letters from the basic plane become 255, with one changed signal that carries the picker
    // itself.
    p.setValue(QString(256, u'ж'));
    EXPECT_EQ(p.value(), QString(255, u'ж'));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.front().front().value<Picker*>(), &p);
    p.setValue(QStringLiteral("короче"));
    EXPECT_EQ(p.value(), QStringLiteral("короче"));
    EXPECT_EQ(changes.count(), 2);
}

// A character outside the basic plane is one character of the value (one byte in the
// file), though it takes two UTF-16 halves: the cut keeps 255 characters and never splits
// one, whether the text is set, typed or pasted.
TEST(Picker, TheCutCountsCharactersNotHalves) {
    // A four-byte UTF-8 sequence, decoded to one code point that QString stores as two UTF-16
    // units.
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two halves
    // Counts code points through toUcs4, so a pair counts as one.
    auto characters = [](const QString& s) { return s.toUcs4().size(); };
    Picker p;
    p.show();
    p.textBox()->setFocus();

    struct Case {
        QString set;
        QString kept;
    } cases[] = {
        {pair + QString(255, u'б'), pair + QString(254, u'б')},
        {QString(254, u'б') + pair + u'в', QString(254, u'б') + pair},
        {QString(255, u'б') + pair, QString(255, u'б')},
        {QString(200, u'б') + pair + pair, QString(200, u'б') + pair + pair},
    };
    // Case one: 256 characters lose the last letter. Case two: the pair at position 255 stays
    // whole and the letter after it goes. Case three: a pair that would be character 256 is
    // dropped whole, not halved. Case four has 202 characters and stays as set.
    for (const Case& c : cases) {
        p.setValue(c.set);
        EXPECT_EQ(p.value(), c.kept);
        EXPECT_LE(characters(p.value()), 255);
    }

    // Typing at the limit adds nothing; typing before it adds up to the limit.
    p.setValue(pair + QString(254, u'б'));
    // end(false) moves the cursor to the end without selecting. The value already holds 255
    // characters, so the typed letter is refused.
    p.textBox()->end(false);
    test::typeText(p.textBox(), QStringLiteral("в"));
    EXPECT_EQ(p.value(), pair + QString(254, u'б'));
    p.setValue(pair + QString(253, u'б'));
    p.textBox()->end(false);
    // With 254 characters only one more fits, so "в" is kept and "г" is dropped.
    test::typeText(p.textBox(), QStringLiteral("вг"));
    EXPECT_EQ(p.value(), pair + QString(253, u'б') + u'в');

    // A paste in the middle keeps as much of the pasted text as fits, and the rest after it.
    p.setValue(pair + QString(250, u'б'));
    // Position 2 counts UTF-16 units, which puts the cursor just after the pair.
    p.textBox()->setCursorPosition(2);
    p.textBox()->insert(QStringLiteral("вгдежз"));
    // 251 characters leave room for 4, so "вгде" goes in, "жз" is dropped and the 250 letters
    // after stay. The cursor ends at 2 + 4 = 6.
    EXPECT_EQ(p.value(), pair + QStringLiteral("вгде") + QString(250, u'б'));
    EXPECT_EQ(p.textBox()->cursorPosition(), 6);
}

TEST(Picker, LatinKeysCompleteFromTheBookAndEnterAcceptsTheCompletion) {
    PickerWindow w(2);
    w.books.writeBook(2, "Ответственные\n\tЕвсеев\n\t  Долгов А.А. гр. V \n\tдобров\n");
    Picker* p = w[0];
    QLineEdit* box = completionBox(p);
    QSignalSpy changes(p, &Picker::changed);

    // Latin keys are matched as the same keys in the Russian layout, so "lj" finds the entry
    // beginning "До". The book line's leading and trailing spaces are not part of the candidate.
    QTest::keyClicks(p->textBox(), QStringLiteral("lj"));
    EXPECT_EQ(p->value(), QStringLiteral("lj")); // the typed characters stay as typed
    EXPECT_EQ(p->completion(), QStringLiteral("Долгов А.А. гр. V"));
    ASSERT_TRUE(box->isVisible());
    // The box shows the candidate minus the two characters already typed.
    EXPECT_EQ(box->text(), QStringLiteral("лгов А.А. гр. V"));

    QTest::keyClick(p->textBox(), Qt::Key_Return);
    EXPECT_EQ(p->value(), QStringLiteral("Долгов А.А. гр. V"));
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(w[1]->textBox()->hasFocus());
    // Two changes for the keystrokes and one for the accepted completion; Enter also moves focus
    // to the next picker.
    EXPECT_EQ(changes.count(), 3);

    // Cyrillic typing, case ignored; a prefix without a candidate hides the box.
    w[1]->setFocus();
    // Case is ignored: "ДОБ" matches "добров", and the box shows "ров".
    test::typeText(w[1]->textBox(), QStringLiteral("ДОБ"));
    EXPECT_EQ(w[1]->completion(), QStringLiteral("добров"));
    EXPECT_EQ(completionBox(w[1])->text(), QStringLiteral("ров"));
    test::typeText(w[1]->textBox(), QStringLiteral("x"));
    EXPECT_FALSE(completionBox(w[1])->isVisible());
    // Enter with no completion shown keeps the typed text.
    QTest::keyClick(w[1]->textBox(), Qt::Key_Return);
    EXPECT_EQ(w[1]->value(), QStringLiteral("ДОБx"));
}

TEST(Picker, TextTypedInTheRussianLayoutCompletesWithItsPunctuation) {
    // Book 7 gets its default content, so the completion comes from that entry list.
    PickerWindow w(1, 7);
    w.books.writeBytes(7, defaultBook(7));
    Picker* p = w[0];
    // The "." of "0.4" is compared as itself, so the candidate containing "0.4" matches.
    test::typeText(p->textBox(), QStringLiteral("ВЛ 0.4"));
    ASSERT_TRUE(completionBox(p)->isVisible());
    EXPECT_EQ(p->completion(), QStringLiteral("ВЛ 0.4 КВ ТП 115 Ф. 1"));
    EXPECT_EQ(completionBox(p)->text(), QStringLiteral(" КВ ТП 115 Ф. 1"));
    // With the rest typed, the whole text matches no entry and the box hides.
    test::typeText(p->textBox(), QStringLiteral(" КВ ТП 115 Ф, 3"));
    EXPECT_FALSE(completionBox(p)->isVisible());
}

// Where the rest of the candidate is drawn: red ink that continues the black ink of the
// typed text as the same word drawn in one piece would, whatever margins the text box has.
TEST(Picker, TheRestOfTheCandidateContinuesTheTypedTextAsOneWord) {
    // Returns the leftmost and rightmost columns whose pixels pass the test, or (width, -1) when
    // none do.
    auto inkColumns = [](const QImage& img, auto isInk) {
        int first = img.width();
        int last = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (isInk(img.pixelColor(x, y))) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::pair(first, last);
    };
    // These thresholds pick out dark ink and red ink, and skip white and the light grey of
    // antialiased edges.
    auto black = [](QColor c) { return c.red() < 110 && c.green() < 110 && c.blue() < 110; };
    auto red = [](QColor c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; };
    // The gap between the last black and the first red column when "Цен" and "тральные
    // сети" are drawn one after the other as one word.
    auto gapInOneWord = [&](const QFont& font) {
        QImage img(400, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        painter.setFont(font);
        const QString head = QStringLiteral("Цен");
        painter.setPen(Qt::black);
        painter.drawText(10, 28, head);
        painter.setPen(Qt::red);
        painter.drawText(10 + QFontMetrics(font).horizontalAdvance(head), 28,
                         QStringLiteral("тральные сети"));
        painter.end();
        return inkColumns(img, red).first - inkColumns(img, black).second;
    };

    // A 7 px left margin shifts the typed text, so the red rest must follow the margin and not the
    // box's own edge.
    for (const int leftMargin : {0, 7}) {
        PickerWindow w(1, 1);
        w.books.writeBytes(1, defaultBook(1));
        Picker* p = w[0];
        p->textBox()->setTextMargins(leftMargin, 0, 0, 0);
        test::typeText(p->textBox(), QStringLiteral("Цен"));
        ASSERT_TRUE(completionBox(p)->isVisible());
        ASSERT_EQ(completionBox(p)->text(), QStringLiteral("тральные сети"));
        QApplication::processEvents();
        const QImage shot = p->grab().toImage();
        const auto [firstBlack, lastBlack] =
            inkColumns(shot.copy(p->textBox()->geometry()), black);
        const auto [firstRed, lastRed] = inkColumns(shot, red);
        ASSERT_GE(lastBlack, 0);
        ASSERT_GT(lastRed, firstRed);
        const int gap = firstRed - (p->textBox()->x() + lastBlack);
        // One pixel of tolerance covers antialiasing at the ink edges.
        EXPECT_NEAR(gap, gapInOneWord(p->textBox()->font()), 1) << "margin " << leftMargin;
        EXPECT_EQ(completionBox(p)->y(), p->textBox()->y());
    }
}

TEST(Picker, CompletionBoxHidesOnEditingKeysClicksAndLeaving) {
    PickerWindow w(2);
    w.books.writeBook(2, "Группа\n\tЗапись\n");
    Picker* p = w[0];
    QLineEdit* box = completionBox(p);
    // Clears the value and types "з", which matches "Запись", so each check below starts with the
    // box shown.
    auto retype = [&] {
        p->setFocus();
        p->setValue(QString());
        test::typeText(p->textBox(), QStringLiteral("з"));
        ASSERT_TRUE(box->isVisible());
    };
    retype();
    QTest::keyClick(p->textBox(), Qt::Key_Backspace);
    EXPECT_FALSE(box->isVisible());
    retype();
    QTest::keyClick(p->textBox(), Qt::Key_Delete);
    EXPECT_FALSE(box->isVisible());
    retype();
    QTest::mouseClick(p->textBox(), Qt::LeftButton, {}, QPoint(3, 8));
    EXPECT_FALSE(box->isVisible());
    retype();
    w[1]->setFocus();
    EXPECT_FALSE(box->isVisible());
}

// Shift+Enter on the Start field and Enter on the Stop field leave focus where it is. Between them
// Enter moves down and Shift+Enter moves up.
TEST(Picker, EnterWalksTheFieldsButStopsAtStartAndStop) {
    PickerWindow w(3);
    w[0]->setHint(FieldHint::Start);
    w[2]->setHint(FieldHint::Stop);
    auto focused = [&] {
        for (int i = 0; i < 3; ++i)
            if (w[i]->textBox()->hasFocus())
                return i;
        return -1;
    };
    auto key = [&](Qt::KeyboardModifiers mods) {
        // The key goes to whichever widget holds focus, so it follows the focus as Enter moves it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, mods);
        return focused();
    };
    w[0]->setFocus();
    EXPECT_EQ(key(Qt::ShiftModifier), 0);
    EXPECT_EQ(key(Qt::NoModifier), 1);
    EXPECT_EQ(key(Qt::NoModifier), 2);
    EXPECT_EQ(key(Qt::NoModifier), 2);
    EXPECT_EQ(key(Qt::ShiftModifier), 1);
    EXPECT_EQ(key(Qt::ShiftModifier), 0);
}

TEST(Picker, KeysAndButtonsThatOpenTheListOrTheEditor) {
    PickerWindow w;
    Picker* p = w[0];
    QSignalSpy expand(p, &Picker::listRequested);
    QSignalSpy editor(p, &Picker::editorRequested);

    // Down and Up both ask for the list, and so do a double click in the text box and the arrow
    // button. Only the dots button asks for the editor.
    QTest::keyClick(p->textBox(), Qt::Key_Down);
    QTest::keyClick(p->textBox(), Qt::Key_Up);
    EXPECT_EQ(expand.count(), 2);
    test::doubleClick(p->textBox(), QPoint(5, 8));
    EXPECT_EQ(expand.count(), 3);
    QTest::mouseClick(p->findChild<QAbstractButton*>(QStringLiteral("arrowbutton")),
                      Qt::LeftButton);
    EXPECT_EQ(expand.count(), 4);
    EXPECT_EQ(editor.count(), 0);
    QTest::mouseClick(p->findChild<QToolButton*>(QStringLiteral("dotsbutton")), Qt::LeftButton);
    EXPECT_EQ(editor.count(), 1);
    EXPECT_EQ(expand.count(), 4);
    EXPECT_EQ(expand.front().front().value<Picker*>(), p);
}

TEST(Picker, PageUpAndPageDownSwitchThePages) {
    PickerWindow w;
    QTabWidget pages;
    for (int i = 0; i < 3; ++i)
        pages.addTab(new QWidget, QString::number(i));
    Picker* p = w[0];
    // Sent before setPages: with no page widget the key has no effect.
    QTest::keyClick(p->textBox(), Qt::Key_PageDown); // no pages: nothing happens
    p->setPages(&pages);
    // PageDown stops at the last tab (2) and PageUp at the first (0); neither key types anything
    // into the value.
    const std::pair<Qt::Key, int> steps[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2},
                                             {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1},
                                             {Qt::Key_PageUp, 0},   {Qt::Key_PageUp, 0}};
    for (const auto& [key, page] : steps) {
        QTest::keyClick(p->textBox(), key);
        EXPECT_EQ(pages.currentIndex(), page);
    }
    EXPECT_EQ(p->value(), QString());
}

TEST(Picker, ABookSavedThroughTheStoreCompletesInEveryPickerAtOnce) {
    PickerWindow w(2);
    w.books.writeBook(2, "Альфа\n");
    auto complete = [&](int i) {
        w[i]->setFocus();
        w[i]->setValue(QString());
        test::typeText(w[i]->textBox(), QStringLiteral("а"));
        return w[i]->completion();
    };
    EXPECT_EQ(complete(0), QStringLiteral("Альфа"));
    EXPECT_EQ(complete(1), QStringLiteral("Альфа"));
    // fileReads counts reads from disk. Two pickers and two keystrokes cost one read, since each
    // lookup is served from what the store holds.
    EXPECT_EQ(w.store.fileReads(), 1) << "one read serves every picker and keystroke";

    BookTree edited;
    edited.append(QStringLiteral("Азбука"), 0);
    edited.append(QStringLiteral("Альфа"), 0);
    ASSERT_TRUE(w.store.save(2, edited));
    // The saved tree lists "Азбука" before "Альфа", so the first match for "а" changes at once
    // without another read.
    EXPECT_EQ(complete(0), QStringLiteral("Азбука"));
    EXPECT_EQ(complete(1), QStringLiteral("Азбука"));
    EXPECT_EQ(w.store.fileReads(), 1) << "the store holds what it saved";
}

TEST(Picker, AMissingBookIsLookedForAgainOnlyAfterASaveOrAnotherFolder) {
    PickerWindow w;
    Picker* p = w[0];
    auto complete = [&] {
        p->setValue(QString());
        test::typeText(p->textBox(), QStringLiteral("а"));
        return completionBox(p)->isVisible() ? p->completion() : QString();
    };
    EXPECT_EQ(complete(), QString()); // no file: no completion
    EXPECT_EQ(complete(), QString());
    // The failed lookup is counted once and is not retried on the next keystroke.
    EXPECT_EQ(w.store.fileReads(), 1) << "not read again on every keystroke";

    // A file that appears behind the store's back is not seen until the folder changes...
    w.books.writeBook(2, "Альфа\n");
    EXPECT_EQ(complete(), QString());
    EXPECT_EQ(w.store.fileReads(), 1);
    test::BookFolders other;
    other.writeBook(2, "Атлас\n");
    // Another data path makes the store look again and find "Атлас". Going back to the first path
    // then finds the file written earlier.
    w.store.setDatapath(other.folders.datapath);
    EXPECT_EQ(complete(), QStringLiteral("Атлас"));
    w.store.setDatapath(w.books.folders.datapath);
    EXPECT_EQ(complete(), QStringLiteral("Альфа"));

    // ... or the book is saved.
    p->setBook(9);
    EXPECT_EQ(complete(), QString());
    const int reads = w.store.fileReads();
    w.books.writeBook(9, "Арка\n");
    EXPECT_EQ(complete(), QString());
    BookTree saved;
    saved.append(QStringLiteral("Ангар"), 0);
    // Saving book 9 through the store makes its tree available without reading the file written
    // beside it.
    ASSERT_TRUE(w.store.save(9, saved));
    EXPECT_EQ(complete(), QStringLiteral("Ангар"));
    EXPECT_EQ(w.store.fileReads(), reads);
}

/*
 * Exercises BlankDocument, the editing model of a blank whose elements come from a compressed file
 * of BlankRecord entries. The Opened fixture writes records with deflateblank into a sandbox,
 * opens them and sets the current path, and saved() reads a file back with loadblank. Tests drive
 * the document as a view would: press, pointerMoved and release to select, drag and resize;
 * elementKeys for the keyboard; openBand, stretchBand and closeBand to form a floating group that
 * is moved, cloned, deleted or dropped; and the undo stack, whose position decides the modified
 * mark. Results are checked through rectangles, orders and saved bytes.
 */
#include "core/blanks/blankdocument.h"
#include "core/blanks/blankfile.h"

#include "support/blankelement.h"
#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace zvq;
using Rec = test::BlankElement;
using Arrow = BlankDocument::Arrow;

namespace {

// A blank file of the given records in a sandbox, opened in a document.
struct Opened {
    // Declared first, so the sandbox is made before the document and removed after it.
    test::Sandbox box;
    QString path;
    BlankDocument doc;

    // Every test starts from an opened file that is also the current path, so save(o.path) writes
    // back over the opened file.
    explicit Opened(const std::vector<BlankRecord>& records, const QString& name = "b.zvqb") {
        path = box.write(name, deflateblank(records));
        EXPECT_EQ(doc.open(path).error, BlankError::none);
        doc.setCurrentPath(path);
    }
    // The records of a saved file, in file order.
    std::vector<BlankRecord> saved(const QString& file) const {
        // Only the first read.count records of the table hold data; the rest are unused slots.
        auto table = std::make_unique<BlankTable>();
        const BlankRead read = loadblank(file, *table);
        EXPECT_EQ(read.error, BlankError::none);
        return {table->records.begin(), table->records.begin() + read.count};
    }
    // Maps a position in the element list to the element id the document uses.
    int id(int index) const { return doc.elementList()[std::size_t(index)]; }
    QRect rect(int index) const { return doc.element(id(index)).rect; }
};

// A black frame at 25,100, 726 by 300, with a text at 30,110 and a template at 240,110 lying
// inside it, listed frame first.
std::vector<BlankRecord> threeElements() {
    return {Rec(25, 100, 726, 300).black(),
            Rec(30, 110, 200, 20).text("Работу начать: "),
            Rec(240, 110, 100, 20).templateName("ДатаНач")};
}

TEST(BlankDocument, OpenKeepsFileOrderAndSaveRoundTrips) {
    Opened o(threeElements());
    ASSERT_EQ(o.doc.count(), 3);
    EXPECT_EQ(o.doc.elementSlot(o.id(0)), 2); // behind it only the two page backgrounds
    EXPECT_TRUE(o.doc.element(o.id(0)).black);
    EXPECT_TRUE(o.doc.element(o.id(2)).isTemplate());
    EXPECT_FALSE(o.doc.modified());
    EXPECT_EQ(o.doc.coords(), "нет выделенных");

    // Saving under a new name moves both the current and the last saved path to it.
    const QString out = o.box.path() + "/copy.zvqb";
    ASSERT_EQ(o.doc.save(out).status, BlankSave::saved);
    const auto records = o.saved(out);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].textString(), "Работу начать: ");
    EXPECT_EQ(records[2].textString(), "ДатаНач");
    // A template is saved with kind 2 and its template name as its text.
    EXPECT_EQ(records[2].kind, 2);
    EXPECT_EQ(o.doc.currentPath(), out);
    EXPECT_EQ(o.doc.lastSavedPath(), out);
}

// A failed open, of damaged or of missing bytes, keeps the open document as it was: its elements,
// selection, mark and saved path.
TEST(BlankDocument, MissingOrDamagedFileChangesNothing) {
    Opened o(threeElements());
    o.doc.select(o.id(1));
    o.doc.toggleBlack();
    const QString bad = o.box.write("bad.zvqb", "not a zlib stream");
    EXPECT_EQ(o.doc.open(bad).error, BlankError::corrupt);
    EXPECT_EQ(o.doc.open(o.box.path() + "/none.zvqb").error, BlankError::missing);
    EXPECT_EQ(o.doc.count(), 3);
    EXPECT_EQ(o.doc.selected(), o.id(1));
    EXPECT_TRUE(o.doc.modified());
    EXPECT_EQ(o.doc.lastSavedPath(), o.path);
}

// Without an open file there is nothing to write, so the file must not appear.
TEST(BlankDocument, SaveBeforeAnyOpenDoesNothing) {
    test::Sandbox box;
    BlankDocument doc;
    const QString path = box.path() + "/x.zvqb";
    doc.save(path);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(BlankDocument, FirstPressOnlySelectsSecondPressDrags) {
    Opened o(threeElements());
    const int white = o.id(1);
    // First press in the top strip: selected, but dragging does nothing.
    EXPECT_FALSE(o.doc.press(white, QPoint(2, 2)).openTemplates);
    EXPECT_EQ(o.doc.selected(), white);
    EXPECT_FALSE(o.doc.pointerMoved(white, QPoint(50, 50)));
    o.doc.release();
    EXPECT_EQ(o.rect(1), QRect(30, 110, 200, 20));
    EXPECT_FALSE(o.doc.modified());
    // The coordinates read left, top, width and height of the selected element.
    EXPECT_EQ(o.doc.coords(), "30 , 110     200 * 20");

    // Second press on the left edge: the move pointer, and the drag moves it.
    o.doc.press(white, QPoint(3, 10));
    EXPECT_EQ(o.doc.pointer(white), BlankDocument::Pointer::move);
    // pointerMoved takes points relative to the element: from the press at 3,10 to 13,5 is 10
    // right and 5 up, giving 40,105.
    EXPECT_TRUE(o.doc.pointerMoved(white, QPoint(13, 5)));
    o.doc.release();
    EXPECT_EQ(o.rect(1).topLeft(), QPoint(40, 105));
    EXPECT_TRUE(o.doc.modified());

    // A press inside the text (not a strip or an edge) of a white element moves nothing.
    o.doc.clearModified();
    o.doc.pointerMoved(white, QPoint(100, 15)); // pointer over the text: arrow
    o.doc.press(white, QPoint(100, 15));
    EXPECT_FALSE(o.doc.pointerMoved(white, QPoint(120, 18)));
    o.doc.release();
    EXPECT_EQ(o.rect(1).topLeft(), QPoint(40, 105));
    EXPECT_FALSE(o.doc.modified());

    // A black element moves from anywhere.
    const int black = o.id(0);
    // The first press selects the black element, the second starts its drag; moving 10 right gives
    // a left edge of 25 + 10 = 35.
    o.doc.press(black, QPoint(300, 150));
    o.doc.press(black, QPoint(300, 150));
    EXPECT_TRUE(o.doc.pointerMoved(black, QPoint(310, 150)));
    EXPECT_EQ(o.rect(0).left(), 35);
    // Other elements are ignored while one is selected.
    EXPECT_FALSE(o.doc.pointerMoved(white, QPoint(300, 150)));
}

// Any command that comes between a press and its release (Escape's "go behind", a save, a
// clone, a key, typing, undo) ends the drag first: the move is one undo step, undoing back
// to the start gives the opened file, and the document is modified exactly when it differs
// from what was saved.
TEST(BlankDocument, ACommandDuringADragEndsItAsOneStep) {
    const struct {
        const char* what;
        std::function<void(Opened&)> command;
        bool savedAfter; // the command saved the document
        bool modifiedAfter;
    } commands[] = {
        {"go behind", [](Opened& o) { o.doc.goBehind(); }, false, true},
        {"save", [](Opened& o) { o.doc.save(o.path); }, true, false},
        {"clone", [](Opened& o) { o.doc.cloneElement(); }, false, true},
        {"ctrl+arrow", [](Opened& o) { o.doc.elementKeys(Arrow::right, true, false); }, false, true},
        {"typing", [](Opened& o) { o.doc.setText(o.id(1), QStringLiteral("Начать: ")); }, false, true},
        {"black", [](Opened& o) { o.doc.toggleBlack(); }, false, true},
        // The drag is a step of its own, which the undo then takes back.
        {"undo", [](Opened& o) { o.doc.undo(); }, false, false},
        {"to front", [](Opened& o) { o.doc.bringToFront(); }, false, true},
    };
    // Each command gets a fresh document; the drag is 20 right and 15 down before the command
    // comes.
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        Opened o(threeElements());
        const std::vector<BlankRecord> opened = o.saved(o.path);
        const QRect before = o.rect(1);
        // Held by its left edge, where a press on a text element drags it.
        o.doc.press(o.id(1), QPoint(3, 10));
        o.doc.press(o.id(1), QPoint(3, 10));
        ASSERT_TRUE(o.doc.pointerMoved(o.id(1), QPoint(23, 25)));
        c.command(o);
        o.doc.release(); // the button comes up after the command
        EXPECT_EQ(o.doc.modified(), c.modifiedAfter);
        // After a save the file holds the moved element, so one undo takes the document away from
        // the file and marks it.
        if (c.savedAfter) {
            EXPECT_EQ(o.saved(o.path)[1].left, before.left() + 20) << "the file holds the dropped place";
            o.doc.undo();
            EXPECT_TRUE(o.doc.modified());
        }
        // Undoing every step must bring back the opened state, checked by saving again.
        while (o.doc.undoStack().canUndo())
            o.doc.undo();
        EXPECT_EQ(o.rect(1), before);
        const QString again = o.box.path() + "/again.zvqb";
        ASSERT_EQ(o.doc.save(again).status, BlankSave::saved);
        const std::vector<BlankRecord> undone = o.saved(again);
        ASSERT_EQ(undone.size(), opened.size());
        for (std::size_t i = 0; i < opened.size(); ++i)
            EXPECT_EQ(std::memcmp(&undone[i], &opened[i], sizeof(BlankRecord)), 0) << i;
    }
}

// Pointer positions reach the document one pixel at a time, and the rectangle at release is held
// to limits: a resize to 10 by 5 ends 32 by 12, a width of 900 ends 777, and drags past the sheet
// end at top 1, left 1, left 577 and top 2184.
TEST(BlankDocument, ResizeAndDragAreClampedOnRelease) {
    struct Case {
        const char* what;
        QPoint press; // relative to the element 30,110 200x20
        QPoint by;    // the pointer's way, in small steps as a mouse reports it
        QRect after;
    };
    const Case cases[] = {
        {"resized to 10 x 5", {195, 15}, {-190, -15}, {30, 110, 32, 12}},
        {"resized to 900 wide", {195, 15}, {700, 0}, {30, 110, 777, 20}},
        {"dragged above the top", {2, 2}, {0, -500}, {30, 1, 200, 20}},
        {"dragged left of the sheet", {2, 2}, {-102, 0}, {1, 110, 200, 20}},
        {"dragged beyond the right", {2, 2}, {698, 0}, {577, 110, 200, 20}},
        {"dragged below the sheet", {2, 2}, {0, 2998}, {30, 2184, 200, 20}},
    };
    for (const Case& c : cases) {
        Opened o(threeElements());
        const int id = o.id(1);
        o.doc.press(id, c.press);
        o.doc.press(id, c.press);
        o.doc.pointerMoved(id, c.press); // the pointer shape over the spot
        // The press point in sheet coordinates, from which each step's target is counted.
        const QPoint start = o.rect(1).topLeft() + c.press;
        // The longer axis sets the step count, so no step moves more than one pixel along either
        // axis; for -190,-15 that is 190 steps.
        const int steps = std::max(std::abs(c.by.x()), std::abs(c.by.y()));
        for (int i = 1; i <= steps; ++i) {
            const QPoint sheet = start + c.by * i / steps;
            // The element may have moved under the pointer, so each target is turned back into a
            // point relative to its current top-left.
            o.doc.pointerMoved(id, sheet - o.rect(1).topLeft());
        }
        o.doc.release();
        EXPECT_EQ(o.rect(1), c.after) << c.what;
        EXPECT_TRUE(o.doc.modified()) << c.what;
    }
}

// elementKeys takes the arrow, then Ctrl, then Shift. Ctrl moves by one pixel, Shift grows or
// shrinks by one, and both together move and shrink: from 33,110 at height 22, Ctrl+Shift+Up gives
// 33,109 at height 21.
TEST(BlankDocument, ArrowKeysWithCtrlMoveWithShiftResize) {
    Opened o(threeElements());
    EXPECT_FALSE(o.doc.elementKeys(Arrow::right, true, false)); // nothing selected
    o.doc.press(o.id(1), QPoint(50, 10));
    EXPECT_FALSE(o.doc.elementKeys(Arrow::left, false, false)); // the caret's key
    EXPECT_FALSE(o.doc.modified());
    // Three moves right take the left edge from 30 to 33.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(o.doc.elementKeys(Arrow::right, true, false));
    EXPECT_TRUE(o.doc.modified());
    o.doc.elementKeys(Arrow::down, false, true);
    o.doc.elementKeys(Arrow::down, false, true);
    EXPECT_EQ(o.rect(1), QRect(33, 110, 200, 22));
    o.doc.elementKeys(Arrow::up, true, true);
    EXPECT_EQ(o.rect(1), QRect(33, 109, 200, 21));
    // A shrink below the minimum is held at it.
    for (int i = 0; i < 20; ++i)
        o.doc.elementKeys(Arrow::up, false, true);
    // Twenty shrinks from 21 would go far lower, but the height stops at 12.
    EXPECT_EQ(o.rect(1).height(), 12);
}

TEST(BlankDocument, NewCloneDeleteAndTheLimit) {
    Opened o(threeElements());
    o.doc.press(o.id(2), QPoint(50, 10));
    // A new element is 200 by 50 at the given point, Arial 10 white text, selected, with the
    // former selection kept as previous.
    const auto fresh = o.doc.newElementAt(QPoint(100, 400));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(o.doc.selected(), *fresh);
    EXPECT_EQ(o.doc.previous(), o.id(2));
    const auto& e = o.doc.element(*fresh);
    EXPECT_EQ(e.rect, QRect(100, 400, 200, 50));
    EXPECT_EQ(e.fontname, "Arial");
    EXPECT_EQ(e.size, 10);
    EXPECT_TRUE(e.isWhiteText());
    EXPECT_EQ(o.doc.elementSlot(*fresh), 5); // in front of all others
    EXPECT_TRUE(o.doc.modified());

    o.doc.select(o.id(2));
    const auto copy = o.doc.cloneElement();
    ASSERT_TRUE(copy);
    // A clone lies 5 right and 10 down of its source, here 240,110 to 245,120, and goes to the end
    // of the list.
    EXPECT_EQ(o.doc.element(*copy).rect, QRect(245, 120, 100, 20));
    EXPECT_EQ(o.doc.element(*copy).text, "ДатаНач");
    EXPECT_TRUE(o.doc.element(*copy).isTemplate());
    EXPECT_EQ(o.doc.elementList().back(), *copy);

    o.doc.deleteSelected();
    EXPECT_EQ(o.doc.selected(), -1);
    // Three opened, one new and one clone, less the deleted clone, leave four.
    EXPECT_EQ(o.doc.count(), 4);
    EXPECT_EQ(o.doc.elementSlot(*copy), -1);

    // Filled up to what a file holds, the blank takes no more.
    while (!o.doc.full())
        ASSERT_TRUE(o.doc.newElementAt(QPoint(10, 10)));
    // Once full, neither a new element nor a clone is made, and the saved file holds all
    // kMaxElements with no cut.
    EXPECT_EQ(o.doc.count(), BlankDocument::kMaxElements);
    EXPECT_FALSE(o.doc.newElementAt(QPoint(10, 10)));
    EXPECT_FALSE(o.doc.cloneElement());
    const QString out = o.box.path() + "/full.zvqb";
    ASSERT_EQ(o.doc.save(out).status, BlankSave::saved);
    auto table = std::make_unique<BlankTable>();
    const BlankRead read = loadblank(out, *table);
    EXPECT_EQ(read.count, BlankDocument::kMaxElements);
    EXPECT_FALSE(read.cut);
}

// toggleBlack leaves a template as it is and marks nothing; switching a black element to a
// template makes it white with empty text, and switching back gives white text, empty again.
TEST(BlankDocument, BlackWhiteAndTemplateSwitches) {
    Opened o(threeElements());
    const int black = o.id(0), white = o.id(1), tmpl = o.id(2);
    o.doc.select(tmpl);
    o.doc.toggleBlack(); // a template stays as it is
    EXPECT_FALSE(o.doc.element(tmpl).black);
    EXPECT_FALSE(o.doc.modified());

    o.doc.select(white);
    o.doc.toggleBlack();
    EXPECT_TRUE(o.doc.element(white).black);
    o.doc.toggleBlack();
    EXPECT_FALSE(o.doc.element(white).black);

    // A black element switched to a template: white and empty.
    o.doc.select(black);
    o.doc.toggleTemplate();
    EXPECT_TRUE(o.doc.element(black).isTemplate());
    EXPECT_FALSE(o.doc.element(black).black);
    EXPECT_TRUE(o.doc.element(black).text.isEmpty());
    o.doc.setTemplateName("Номер");
    EXPECT_EQ(o.doc.element(black).text, "Номер");
    o.doc.toggleTemplate();
    EXPECT_TRUE(o.doc.element(black).isWhiteText());
    EXPECT_TRUE(o.doc.element(black).text.isEmpty());
}

// sheetOrder lists back to front with the two pages first; drawingOrder leaves the pages out, and
// the saved file follows it, so the template sent to the back comes first and the frame brought to
// the front last.
TEST(BlankDocument, FrontAndBackReorderTheSavedFile) {
    Opened o(threeElements());
    const int white = o.id(1), tmpl = o.id(2);
    o.doc.select(tmpl);
    o.doc.sendToBack();
    EXPECT_EQ(o.doc.sheetOrder(), (std::vector<int>{BlankDocument::kBackPage, BlankDocument::kFrontPage,
                                                    tmpl, o.id(0), white}));
    o.doc.select(o.id(0));
    o.doc.bringToFront();
    EXPECT_EQ(o.doc.drawingOrder(), (std::vector<int>{tmpl, white, o.id(0)}));
    const auto records = [&] {
        o.doc.save(o.path);
        return o.saved(o.path);
    }();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].textString(), "ДатаНач");
    EXPECT_EQ(records[1].textString(), "Работу начать: ");
    EXPECT_EQ(records[2].black, 1);
    EXPECT_EQ(records[0].inuse, 1);

    // Without a selection nothing moves, so there is nothing to mark or undo.
    o.doc.clearSelection();
    const int steps = o.doc.undoStack().count();
    o.doc.bringToFront();
    o.doc.sendToBack();
    EXPECT_FALSE(o.doc.modified());
    EXPECT_EQ(o.doc.undoStack().count(), steps);
}

TEST(BlankDocument, GoBehindWalksTheElementList) {
    // A text lying on a black frame that comes first in the list: Esc selects the frame;
    // Esc on the frame keeps it, being the earliest overlapping element itself.
    Opened o(threeElements());
    o.doc.select(o.id(1));
    o.doc.goBehind();
    EXPECT_EQ(o.doc.selected(), o.id(0));
    o.doc.goBehind();
    EXPECT_EQ(o.doc.selected(), o.id(0));

    // An element that overlaps nothing else finds itself.
    Opened lone({Rec(10, 10, 50, 20), Rec(100, 100, 50, 20)});
    lone.doc.select(lone.id(1));
    lone.doc.goBehind();
    EXPECT_EQ(lone.doc.selected(), lone.id(1));
    // Edges that only touch do not overlap.
    Opened touching({Rec(10, 10, 50, 20), Rec(60, 10, 50, 20)});
    touching.doc.select(touching.id(1));
    touching.doc.goBehind();
    // The second element starts at 10 + 50 = 60, where the first ends, so the only element
    // overlapping it is itself.
    EXPECT_EQ(touching.doc.selected(), touching.id(1));
}

// startTyping opens a spell; every setText in it on the same element joins one undo step named
// ввод текста, while a new spell or another element starts a step of its own, three in all here.
TEST(BlankDocument, EveryTextChangeMarksAndOneSpellOfTypingIsOneStep) {
    Opened o(threeElements());
    const int white = o.id(1), other = o.id(0);
    // Letters alone mark the blank: closing must not lose them.
    o.doc.startTyping();
    o.doc.setText(white, "Работу начать: с");
    EXPECT_TRUE(o.doc.modified());
    o.doc.setText(white, "Работу начать: се");
    o.doc.setText(white, "Работу начать: сейчас");
    EXPECT_EQ(o.doc.undoStack().count(), 1);
    EXPECT_EQ(o.doc.undoStack().undoText(), "ввод текста");
    // A new spell, or another element, is a step of its own.
    o.doc.startTyping();
    o.doc.setText(white, "Работу начать: сейчас!");
    o.doc.setText(other, "x");
    EXPECT_EQ(o.doc.undoStack().count(), 3);
    // The first two undos take back the other element's text and the second spell, the third the
    // first spell, which leaves the opened file and clears the mark.
    o.doc.undo();
    o.doc.undo();
    EXPECT_EQ(o.doc.element(white).text, "Работу начать: сейчас");
    o.doc.undo();
    EXPECT_EQ(o.doc.element(white).text, "Работу начать: ");
    EXPECT_FALSE(o.doc.modified());
    // Setting the same text again changes nothing.
    o.doc.setText(white, "Работу начать: ");
    EXPECT_FALSE(o.doc.modified());
    // Text longer than 255 characters is cut to 255.
    o.doc.setText(white, QString(300, u'ж'));
    EXPECT_EQ(o.doc.element(white).text.size(), 255);
}

// setFont only tries a font live, with no mark and no undo step; fontChosen commits it along with
// the font it had before, so undo goes back to was and redo to the chosen one.
TEST(BlankDocument, FontTriedLiveAndRevertToLastSave) {
    Opened o(threeElements());
    const int white = o.id(1);
    const BlankDocument::Font was = o.doc.font(white);
    o.doc.setFont(white, {"Arial Narrow", 14, true});
    EXPECT_FALSE(o.doc.modified());
    o.doc.setFont(white, was);
    EXPECT_EQ(o.doc.font(white), was);

    o.doc.setFont(white, {"Arial Narrow", 14, true});
    o.doc.fontChosen(white, was);
    EXPECT_TRUE(o.doc.modified());
    o.doc.undo();
    EXPECT_EQ(o.doc.font(white), was);
    o.doc.redo();
    EXPECT_EQ(o.doc.font(white), (BlankDocument::Font{"Arial Narrow", 14, true}));
    o.doc.select(white);
    // revert reopens the last saved file, clearing the selection and the mark.
    ASSERT_EQ(o.doc.revert().error, BlankError::none);
    EXPECT_FALSE(o.doc.modified());
    EXPECT_EQ(o.doc.selected(), -1);
    EXPECT_EQ(o.doc.font(o.id(1)), was);
}

TEST(BlankDocument, AFailedSaveKeepsTheMark) {
    Opened o(threeElements());
    o.doc.select(o.id(1));
    o.doc.toggleBlack();
    // The file is made read-only for its owner, so the save fails; the mark must stay since
    // nothing reached the file.
    QFile::setPermissions(o.path, QFile::ReadOwner);
    EXPECT_EQ(o.doc.save(o.path).status, BlankSave::noAccess);
    EXPECT_TRUE(o.doc.modified());
    EXPECT_EQ(o.doc.save(o.box.path() + "/no/such/folder/x.zvqb").status, BlankSave::noAccess);
}

// An exact name wins over a longer one that starts the same, a partial name picks 2, the first of
// the names holding ЧленБр, an unknown name gives the fallback, and an empty name gives the first
// entry rather than its fallback 3.
TEST(BlankDocument, TemplateListPreselection) {
    const QStringList names{"НадписьСверху", "Номер", "01ЧленБр", "03ЧленБр", "03ЧленБрОР"};
    EXPECT_EQ(templatePreselect(names, "", 3), 0);
    EXPECT_EQ(templatePreselect(names, "03ЧленБр", 0), 3);
    EXPECT_EQ(templatePreselect(names, "ЧленБр", 0), 2);
    EXPECT_EQ(templatePreselect(names, "нет такого", 4), 4);
}

// For a 100 by 20 template, 85,5 lies in the marker while 95,5 and 85,15 do not; a text element
// has no marker at all.
TEST(BlankDocument, MarkerOfATemplate) {
    BlankDocument::Element e;
    e.rect = QRect(0, 0, 100, 20);
    e.kind = BlankRecord::kKindTemplate;
    EXPECT_TRUE(BlankDocument::inMarker(e, QPoint(85, 5)));
    EXPECT_FALSE(BlankDocument::inMarker(e, QPoint(95, 5)));
    EXPECT_FALSE(BlankDocument::inMarker(e, QPoint(85, 15)));
    e.kind = BlankRecord::kKindText;
    EXPECT_FALSE(BlankDocument::inMarker(e, QPoint(85, 5)));
}

} // namespace

namespace {

// Forms a group with a band from one sheet point to another, as the mouse draws it.
bool band(BlankDocument& doc, QPoint from, QPoint to) {
    // Passing through the midpoint stretches the band in between, as the mouse would between press
    // and release.
    doc.openBand(from);
    doc.stretchBand((from + to) / 2);
    doc.stretchBand(to);
    return doc.closeBand();
}

std::vector<BlankRecord> section() {
    return {Rec(20, 20, 700, 100).black(),              // a frame around the section
            Rec(100, 100, 50, 20).text("Подпись"),      // inside it
            Rec(160, 100, 80, 20).templateName("Номер"), // inside it
            Rec(100, 400, 50, 20).text("Ниже")};        // elsewhere
}

// closeBand forms a group only of elements lying wholly inside the band with no edge touched; the
// band's direction does not matter, and forming a group marks nothing. Only Подпись qualifies
// here: the template starts at 160, beyond every band's right end.
TEST(BlankGroup, MembersLieStrictlyInsideTheBand) {
    struct Case {
        const char* what;
        QPoint from, to;
        bool formed;
    };
    // The element "Подпись" spans 100..150 across and 100..120 down, right and bottom
    // edges exclusive.
    const Case cases[] = {
        {"around it", {99, 99}, {151, 121}, true},
        {"drawn from the lower right", {151, 121}, {99, 99}, true},
        {"drawn from the lower left", {99, 121}, {151, 99}, true},
        {"touching its left edge", {100, 99}, {151, 121}, false},
        {"touching its top edge", {99, 100}, {151, 121}, false},
        {"touching its right edge", {99, 99}, {150, 121}, false},
        {"touching its bottom edge", {99, 99}, {151, 120}, false},
        {"over part of it", {99, 99}, {130, 121}, false},
        {"inside it", {110, 105}, {140, 115}, false},
        {"a click without a drag", {99, 99}, {99, 99}, false},
    };
    for (const Case& c : cases) {
        Opened o(section());
        EXPECT_EQ(band(o.doc, c.from, c.to), c.formed) << c.what;
        EXPECT_EQ(o.doc.groupShown(), c.formed) << c.what;
        EXPECT_EQ(o.doc.members(), c.formed ? std::vector<int>{o.id(1)} : std::vector<int>{}) << c.what;
        EXPECT_EQ(o.doc.coords(), c.formed ? "100 , 100     50 * 20" : "нет выделенных") << c.what;
        EXPECT_FALSE(o.doc.modified()) << c.what;
    }
}

// openBand moves the selection into previous and starts a 1 by 1 panel. Stretched left of the
// start, the left edge follows the pointer to 40, width 90 - 40 = 50; back to the right, the left
// edge returns to 90 and the width becomes 210.
TEST(BlankGroup, TheBandFollowsThePointerAndThePanelShrinksToTheMembers) {
    Opened o(section());
    o.doc.select(o.id(3));
    o.doc.openBand({90, 90});
    EXPECT_EQ(o.doc.selected(), -1);
    EXPECT_EQ(o.doc.previous(), o.id(3));
    EXPECT_EQ(o.doc.groupPanel(), QRect(90, 90, 1, 1));
    // Left of the start and back to the right: the left edge is the start again.
    o.doc.stretchBand({40, 130});
    EXPECT_EQ(o.doc.groupPanel(), QRect(40, 90, 50, 40));
    o.doc.stretchBand({300, 130});
    EXPECT_EQ(o.doc.groupPanel(), QRect(90, 90, 210, 40));
    // Members are gathered while the band is still open.
    EXPECT_EQ(o.doc.members(), (std::vector<int>{o.id(1), o.id(2)}));
    EXPECT_TRUE(o.doc.bandOpen());
    ASSERT_TRUE(o.doc.closeBand());
    EXPECT_FALSE(o.doc.bandOpen());
    // Closing shrinks the panel to the members' bounds, 100..240 across and 100..120 down, plus
    // one pixel around: 99,99 at 142 by 22.
    EXPECT_EQ(o.doc.groupPanel(), QRect(99, 99, 142, 22));
    EXPECT_EQ(o.doc.coords(), "100 , 100     140 * 20");
    EXPECT_EQ(o.doc.members(), (std::vector<int>{o.id(1), o.id(2)}));
    EXPECT_EQ(o.doc.groupDisplacement(), QPoint(0, 0));
}

TEST(BlankGroup, DroppingMovesTheMembersByTheDisplacement) {
    struct Case {
        const char* what;
        std::function<void(BlankDocument&)> handle;
        QPoint by;
    };
    const Case cases[] = {
        {"not moved", [](BlankDocument&) {}, {0, 0}},
        {"Ctrl+Right five times, Ctrl+Down twice",
         [](BlankDocument& d) {
             for (int i = 0; i < 5; ++i)
                 d.moveGroup(Arrow::right);
             d.moveGroup(Arrow::down);
             d.moveGroup(Arrow::down);
         },
         {5, 2}},
        {"dragged by the mouse",
         [](BlankDocument& d) {
             // dragGroup takes points relative to the panel, which follows the pointer: grabbed at
             // 10,10, the drag to 20,5 moves it by 10,-5 and the drag to 40,50 by a further 30,40,
             // 40,35 in all.
             d.grabGroup({10, 10});
             d.dragGroup({20, 5});   // the panel moves under the pointer
             d.dragGroup({40, 50});
             d.releaseGroup(true);
         },
         {40, 35}},
        {"dragged beyond the right and the bottom",
         [](BlankDocument& d) {
             // The 142 by 22 panel at 99,99 has its right edge at 241 and its bottom at 121, so it
             // stops against the sheet's width and height; on the other side it stops at -99,
             // which brings its corner to 0,0.
             d.grabGroup({10, 10});
             d.dragGroup({5000, 5000});
             d.releaseGroup(true);
         },
         {kSheetWidth - 241, kSheetHeight - 121}},
        {"dragged beyond the left and the top",
         [](BlankDocument& d) {
             d.grabGroup({10, 10});
             d.dragGroup({-500, -500});
             d.releaseGroup(true);
         },
         {-99, -99}},
        {"moved left by keys against the edge",
         [](BlankDocument& d) {
             // Of 150 steps left, those past -99 are held at the edge too.
             for (int i = 0; i < 150; ++i)
                 d.moveGroup(Arrow::left);
         },
         {-99, 0}},
    };
    for (const Case& c : cases) {
        Opened o(section());
        ASSERT_TRUE(band(o.doc, {90, 90}, {300, 130})) << c.what;
        c.handle(o.doc);
        // Members are hidden only once the group has moved away, and only then is the document
        // marked.
        const bool moved = c.by != QPoint(0, 0);
        EXPECT_EQ(o.doc.modified(), moved) << c.what;
        EXPECT_EQ(o.doc.hidden(o.id(1)), moved) << c.what;
        // Dropping moves just the members by the displacement and ends the group, with no member
        // left hidden.
        o.doc.dropGroup();
        EXPECT_FALSE(o.doc.groupShown()) << c.what;
        EXPECT_EQ(o.rect(1), QRect(100, 100, 50, 20).translated(c.by)) << c.what;
        EXPECT_EQ(o.rect(2), QRect(160, 100, 80, 20).translated(c.by)) << c.what;
        EXPECT_EQ(o.rect(0), QRect(20, 20, 700, 100)) << c.what;
        EXPECT_EQ(o.rect(3), QRect(100, 400, 50, 20)) << c.what;
        EXPECT_FALSE(o.doc.member(o.id(1)) || o.doc.hidden(o.id(1))) << c.what;
        EXPECT_EQ(o.doc.coords(), "нет выделенных") << c.what;
    }
}

TEST(BlankGroup, HiddenMembersAreNotUnderThePointer) {
    Opened o(section());
    ASSERT_TRUE(band(o.doc, {90, 90}, {300, 130}));
    EXPECT_EQ(o.doc.elementAt({110, 110}), o.id(1)); // shown under the picture until moved
    o.doc.moveGroup(Arrow::down);
    EXPECT_EQ(o.doc.elementAt({110, 110}), o.id(0)); // the frame behind it
    // A press on the sheet drops the group; the member is back, one pixel lower.
    o.doc.sheetPressed();
    EXPECT_EQ(o.doc.elementAt({110, 110}), o.id(1));
    EXPECT_EQ(o.rect(1).top(), 101);
}

// Without closeBand there is no group yet, so the drop ends the band and leaves every element
// where it was.
TEST(BlankGroup, ADropWhileTheBandIsOpenMovesNothing) {
    Opened o(section());
    o.doc.openBand({300, 130});
    o.doc.stretchBand({90, 90});
    o.doc.dropGroup();
    EXPECT_FALSE(o.doc.groupShown());
    EXPECT_EQ(o.rect(1), QRect(100, 100, 50, 20));
    EXPECT_FALSE(o.doc.member(o.id(1)));
}

// Cloning a moved group leaves the originals where the panel took them, 3 right, and makes copies
// 5 right and 10 down of those: 103 + 5 = 108 and 100 + 10 = 110. The panel moves with them to
// 107,109 and the displacement starts again at zero. A group clones once; after the drop a new
// band may clone again.
TEST(BlankGroup, ClonesBecomeTheGroupOncePerGroup) {
    Opened o(section());
    ASSERT_TRUE(band(o.doc, {90, 90}, {300, 130}));
    for (int i = 0; i < 3; ++i)
        o.doc.moveGroup(Arrow::right);
    ASSERT_EQ(o.doc.cloneGroup(), BlankDocument::GroupClone::cloned);
    EXPECT_TRUE(o.doc.groupCloned());
    EXPECT_TRUE(o.doc.modified());
    ASSERT_EQ(o.doc.count(), 6);
    // The originals stay where the panel had taken them and show again.
    EXPECT_EQ(o.rect(1), QRect(103, 100, 50, 20));
    EXPECT_FALSE(o.doc.hidden(o.id(1)) || o.doc.member(o.id(1)));
    // The copies, in the same order, 5 right and 10 down, float as the group.
    EXPECT_EQ(o.doc.members(), (std::vector<int>{o.id(4), o.id(5)}));
    EXPECT_EQ(o.rect(4), QRect(108, 110, 50, 20));
    EXPECT_EQ(o.doc.element(o.id(5)).text, "Номер");
    EXPECT_TRUE(o.doc.element(o.id(5)).isTemplate());
    EXPECT_EQ(o.doc.groupPanel().topLeft(), QPoint(107, 109));
    EXPECT_EQ(o.doc.groupDisplacement(), QPoint(0, 0));
    EXPECT_EQ(o.doc.cloneGroup(), BlankDocument::GroupClone::notAllowed);
    EXPECT_EQ(o.doc.count(), 6);

    // Grabbed at 1,1 and dragged to 1,301, the copies go 300 down, to 410.
    o.doc.grabGroup({1, 1});
    o.doc.dragGroup({1, 301});
    o.doc.releaseGroup(true);
    o.doc.dropGroup();
    EXPECT_FALSE(o.doc.groupCloned());
    EXPECT_EQ(o.rect(1), QRect(103, 100, 50, 20));
    EXPECT_EQ(o.rect(4), QRect(108, 410, 50, 20));
    EXPECT_EQ(o.rect(5), QRect(168, 410, 80, 20));
    // Two pages and six elements put the last clone in slot 7.
    EXPECT_EQ(o.doc.elementSlot(o.id(5)), 7); // in front of all others

    // A new group may be cloned again.
    ASSERT_TRUE(band(o.doc, {90, 400}, {300, 440}));
    EXPECT_EQ(o.doc.cloneGroup(), BlankDocument::GroupClone::cloned);
}

// With one slot left, a clone of two members would overflow, so nothing is made: no undo step, and
// the members still float with their displacement of 1,0. A band up to 155 holds only Подпись,
// whose clone fills the last slot.
TEST(BlankGroup, ACloneThatWouldNotFitIsRefusedWhole) {
    std::vector<BlankRecord> records = section();
    while (records.size() < std::size_t(BlankDocument::kMaxElements - 1))
        records.push_back(Rec(10, 1500, 40, 20));
    Opened o(records);
    ASSERT_TRUE(band(o.doc, {90, 90}, {300, 130}));
    o.doc.moveGroup(Arrow::right);
    EXPECT_EQ(o.doc.cloneGroup(), BlankDocument::GroupClone::full);
    EXPECT_EQ(o.doc.count(), BlankDocument::kMaxElements - 1);
    EXPECT_FALSE(o.doc.groupCloned());
    EXPECT_EQ(o.doc.undoStack().count(), 0); // nothing done, nothing to undo
    EXPECT_EQ(o.doc.members(), (std::vector<int>{o.id(1), o.id(2)}));
    EXPECT_EQ(o.rect(1), QRect(100, 100, 50, 20)); // still waiting for the drop
    EXPECT_EQ(o.doc.groupDisplacement(), QPoint(1, 0));

    // One member fits.
    o.doc.dropGroup();
    ASSERT_TRUE(band(o.doc, {90, 90}, {155, 130}));
    EXPECT_EQ(o.doc.cloneGroup(), BlankDocument::GroupClone::cloned);
    EXPECT_TRUE(o.doc.full());
}

// Deleting the group takes out only its members, even after they moved; the frame and the lower
// text keep their order.
TEST(BlankGroup, DeletingRemovesOnlyTheMembers) {
    Opened o(section());
    ASSERT_TRUE(band(o.doc, {90, 90}, {300, 130}));
    o.doc.moveGroup(Arrow::down);
    o.doc.deleteGroup();
    EXPECT_FALSE(o.doc.groupShown());
    EXPECT_TRUE(o.doc.modified());
    ASSERT_EQ(o.doc.count(), 2);
    EXPECT_EQ(o.rect(0), QRect(20, 20, 700, 100));
    EXPECT_EQ(o.rect(1), QRect(100, 400, 50, 20));
    EXPECT_EQ(o.doc.drawingOrder(), (std::vector<int>{o.id(0), o.id(1)}));
}

// setGroupFont applies one font to every member and drops the group at its displaced place, so the
// second member's left edge goes from 160 to 161; the third element keeps Arial 10.
TEST(BlankGroup, OneFontForTheGroupFromItsFirstListedMember) {
    Opened o({Rec(100, 100, 50, 20).text("а").font("Arial Narrow").size(12),
              Rec(160, 100, 80, 20).text("б").bold(),
              Rec(100, 400, 50, 20).text("в")});
    // Sent to the back, the second element is the first member back to front, but the
    // first in the element list stays the font's source.
    o.doc.select(o.id(1));
    o.doc.sendToBack();
    o.doc.clearModified();
    // With no group there is no group font.
    EXPECT_FALSE(o.doc.groupFont());
    ASSERT_TRUE(band(o.doc, {90, 90}, {300, 130}));
    EXPECT_EQ(o.doc.members().front(), o.id(1));
    EXPECT_EQ(o.doc.groupFont(), (BlankDocument::Font{"Arial Narrow", 12, false}));
    o.doc.moveGroup(Arrow::right);
    const BlankDocument::Font chosen{"Liberation Serif", 14, true};
    o.doc.setGroupFont(chosen);
    EXPECT_FALSE(o.doc.groupShown());
    EXPECT_TRUE(o.doc.modified());
    EXPECT_EQ(o.doc.font(o.id(0)), chosen);
    EXPECT_EQ(o.doc.font(o.id(1)), chosen);
    EXPECT_EQ(o.rect(1).left(), 161);
    EXPECT_EQ(o.doc.font(o.id(2)), (BlankDocument::Font{"Arial", 10, false}));
}

// Saving drops a floating group first and writes its moved places, both members at top 99 and the
// other element still at 400; revert then forgets a later group and its move, and the member is
// found under the pointer again.
TEST(BlankGroup, SavingWritesWhereTheGroupIsAndOpeningForgetsIt) {
    Opened o(section());
    ASSERT_TRUE(band(o.doc, {90, 90}, {300, 130}));
    o.doc.moveGroup(Arrow::up);
    ASSERT_EQ(o.doc.save(o.path).status, BlankSave::saved);
    EXPECT_FALSE(o.doc.groupShown());
    const auto records = o.saved(o.path);
    EXPECT_EQ(records[1].top, 99);
    EXPECT_EQ(records[2].top, 99);
    EXPECT_EQ(records[3].top, 400);

    ASSERT_TRUE(band(o.doc, {90, 90}, {300, 130}));
    o.doc.moveGroup(Arrow::down);
    ASSERT_EQ(o.doc.revert().error, BlankError::none);
    EXPECT_FALSE(o.doc.groupShown());
    EXPECT_EQ(o.doc.members(), std::vector<int>{});
    EXPECT_EQ(o.rect(1).top(), 99);
    EXPECT_EQ(o.doc.elementAt({110, 105}), o.id(1));
}

} // namespace

namespace {

// Reads the whole file for byte comparisons.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each kind of change is one step; undone, the saved file is the one from before it byte
// for byte, redone the one from after it.
TEST(BlankUndo, EachChangeIsOneStepUndoneAndRedoneExactly) {
    using Doc = BlankDocument;
    struct Case {
        const char* step;
        std::function<void(Doc&, const std::vector<int>&)> change;
    };
    // Each case must end in exactly one step with the given label, even when it takes several
    // calls: two presses and a move for a drag, or a band, grab, drag, key and drop for a group
    // move.
    const Case cases[] = {
        {"перемещение элемента",
         [](Doc& d, const auto& id) {
             // The first press selects, the second at the left edge starts the drag of 10 right
             // and 30 down.
             d.press(id[1], {20, 10});
             d.press(id[1], {3, 10});
             d.pointerMoved(id[1], {13, 40});
             d.release();
         }},
        {"размер элемента",
         [](Doc& d, const auto& id) {
             // Hovering at 47,17 near the lower right corner of the 50 by 20 element sets the
             // resize pointer before the press there.
             d.press(id[1], {20, 10});
             d.pointerMoved(id[1], {47, 17});
             d.press(id[1], {47, 17});
             d.pointerMoved(id[1], {70, 30});
             d.release();
         }},
        {"перемещение элемента",
         [](Doc& d, const auto& id) {
             d.select(id[3]);
             d.elementKeys(Arrow::left, true, false);
         }},
        {"новый элемент", [](Doc& d, const auto&) { d.newElementAt({300, 600}); }},
        {"клонирование элемента",
         [](Doc& d, const auto& id) {
             d.select(id[2]);
             d.cloneElement();
         }},
        {"удаление элемента",
         [](Doc& d, const auto& id) {
             d.select(id[1]);
             d.deleteSelected();
         }},
        {"шрифт элемента",
         [](Doc& d, const auto& id) {
             const Doc::Font was = d.font(id[3]);
             d.setFont(id[3], {"Arial Narrow", 16, true});
             d.fontChosen(id[3], was);
         }},
        {"тип элемента",
         [](Doc& d, const auto& id) {
             d.select(id[0]);
             d.toggleBlack();
         }},
        {"шаблон включен",
         [](Doc& d, const auto& id) {
             d.select(id[3]);
             d.toggleTemplate();
         }},
        {"выбор шаблона",
         [](Doc& d, const auto& id) {
             d.select(id[2]);
             d.setTemplateName("ДатаНач");
         }},
        {"ввод текста", [](Doc& d, const auto& id) { d.setText(id[3], "Ниже\r\nи ниже"); }},
        {"на задний план",
         [](Doc& d, const auto& id) {
             d.select(id[3]);
             d.sendToBack();
         }},
        {"на передний план",
         [](Doc& d, const auto& id) {
             d.select(id[0]);
             d.bringToFront();
         }},
        {"перемещение группы",
         [](Doc& d, const auto&) {
             band(d, {90, 90}, {300, 130});
             d.grabGroup({5, 5});
             // Grabbed at 5,5 and dragged to 45,305, the group moves 40,300, then one more to the
             // right.
             d.dragGroup({45, 305});
             d.releaseGroup(true);
             d.moveGroup(Arrow::right);
             d.dropGroup();
         }},
        {"клонирование группы",
         [](Doc& d, const auto&) {
             band(d, {90, 90}, {300, 130});
             d.moveGroup(Arrow::down);
             d.cloneGroup();
             d.dropGroup();
         }},
        {"удаление группы",
         [](Doc& d, const auto&) {
             band(d, {90, 90}, {300, 130});
             d.deleteGroup();
         }},
        {"шрифт группы",
         [](Doc& d, const auto&) {
             band(d, {90, 90}, {300, 130});
             d.setGroupFont({"Arial Narrow", 9, true});
         }},
    };
    for (const Case& c : cases) {
        Opened o(section());
        const std::vector<int> ids = o.doc.elementList();
        const QString before = o.box.path() + "/before.zvqb", after = o.box.path() + "/after.zvqb";
        // The state before the change is saved first, so later files can be compared to it.
        ASSERT_EQ(o.doc.save(before).status, BlankSave::saved) << c.step;
        c.change(o.doc, ids);
        ASSERT_EQ(o.doc.undoStack().count(), 1) << c.step;
        EXPECT_EQ(o.doc.undoStack().undoText(), c.step);
        EXPECT_TRUE(o.doc.modified()) << c.step;
        ASSERT_EQ(o.doc.save(after).status, BlankSave::saved) << c.step;
        // The change must reach the file, or the undo check below would prove nothing.
        EXPECT_NE(fileBytes(after), fileBytes(before)) << c.step;

        o.doc.undo();
        EXPECT_EQ(o.doc.undoStack().redoText(), c.step);
        const QString undone = o.box.path() + "/undone.zvqb";
        ASSERT_EQ(o.doc.save(undone).status, BlankSave::saved) << c.step;
        // After undo the file is the one from before, byte for byte; after redo it is the one from
        // after.
        EXPECT_EQ(fileBytes(undone), fileBytes(before)) << c.step;
        o.doc.redo();
        const QString redone = o.box.path() + "/redone.zvqb";
        ASSERT_EQ(o.doc.save(redone).status, BlankSave::saved) << c.step;
        EXPECT_EQ(fileBytes(redone), fileBytes(after)) << c.step;
    }
}

// The mark is true exactly when the undo position differs from the saved one, and modifiedChanged
// fires only when the mark flips: the toggle, the save, the second toggle, the undo back to the
// save, the undo beyond it and the redo give six alternating signals.
TEST(BlankUndo, TheMarkFollowsTheSavedState) {
    Opened o(section());
    std::vector<bool> announced;
    QObject::connect(&o.doc, &BlankDocument::modifiedChanged, [&](bool m) { announced.push_back(m); });
    o.doc.select(o.id(1));
    o.doc.toggleBlack();
    ASSERT_EQ(o.doc.save(o.path).status, BlankSave::saved);
    o.doc.toggleBlack();
    EXPECT_TRUE(o.doc.modified());
    o.doc.undo(); // back to what was saved
    EXPECT_FALSE(o.doc.modified());
    o.doc.undo(); // beyond it: the file differs again
    EXPECT_TRUE(o.doc.modified());
    o.doc.redo();
    EXPECT_FALSE(o.doc.modified());
    EXPECT_EQ(announced, (std::vector<bool>{true, false, true, false, true, false}));

    // A floating group moved away counts before its drop; undo puts it down and takes the
    // move back.
    ASSERT_TRUE(band(o.doc, {90, 90}, {300, 130}));
    // The group still floats, yet the move already marks the document; undo puts it down and takes
    // the move back in one.
    o.doc.moveGroup(Arrow::down);
    EXPECT_TRUE(o.doc.modified());
    EXPECT_EQ(announced.back(), true);
    o.doc.undo();
    EXPECT_FALSE(o.doc.groupShown());
    EXPECT_EQ(o.rect(2), QRect(160, 100, 80, 20));
    EXPECT_FALSE(o.doc.modified());
    EXPECT_EQ(announced.back(), false);

    // Giving the changes up leaves nothing to undo.
    o.doc.toggleBlack();
    // clearModified takes the whole undo history with it, earlier steps included.
    o.doc.clearModified();
    EXPECT_FALSE(o.doc.modified());
    EXPECT_FALSE(o.doc.undoStack().canUndo());
}

// Undoing a new element removes it and its selection; redo brings it back under the same id.
TEST(BlankUndo, UndoOfANewElementForgetsItsSelection) {
    Opened o(section());
    const auto fresh = o.doc.newElementAt({300, 600});
    ASSERT_TRUE(fresh);
    o.doc.undo();
    EXPECT_EQ(o.doc.count(), 4);
    EXPECT_EQ(o.doc.selected(), -1);
    EXPECT_EQ(o.doc.elementAt({310, 610}), -1);
    o.doc.redo();
    EXPECT_EQ(o.doc.count(), 5);
    EXPECT_EQ(o.doc.elementAt({310, 610}), *fresh);
    // A change after an undo drops what could have been redone.
    o.doc.undo();
    o.doc.select(o.id(1));
    o.doc.toggleBlack();
    EXPECT_FALSE(o.doc.undoStack().canRedo());
}

// The file holds 600 records, more than kBlankSlots; open loads only kBlankSlots, reports cut
// along with the full count and makes the document read-only, so save is refused and the file
// keeps its bytes.
TEST(BlankDocument, ABlankLongerThanTheTableOpensReadOnly) {
    std::vector<BlankRecord> records;
    for (int i = 0; i < 600; ++i)
        records.push_back(Rec(i % 700, i * 3, 40, 12).text("e"));
    test::Sandbox box;
    const QString path = box.write("long.zvqb", deflateblank(records));
    const QByteArray was = fileBytes(path);
    BlankDocument doc;
    const BlankRead read = doc.open(path);
    EXPECT_TRUE(read.cut);
    EXPECT_EQ(read.records, 600);
    EXPECT_EQ(doc.count(), kBlankSlots);
    EXPECT_TRUE(doc.readOnly());
    EXPECT_EQ(doc.save(path).status, BlankSave::readOnly);
    EXPECT_EQ(fileBytes(path), was);

    // A blank that fits is writable again.
    const QString fits = box.write("fits.zvqb", deflateblank(std::vector<BlankRecord>(records.begin(), records.begin() + 10)));
    // Opening a blank that fits clears read-only.
    ASSERT_EQ(doc.open(fits).error, BlankError::none);
    EXPECT_FALSE(doc.readOnly());
    EXPECT_EQ(doc.save(fits).status, BlankSave::saved);
}

// moveTo follows the rename, so the next save goes to the new name and no file reappears under the
// old one.
TEST(BlankDocument, ARenamedBlankIsSavedUnderItsNewName) {
    Opened o(section());
    const QString renamed = o.box.path() + "/renamed.zvqb";
    ASSERT_TRUE(QFile::rename(o.path, renamed));
    o.doc.moveTo(renamed);
    o.doc.select(o.id(1));
    o.doc.toggleBlack();
    ASSERT_EQ(o.doc.save(o.doc.currentPath()).status, BlankSave::saved);
    EXPECT_FALSE(QFile::exists(o.path));
    EXPECT_EQ(o.saved(renamed)[1].black, 1);
    EXPECT_EQ(o.doc.lastSavedPath(), renamed);
}

} // namespace

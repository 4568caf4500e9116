#include "core/blanks/blankfile.h"
#include "core/blanks/standardblank.h"
#include "gui/blanks/blankcanvas.h"
#include "gui/blanks/blankeditor.h"
#include "gui/blanks/fontdialog.h"
#include "gui/blanks/grouppanel.h"
#include "gui/kit/msgbox.h"

#include "openeditor.h"
#include "support/blankelement.h"
#include "support/sandbox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

using namespace zvq;
using Rec = test::BlankElement;
using test::whenModal;

namespace {

// The editor driven by the mouse and the keys.
struct Editor : test::OpenEditor {
    using OpenEditor::OpenEditor;
    GroupPanel* groupPanel() const { return editor.groupPanel(); }
    int id(int index) { return doc().elementList()[std::size_t(index)]; }
    QRect rect(int index) { return doc().element(id(index)).rect; }
    QPoint at(QPoint sheet) const { return sheet + BlankCanvas::kOrigin; }
    void click(QPoint sheet, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(canvas(), button, {}, at(sheet));
    }
    // A band from one sheet point to another, drawn in steps as a mouse reports it.
    void band(QPoint from, QPoint to) {
        QTest::mousePress(canvas(), Qt::LeftButton, {}, at(from));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(canvas(), at(from + (to - from) * i / 4));
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, at(to));
    }
    // The panel dragged by the mouse: each step reported where the pointer is on the panel.
    void dragGroup(QPoint by) {
        const QPoint grab(3, 3);
        QTest::mousePress(groupPanel(), Qt::LeftButton, {}, grab);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(groupPanel(), grab + by * i / 4 - by * (i - 1) / 4);
        QTest::mouseRelease(groupPanel(), Qt::LeftButton, {}, grab);
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* focus = editor.focusWidget();
        QTest::keyClick(focus ? focus : canvas(), Qt::Key(k), mods);
    }
    // Ctrl pressed first, as a hand does: the keys go to the group.
    void ctrlArrow(int k, int times) {
        key(Qt::Key_Control, Qt::ControlModifier);
        for (int i = 0; i < times; ++i)
            key(k, Qt::ControlModifier);
    }
    void wheel(int turn) {
        QWidget* area = editor.scrollArea()->viewport();
        const QPointF p(100, 100);
        QWheelEvent event(p, area->mapToGlobal(p), QPoint(), QPoint(0, turn), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &event);
    }
    bool enabled(const char* action) { return editor.findChild<QAction*>(action)->isEnabled(); }
};

// Three elements on the page background and a frame above them.
std::vector<BlankRecord> loose() {
    return {Rec(20, 20, 700, 60).black(),
            Rec(100, 100, 50, 20).text("Подпись"),
            Rec(160, 100, 80, 20).templateName("Номер"),
            Rec(100, 400, 50, 20).text("Ниже")};
}

QRgb pixel(const QImage& image, QPoint at) { return image.pixel(at) & 0xFFFFFF; }

TEST(GroupSelection, TheBandTakesOnlyWhatLiesWhollyInsideIt) {
    Editor e(loose());
    // A band touching an element's edge takes nothing: no panel stays.
    e.band({100, 90}, {155, 130});
    EXPECT_FALSE(e.groupPanel()->isVisible());
    EXPECT_EQ(e.editor.coordsText(), "нет выделенных");

    e.click({110, 405});
    ASSERT_EQ(e.doc().selected(), e.id(3));
    // While the band is dragged, the panel spans it; to the left and back to the right,
    // its left edge returns to the starting point.
    QTest::mousePress(e.canvas(), Qt::LeftButton, {}, e.at({90, 90}));
    EXPECT_EQ(e.doc().selected(), -1);
    ASSERT_TRUE(e.groupPanel()->isVisible());
    QTest::mouseMove(e.canvas(), e.at({40, 130}));
    EXPECT_EQ(e.groupPanel()->geometry(), e.canvas()->toCanvas(QRect(40, 90, 50, 40)));
    QTest::mouseMove(e.canvas(), e.at({300, 130}));
    EXPECT_EQ(e.groupPanel()->geometry(), e.canvas()->toCanvas(QRect(90, 90, 210, 40)));
    // The band's picture is the sheet under it: the page background shows as red.
    EXPECT_EQ(pixel(e.groupPanel()->picture(), {5, 3}), 0xFF0000u);
    QTest::mouseRelease(e.canvas(), Qt::LeftButton, {}, e.at({300, 130}));

    // Formed: the members' bounding box grown by one pixel.
    EXPECT_EQ(e.groupPanel()->geometry(), e.canvas()->toCanvas(QRect(99, 99, 142, 22)));
    EXPECT_EQ(e.doc().members(), (std::vector<int>{e.id(1), e.id(2)}));
    EXPECT_EQ(e.editor.coordsText(), "100 , 100     140 * 20");
    EXPECT_FALSE(e.doc().modified());
    const QImage& picture = e.groupPanel()->picture();
    ASSERT_EQ(picture.size(), QSize(142, 22));
    EXPECT_EQ(pixel(picture, {57, 10}), 0xFF0000u);  // between the two members: no element
    EXPECT_EQ(pixel(picture, {48, 19}), 0xFFFFFFu);  // inside a white member
    EXPECT_EQ(pixel(picture, {1, 1}), 0x000000u);    // its dotted frame, white inverted
    EXPECT_EQ(pixel(picture, {2, 1}), 0xFFFFFFu);    // every other pixel
    EXPECT_EQ(pixel(picture, {0, 0}), 0x00FFFFu);    // the panel's own frame, red inverted

    // The menu follows the group.
    EXPECT_TRUE(e.enabled("pen_clone"));
    EXPECT_TRUE(e.enabled("pen_del"));
    EXPECT_TRUE(e.enabled("pen_font"));
    EXPECT_FALSE(e.enabled("pen_newblock"));
    e.editor.newElement(); // the toolbar's button, like the menu's item, does nothing
    EXPECT_EQ(e.doc().count(), 4);

    // A right press on the sheet drops the group and opens no band.
    e.click({500, 500}, Qt::RightButton);
    QApplication::processEvents();
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    EXPECT_FALSE(e.groupPanel()->isVisible());
    EXPECT_FALSE(e.doc().groupShown());
    EXPECT_EQ(e.rect(1), QRect(100, 100, 50, 20));
}

TEST(GroupSelection, DraggedKeyedAndScrolledTheMembersMoveOnlyByTheDrag) {
    Editor e(loose());
    e.band({90, 90}, {300, 130});
    e.dragGroup({30, 200});
    EXPECT_TRUE(e.doc().hidden(e.id(1)));
    EXPECT_EQ(e.groupPanel()->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(e.groupPanel()->geometry().topLeft(), e.at({129, 299}));
    EXPECT_EQ(e.editor.coordsText(), "130 , 300     140 * 20");
    EXPECT_TRUE(e.doc().modified());
    EXPECT_EQ(e.rect(1), QRect(100, 100, 50, 20)); // not yet: they move at the drop

    // Ctrl parks the focus away from any text; arrows and the keypad move one pixel.
    e.ctrlArrow(Qt::Key_Right, 4);
    EXPECT_EQ(e.editor.focusWidget(), e.groupPanel()->keyCatcher());
    QTest::keyClick(e.editor.focusWidget(), Qt::Key_6, Qt::ControlModifier | Qt::KeypadModifier);
    e.ctrlArrow(Qt::Key_Down, 2);
    // Keys without Ctrl, and Ctrl+S and Ctrl+Z, do nothing while the group is shown.
    e.key(Qt::Key_Left);
    e.key(Qt::Key_S, Qt::ControlModifier);
    e.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(e.messages.shown().empty());
    EXPECT_EQ(e.saved()[1].left, 100);
    EXPECT_EQ(e.editor.coordsText(), "135 , 302     140 * 20");

    // The wheel scrolls the view and the panel with it: no displacement on the sheet.
    QScrollBar* bar = e.editor.scrollArea()->verticalScrollBar();
    e.wheel(-120);
    e.wheel(-120);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(e.editor.coordsText(), "135 , 302     140 * 20");

    // A press on an element drops the group first.
    e.click({110, 405});
    EXPECT_FALSE(e.groupPanel()->isVisible());
    EXPECT_EQ(e.rect(1), QRect(135, 302, 50, 20));
    EXPECT_EQ(e.rect(2), QRect(195, 302, 80, 20));
    EXPECT_EQ(e.rect(0), QRect(20, 20, 700, 60));
    EXPECT_EQ(e.doc().selected(), e.id(3));
    // Esc on a former member searches among all elements again.
    e.doc().select(e.id(1));
    e.key(Qt::Key_Escape);
    EXPECT_EQ(e.doc().selected(), e.id(1));
    // Ctrl+S works again.
    e.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(e.saved()[1].left, 135);
}

TEST(GroupSelection, ThePanelStaysOnTheSheet) {
    Editor e(loose());
    const int width = e.doc().sheetWidth(); // as wide as the window shows it
    const QString corner = QString("%1 , %2     140 * 20").arg(width - 141).arg(kSheetHeight - 21);
    e.band({90, 90}, {300, 130});
    e.dragGroup({2000, 3000});
    EXPECT_EQ(e.editor.coordsText(), corner);
    e.ctrlArrow(Qt::Key_Right, 3);
    e.ctrlArrow(Qt::Key_Down, 3);
    EXPECT_EQ(e.editor.coordsText(), corner);
    e.editor.resize(e.editor.width() + 10, e.editor.height()); // a resize drops the group
    EXPECT_FALSE(e.doc().groupShown());
    EXPECT_EQ(e.rect(2).left() + e.rect(2).width(), width - 1);
}

TEST(GroupSelection, CloneDeleteAndFontThroughTheMenu) {
    Editor e(loose());
    e.band({90, 90}, {300, 130});
    e.ctrlArrow(Qt::Key_Right, 2);
    e.key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(e.doc().count(), 6);
    EXPECT_EQ(e.rect(1), QRect(102, 100, 50, 20)); // the originals stay where they were put
    EXPECT_EQ(e.doc().members(), (std::vector<int>{e.id(4), e.id(5)}));
    EXPECT_FALSE(e.enabled("pen_clone"));
    e.key(Qt::Key_V, Qt::ControlModifier); // disabled until the drop
    EXPECT_EQ(e.doc().count(), 6);
    EXPECT_EQ(e.editor.coordsText(), "107 , 110     140 * 20");

    // No keeps the group as it is.
    e.key(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(e.messages.shown().size(), 1u);
    EXPECT_EQ(e.messages.shown()[0].text, "Удалить группу элементов?   ");
    EXPECT_EQ(e.messages.shown()[0].caption, " Подтверждение");
    EXPECT_EQ(e.messages.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(e.messages.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(e.groupPanel()->isVisible());
    EXPECT_EQ(e.doc().count(), 6);

    // The group's font starts from its first member; cancelled, the group stays.
    const auto font = [&](bool ok) {
        whenModal([&, ok] {
            FontDialog* d = e.editor.fontDialog();
            EXPECT_EQ(d->windowTitle(), " Шрифт группы элементов");
            EXPECT_EQ(d->findChild<QComboBox*>("cb_fb")->currentText(), "Arial");
            EXPECT_EQ(d->findChild<QComboBox*>("cb_sz")->currentText(), "10");
            EXPECT_EQ(d->findChild<QComboBox*>("cb_st")->currentText(), "Обычный ");
            auto* size = d->findChild<QComboBox*>("cb_sz");
            size->setCurrentIndex(6);
            emit size->activated(6);
            EXPECT_EQ(e.doc().element(e.id(4)).size, 10); // nothing shows until OK
            d->findChild<QPushButton*>(ok ? "Button1" : "Button2")->click();
        });
        e.editor.chooseFont();
        QApplication::setActiveWindow(&e.editor); // the dialog gone, the editor has the keys again
    };
    font(false);
    EXPECT_TRUE(e.doc().groupShown());
    EXPECT_EQ(e.doc().element(e.id(4)).size, 10);
    font(true);
    EXPECT_FALSE(e.doc().groupShown());
    EXPECT_EQ(e.doc().element(e.id(4)).size, 14);
    EXPECT_EQ(e.doc().element(e.id(5)).size, 14);
    EXPECT_EQ(e.doc().element(e.id(1)).size, 10);

    // Yes deletes the group, and only it.
    e.band({100, 105}, {300, 140});
    ASSERT_EQ(e.doc().members(), (std::vector<int>{e.id(4), e.id(5)}));
    e.messages.answer(MsgAnswer::Yes);
    e.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(e.doc().count(), 4);
    EXPECT_FALSE(e.groupPanel()->isVisible());
    EXPECT_EQ(e.rect(1), QRect(102, 100, 50, 20));
}

TEST(GroupSelection, ACloneThatWouldPassTheLimitIsRefusedWhole) {
    std::vector<BlankRecord> records = loose();
    while (records.size() < std::size_t(BlankDocument::kMaxElements - 1))
        records.push_back(Rec(10, 1500, 40, 20));
    Editor e(records);
    e.band({90, 90}, {300, 130});
    e.key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(e.messages.shown().size(), 1u);
    EXPECT_EQ(e.messages.shown()[0].caption, " Бланк");
    EXPECT_TRUE(e.messages.shown()[0].text.contains("513"));
    EXPECT_EQ(e.doc().count(), BlankDocument::kMaxElements - 1);
    EXPECT_TRUE(e.groupPanel()->isVisible());
    EXPECT_TRUE(e.enabled("pen_clone"));
}

TEST(GroupSelection, SavingFromTheToolbarAndClosingDropTheGroup) {
    Editor e(loose());
    e.band({90, 90}, {300, 130});
    e.ctrlArrow(Qt::Key_Down, 3);
    e.editor.findChild<QToolButton*>("sb11")->click();
    EXPECT_FALSE(e.doc().groupShown());
    EXPECT_EQ(e.saved()[1].top, 103);

    e.band({90, 90}, {300, 130});
    e.ctrlArrow(Qt::Key_Up, 1);
    e.messages.answer(MsgAnswer::No);
    EXPECT_TRUE(e.editor.close());
    EXPECT_FALSE(e.doc().groupShown());
    EXPECT_EQ(e.rect(1).top(), 102);
}

// The standard blank: one section moved by keys, one cloned and dragged, one deleted.
// The saved file, read back record by record, holds exactly those changes.
TEST(GroupSelection, ASessionOnTheStandardBlankSavesExactlyItsChanges) {
    QFile resource(kStandardBlankResource);
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    test::Sandbox original;
    const QString source = original.write("standard.zvqb", resource.readAll());
    auto table = std::make_unique<BlankTable>();
    const BlankRead read = loadblank(source, *table);
    ASSERT_EQ(read.error, BlankError::none);
    const std::vector<BlankRecord> records(table->records.begin(), table->records.begin() + read.count);
    const auto inside = [](const BlankRecord& r, QRect band) {
        return r.left > band.left() && r.top > band.top() && r.left + r.width < band.left() + band.width() &&
               r.top + r.height < band.top() + band.height();
    };
    const QRect instructions(24, 652, 728, 107); // "Отдельные указания"
    const QRect issue(24, 761, 728, 49);         // issue and extension of the permit
    const QRect briefing(24, 813, 728, 101);     // the register of the issuer's briefing
    const auto count = [&](QRect band) {
        return std::count_if(records.begin(), records.end(), [&](const BlankRecord& r) { return inside(r, band); });
    };
    ASSERT_EQ(count(instructions), 9);
    ASSERT_GT(count(issue), 10);
    ASSERT_GT(count(briefing), 10);

    Editor e(records);
    QScrollBar* bar = e.editor.scrollArea()->verticalScrollBar();
    bar->setValue(600);
    const auto corners = [&](QRect band) { e.band(band.topLeft(), band.topLeft() + QPoint(band.width(), band.height())); };

    // A band touching the frame's left edge does not take the frame.
    e.band({25, 652}, {752, 759});
    // Of the section only the first line's template, right of the title, lies clear of it.
    EXPECT_EQ(int(e.doc().members().size()), 1);
    e.click({5, 5}, Qt::RightButton);
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();

    corners(instructions);
    ASSERT_EQ(int(e.doc().members().size()), 9);
    e.ctrlArrow(Qt::Key_Right, 5);
    e.ctrlArrow(Qt::Key_Down, 2);
    e.wheel(-120);
    e.wheel(-120);
    e.click({300, 1000}); // an element elsewhere
    EXPECT_FALSE(e.doc().groupShown());

    bar->setValue(600);
    corners(issue);
    ASSERT_EQ(int(e.doc().members().size()), count(issue));
    e.key(Qt::Key_V, Qt::ControlModifier);
    e.dragGroup({0, 1150});
    e.click({300, 1000});

    corners(briefing);
    ASSERT_EQ(int(e.doc().members().size()), count(briefing));
    e.messages.answer(MsgAnswer::Yes);
    e.key(Qt::Key_Delete, Qt::ControlModifier);
    e.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(e.doc().modified());

    // Read back: the originals in their order, less the deleted ones, then the copies.
    const std::vector<BlankRecord> saved = e.saved();
    std::vector<BlankRecord> expected;
    std::vector<BlankRecord> copies;
    for (BlankRecord r : records) {
        if (inside(r, briefing))
            continue;
        if (inside(r, issue)) {
            BlankRecord copy = r;
            copy.left += 5;
            copy.top += 10 + 1150;
            copies.push_back(copy);
        }
        if (inside(r, instructions)) {
            r.left += 5;
            r.top += 2;
        }
        expected.push_back(r);
    }
    expected.insert(expected.end(), copies.begin(), copies.end());
    ASSERT_EQ(saved.size(), expected.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const BlankRecord& s = saved[i];
        const BlankRecord& x = expected[i];
        EXPECT_EQ(QRect(s.left, s.top, s.width, s.height), QRect(x.left, x.top, x.width, x.height)) << i;
        EXPECT_EQ(s.textString(), x.textString()) << i;
        EXPECT_EQ(s.fontName(), x.fontName()) << i;
        EXPECT_EQ((std::tuple(s.black, s.kind, s.size, s.bold)), (std::tuple(x.black, x.kind, x.size, x.bold))) << i;
    }
}

} // namespace

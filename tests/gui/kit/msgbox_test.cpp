/*
 * Tests the message box helpers: the script that records each box with its caption, text, icon,
 * buttons and owner and gives queued answers, the placement that centres a box over its owner's
 * frame and clamps it into the primary screen, and a real QMessageBox's caption, padded lines,
 * Russian buttons and position.
 */
#include "gui/kit/msgbox.h"

#include "support/gui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <gtest/gtest.h>

using namespace zvq;

TEST(Msgbox, ScriptRecordsAndAnswers) {
    QWidget owner;
    MsgboxScript script;
    script.answer(MsgAnswer::Yes);
    EXPECT_EQ(msgbox(&owner, QStringLiteral("Текст   "), QStringLiteral("Наряд"), MsgIcon::Question,
                     MsgButtons::YesNoCancel),
              MsgAnswer::Yes);
    // Without a queued answer the box answers with its last button.
    EXPECT_EQ(msgbox(&owner, QStringLiteral("a"), QStringLiteral("b"), MsgIcon::Warning,
                     MsgButtons::YesNo),
              MsgAnswer::No);
    ASSERT_EQ(script.shown().size(), 2u);
    // The caption is recorded with a blank put before it; the text is recorded as passed.
    EXPECT_EQ(script.shown()[0].caption, QStringLiteral(" Наряд"));
    EXPECT_EQ(script.shown()[0].text, QStringLiteral("Текст   "));
    EXPECT_EQ(script.shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(script.shown()[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(script.shown()[0].owner, &owner);
}

TEST(Msgbox, PlacementIsCentredOverTheOwnerAndClampedToTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    const QRect frame = owner.frameGeometry();
    const QPoint c = centredOver(&owner, QSize(200, 100));
    // Centred over the owner's frame, decorations included: for a frame at (100, 100) of 600 by
    // 400, the box of 200 by 100 goes to (300, 250).
    EXPECT_EQ(c, QPoint(frame.left() + (frame.width() - 200) / 2, frame.top() + (frame.height() - 100) / 2));

    EXPECT_EQ(clampedToScreen(QPoint(-50, -60), QSize(200, 100), &owner), screen.topLeft());
    // A box placed at the bottom-right corner is pulled back so it ends on the screen's last
    // pixel: on a 1920 by 1080 screen at the origin, (1720, 980).
    EXPECT_EQ(clampedToScreen(QPoint(screen.right(), screen.bottom()), QSize(200, 100), &owner),
              QPoint(screen.right() + 1 - 200, screen.bottom() + 1 - 100));
}

TEST(Msgbox, RealBoxShowsCaptionWithLeadingBlankAndRussianButtons) {
    QWidget owner;
    owner.setGeometry(50, 50, 700, 500);
    owner.show();
    QString title;
    QString text;
    QStringList buttons;
    QPoint pos;
    QSize size;
    // The callback reads the box while it is modal and clicks No so that msgbox returns.
    test::whenModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        pos = box->frameGeometry().topLeft();
        size = box->frameGeometry().size();
        box->button(QMessageBox::No)->click();
    });
    // Lines without padding get it from the box; a line that has it, and empty lines, stay.
    EXPECT_EQ(msgbox(&owner, QStringLiteral("Нет связи.\r\n\r\nЗапись не удалена.   \r\nВопрос?"),
                     QStringLiteral("Подтверждение"), MsgIcon::Question, MsgButtons::YesNo),
              MsgAnswer::No);
    EXPECT_EQ(title, QStringLiteral(" Подтверждение"));
    // Each unpadded line gains three blanks; the line that already ends in three and the empty
    // line are left as they are.
    EXPECT_EQ(text, QStringLiteral("Нет связи.   \r\n\r\nЗапись не удалена.   \r\nВопрос?   "));
    // Sorted, since the order of a box's buttons can vary by platform style.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Да", "Нет"}));
    EXPECT_EQ(pos, centredOver(&owner, size));
}

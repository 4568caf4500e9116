/*
 * msgbox either records the call into the active MsgboxScript and returns a queued answer, or runs
 * a modal QMessageBox. The box has a leading space in its caption, Russian Yes, No and Cancel
 * captions, padded text, and is centred over the owner's window when first shown. A box closed
 * without a Yes, No or Ok answer returns lastButton. clampedToScreen and centredOver are placement
 * helpers that the other dialogs share.
 */
#include "gui/kit/msgbox.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace zvq {
namespace {

// Only one script is active at a time; the newest one replaces the pointer.
MsgboxScript* activeScript = nullptr;

// Moves a box to its place once it has its final size, i.e. when it is first shown.
class PlaceOnShow : public QObject {
public:
    // owner may be null, in which case centredOver uses the primary screen.
    explicit PlaceOnShow(QWidget* owner) : owner_(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* box = static_cast<QWidget*>(watched);
            box->move(centredOver(owner_, box->frameGeometry().size()));
        }
        return false;
    }

private:
    QWidget* owner_;
};

// The answer for a box closed without a listed answer, and for a script with no answers left. Ok
// gives Ok, OkCancel and YesNoCancel give Cancel, and YesNo gives No.
MsgAnswer lastButton(MsgButtons b) {
    switch (b) {
    case MsgButtons::Ok: return MsgAnswer::Ok;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel: return MsgAnswer::Cancel;
    case MsgButtons::YesNo: return MsgAnswer::No;
    }
    return MsgAnswer::Ok;
}

// Every line of a box ends in three blanks, so that a message put together from reasons
// found anywhere in the program has the same room on the right as the texts written for
// the box. A line that already ends in a blank is left as its text has it.
QString withRoomOnTheRight(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        if (i)
            out += u'\n';
        // A line ending in "\r\n" gets its blanks before the "\r": "abc\r" becomes "abc   \r".
        // Empty lines get no blanks.
        const bool cr = line.endsWith(u'\r');
        if (cr)
            line.chop(1);
        out += line;
        if (!line.isEmpty() && !line.endsWith(u' '))
            out += QStringLiteral("   ");
        if (cr)
            out += u'\r';
    }
    return out;
}

} // namespace

MsgboxScript::MsgboxScript() { activeScript = this; }
MsgboxScript::~MsgboxScript() { activeScript = nullptr; }

// QRect's right and bottom are inclusive, hence the +1. Right and bottom are fixed first and left
// and top last, so a box larger than the screen keeps its top-left corner on it. Example: on a
// screen 1920 wide, a 400 wide box at x 1700 moves to x 1520.
QPoint clampedToScreen(QPoint p, QSize size, const QWidget* onScreenOf) {
    const QScreen* screen = onScreenOf ? onScreenOf->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return p;
    const QRect area = screen->geometry();
    if (p.x() + size.width() > area.right() + 1)
        p.setX(area.right() + 1 - size.width());
    if (p.y() + size.height() > area.bottom() + 1)
        p.setY(area.bottom() + 1 - size.height());
    p.setX(std::max(p.x(), area.left()));
    p.setY(std::max(p.y(), area.top()));
    return p;
}

// Centres over the top-level window's frame, not over the widget itself. Example: a window of 800
// x 600 at (100, 100) and a box of 300 x 200 give (350, 300).
QPoint centredOver(const QWidget* over, QSize size) {
    QRect r;
    if (over)
        r = over->window()->frameGeometry();
    else if (const QScreen* s = QGuiApplication::primaryScreen())
        r = s->geometry();
    const QPoint p(r.left() + (r.width() - size.width()) / 2,
                   r.top() + (r.height() - size.height()) / 2);
    return clampedToScreen(p, size, over);
}

MsgAnswer msgbox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                 MsgButtons buttons, std::optional<MsgAnswer> defaultButton) {
    const QString shownCaption = u' ' + caption;
    if (activeScript) {
        // The script records the padded caption but the text as it was given.
        activeScript->shown_.push_back({owner, text, shownCaption, icon, buttons, defaultButton});
        if (activeScript->answers_.empty())
            return lastButton(buttons);
        const MsgAnswer a = activeScript->answers_.front();
        activeScript->answers_.pop_front();
        return a;
    }

    QMessageBox box(owner);
    box.setWindowTitle(shownCaption);
    box.setText(withRoomOnTheRight(text));
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    QMessageBox::StandardButtons std;
    switch (buttons) {
    case MsgButtons::Ok: std = QMessageBox::Ok; break;
    case MsgButtons::OkCancel: std = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MsgButtons::YesNo: std = QMessageBox::Yes | QMessageBox::No; break;
    case MsgButtons::YesNoCancel: std = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(std);
    // Ok keeps Qt's own text. box.button returns null for the buttons that are not shown, so those
    // are skipped.
    const std::pair<QMessageBox::StandardButton, const char*> names[] = {
        {QMessageBox::Yes, "Да"}, {QMessageBox::No, "Нет"}, {QMessageBox::Cancel, "Отмена"}};
    for (const auto& [button, name] : names)
        if (QAbstractButton* b = box.button(button))
            b->setText(QString::fromUtf8(name));
    if (defaultButton) {
        // The array is indexed by the numeric value of the MsgAnswer, so its order must match that
        // enum's order.
        const QMessageBox::StandardButton b[] = {QMessageBox::Ok, QMessageBox::Cancel,
                                                 QMessageBox::Yes, QMessageBox::No};
        box.setDefaultButton(b[int(*defaultButton)]);
    }
    // The placer is on the stack and stays alive through the whole of exec.
    PlaceOnShow placer(owner);
    box.installEventFilter(&placer);
    // Cancel, Escape and closing the window all fall to the default branch and so to lastButton.
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Ok: return MsgAnswer::Ok;
    default: return lastButton(buttons);
    }
}

} // namespace zvq

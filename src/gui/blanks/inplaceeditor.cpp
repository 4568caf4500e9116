/*
 * Lays a frameless, non-wrapping text box over an element so its text can be typed in place.
 * start() loads the element's text with CRLF turned into LF and shows the box at the end of the
 * text. Every change is written straight back through setText with LF turned back into CRLF and
 * cut to kTextMax. id_ is -1 while idle, and every method checks it first.
 */
#include "gui/blanks/inplaceeditor.h"

#include "core/blanks/blankdocument.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTextBlock>

namespace zvq {

InPlaceEditor::InPlaceEditor(BlankDocument& blank, QWidget* parent) : QPlainTextEdit(parent), doc_(blank) {
    setObjectName(QStringLiteral("inplace"));
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    setUndoRedoEnabled(false);
    setContentsMargins(0, 0, 0, 0);
    // A one-pixel left margin inside the box.
    setViewportMargins(1, 0, 0, 0);
    hide();
    connect(this, &QPlainTextEdit::textChanged, this, &InPlaceEditor::textEdited);
}

void InPlaceEditor::start(int id, const QRect& box, const QFont& font) {
    // Restarting on the element already open only takes focus back and does not begin a new spell
    // of typing.
    if (id_ == id && isVisible()) {
        setFocus();
        return;
    }
    id_ = id;
    doc_.startTyping();
    // Blocked so that loading the text does not reach textEdited and write back to the document.
    QSignalBlocker block(this);
    setFont(font);
    QString text = doc_.element(id).text;
    setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    moveCursor(QTextCursor::End); // typing goes on from the end of the text
    setGeometry(box);
    show();
    raise();
    setFocus();
}

void InPlaceEditor::placeCaret(QPoint canvas) {
    if (id_ < 0 || !parentWidget())
        return;
    // The canvas point is mapped from the parent into the viewport, the coordinates
    // cursorForPosition works in.
    setTextCursor(cursorForPosition(viewport()->mapFrom(parentWidget(), canvas)));
}

void InPlaceEditor::finish() {
    if (id_ < 0)
        return;
    id_ = -1;
    // Read before hide(), which takes the focus away.
    const bool hadFocus = hasFocus();
    hide();
    if (hadFocus && parentWidget())
        parentWidget()->setFocus();
}

void InPlaceEditor::textEdited() {
    if (id_ < 0)
        return;
    QString text = toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    // The length is counted in CRLF form, so each line break costs two characters.
    if (text.size() > BlankDocument::kTextMax) {
        // The element holds 255 characters; the rest is not taken.
        text.truncate(BlankDocument::kTextMax);
        // A cut that falls between "\r" and "\n" would leave a lone "\r", so it is dropped.
        if (text.endsWith(u'\r'))
            text.chop(1);
        // Putting the cut text back in the box must not come back here; the caret then goes to the
        // end.
        QSignalBlocker block(this);
        QString shown = text;
        setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        moveCursor(QTextCursor::End);
    }
    doc_.setText(id_, text);
}

} // namespace zvq

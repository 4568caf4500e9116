#pragma once

#include <QPlainTextEdit>

namespace zvq {

class BlankDocument;

// The box laid over a white text element while the user types into it. The element's text
// follows every keystroke, each a step of the document's undo (a spell of typing merges
// into one); the box keeps no undo of its own.
class InPlaceEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    InPlaceEditor(BlankDocument& document, QWidget* parent);

    // Starts typing into element `id`, over `box` (canvas coordinates), in its font.
    void start(int id, const QRect& box, const QFont& font);
    // The caret to the character nearest a point of the canvas.
    void placeCaret(QPoint canvas);
    void finish();
    int element() const { return id_; }

private:
    void textEdited();

    BlankDocument& doc_;
    int id_ = -1;
};

} // namespace zvq

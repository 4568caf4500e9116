#pragma once

#include <QPlainTextEdit>

namespace zvq {

class BlankDocument;

// The box laid over a white text element while the user types into it. The element's text
// follows every keystroke; the keys that remove or break lines and a paste set the
// document's modified mark, other characters do not.
class InPlaceEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    InPlaceEditor(BlankDocument& document, QWidget* parent);

    // Starts typing into element `id`, over `box` (canvas coordinates), in its font.
    void start(int id, const QRect& box, const QFont& font);
    void finish();
    int element() const { return id_; }

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void textEdited();

    BlankDocument& doc_;
    int id_ = -1;
};

} // namespace zvq

#pragma once

#include <QWidget>

class QLabel;

namespace zvq {

class BlankDocument;

// The blank editor's status bar: the modified mark (a pencil over a page while the blank
// has unsaved changes), the selection's coordinates and the keys that move and size. It
// follows the document: the mark repaints whenever the document's modified state changes.
class EditorStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 24;

    EditorStatusBar(const BlankDocument& doc, QWidget* parent);

    // Shows the selection's coordinates and the modified mark as the document has them now
    // (the mark also counts a floating group moved away, which the document does not
    // announce as a change of its modified state).
    void follow();
    QString coordsText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const BlankDocument& doc_;
    QWidget* modifiedMark_ = nullptr;
    QLabel* coordsPanel_ = nullptr;
    QLabel* keysPanel_ = nullptr;
};

} // namespace zvq

#pragma once

#include "refbooks/completion.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QString>
#include <QWidget>

class QTabWidget;
class QToolButton;

namespace zvq {

struct Folders;

// The flat button of the picker's left panel with its arrow glyph: an 18 x 22 picture in
// the button-face colour with a small grey right-angled triangle in its lower right
// corner, centred in the button.
class ArrowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ArrowButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};

// The picker field: a one-line text box between an arrow button (drops the book's tree
// down) and a "..." button (opens the book's editor). Typing completes the text from the
// book's lines, with Latin keys read as the Cyrillic keys in the same place.
// `Tag` is the reference book (1..10); `Hint` may be "start" or "stop", the places where
// Shift+Enter and Enter stop walking through the fields.
class tmycombo : public QWidget {
    Q_OBJECT
public:
    explicit tmycombo(QWidget* parent = nullptr);

    static constexpr int kMaxLength = 255;

    QString Value() const;
    // Cut to its first 255 characters.
    void setValue(const QString& value);

    int Tag() const { return tag_; }
    void setTag(int book) { tag_ = book; }
    const QString& Hint() const { return hint_; }
    void setHint(const QString& hint) { hint_ = hint; }
    // The pages that Page Up and Page Down switch.
    QTabWidget* Pages() const { return pages_; }
    void setPages(QTabWidget* pages) { pages_ = pages; }
    // Where the book files are; the book's lines are read on first need.
    void setFolders(const Folders* folders) { folders_ = folders; }

    QLineEdit* textBox() const { return edit_; }
    QWidget* leftPanel() const { return left_; }
    // The full text of the current completion candidate.
    const QString& completion() const { return completion_; }

    QSize sizeHint() const override { return QSize(200, 24); }

signals:
    // The arrow button, a double click in the text box, Up or Down.
    void OnExpand(zvq::tmycombo* sender);
    // The "..." button.
    void OnShowList(zvq::tmycombo* sender);
    // Every change of the text.
    void OnChange(zvq::tmycombo* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool textBoxKey(QKeyEvent* event);
    void typed(const QString& chars);
    void hideCompletion();

    int tag_ = 0;
    QString hint_;
    QTabWidget* pages_ = nullptr;
    const Folders* folders_ = nullptr;

    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
    ArrowButton* arrow_ = nullptr;
    QToolButton* dots_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLineEdit* completionBox_ = nullptr;

    BookLines lines_;
    QString completion_;
};

} // namespace zvq

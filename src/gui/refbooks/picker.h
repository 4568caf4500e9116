#pragma once

#include "core/permit/catalogue.h"
#include "core/refbooks/bookstore.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QTabWidget;
class QToolButton;

namespace zvq {

// The picker field: a one-line text box between an arrow button (drops the book's tree
// down) and a "..." button (opens the book's editor). Typing completes the text from the
// book's lines, with Latin keys read as the Cyrillic keys in the same place; the lines
// come from the book store, so a book saved in the editor completes at once.
class Picker : public QWidget {
    Q_OBJECT
public:
    explicit Picker(QWidget* parent = nullptr);

    static constexpr int kMaxLength = kPickerMaxLength;

    QString value() const;
    // Cut to its first 255 characters.
    void setValue(const QString& value);

    // The reference book (1..10) it offers.
    int book() const { return book_; }
    void setBook(int book) { book_ = book; }
    // Where walking the fields with Enter stops.
    FieldHint hint() const { return hint_; }
    void setHint(FieldHint hint) { hint_ = hint; }
    // The pages that Page Up and Page Down switch.
    QTabWidget* pages() const { return pages_; }
    void setPages(QTabWidget* pages) { pages_ = pages; }
    // Where the book's lines come from; without a store there is no completion.
    void setStore(BookStore* store) { store_ = store; }

    QLineEdit* textBox() const { return edit_; }
    QWidget* leftPanel() const { return left_; }
    // The full text of the current completion candidate.
    const QString& completion() const { return completion_; }

    QSize sizeHint() const override { return QSize(200, 24); }

signals:
    // The arrow button, a double click in the text box, Up or Down: the drop-down list.
    void listRequested(zvq::Picker* picker);
    // The "..." button: the book's editor.
    void editorRequested(zvq::Picker* picker);
    // Every change of the text.
    void changed(zvq::Picker* picker);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool textBoxKey(QKeyEvent* event);
    void typed(const QString& chars);
    void placeCompletion();
    void hideCompletion();

    int book_ = 0;
    FieldHint hint_ = FieldHint::None;
    QTabWidget* pages_ = nullptr;
    QPointer<BookStore> store_;

    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
    QAbstractButton* arrow_ = nullptr;
    QToolButton* dots_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLineEdit* completionBox_ = nullptr;

    QString completion_;
};

} // namespace zvq

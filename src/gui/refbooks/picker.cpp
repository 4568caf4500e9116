#include "gui/refbooks/picker.h"

#include "core/base/cp1251.h"
#include "gui/refbooks/booktreewidget.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>

#include <algorithm>

namespace zvq {
namespace {

constexpr int kPanelWidth = 18;
constexpr int kBorder = 2; // the client area starts inside the single border
const QColor kBorderColour(122, 122, 122);
const QColor kGlyphColour(128, 128, 128);

QWidget* buttonPanel(QWidget* parent, const char* name) {
    auto* p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    p->setPalette(pal);
    return p;
}

QFont arial(int points) {
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPointSize(points);
    return f;
}

// The flat button of the picker's left panel with its arrow glyph: an 18 x 22 picture in
// the button-face colour with a small grey right-angled triangle in its lower right
// corner, centred in the button.
class ArrowButton : public QAbstractButton {
public:
    explicit ArrowButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("arrowbutton"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override {
        hovered_ = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        hovered_ = false;
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    bool hovered_ = false;
};

void ArrowButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    // The glyph is 18 x 22; its triangle has rows of 4, 3, 2 and 1 px from the bottom
    // up (rows 16..13), all ending in column 13.
    const QPoint o((width() - 18) / 2, (height() - 22) / 2);
    p.setPen(kGlyphColour);
    for (int k = 0; k < 4; ++k)
        p.drawLine(o + QPoint(10 + k, 16 - k), o + QPoint(13, 16 - k));
    // A flat button: a frame only under the mouse, sunken while pressed.
    if (isDown() || hovered_) {
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(isDown() ? dark : light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(isDown() ? light : dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

// Holds the text box to its length in characters as the permit file counts them, one for
// each character the user sees (a pair of UTF-16 halves is one character). QLineEdit's own
// limit counts halves, so it would keep one character less of a text holding such a pair,
// or split the pair. What a key or a paste adds beyond the limit is dropped, as that limit
// drops it: the characters just before the caret.
class LengthLimit : public QValidator {
public:
    LengthLimit(qsizetype limit, QObject* parent) : QValidator(parent), limit_(limit) {}

    State validate(QString& text, int& pos) const override {
        qsizetype excess = characters(text) - limit_;
        if (excess <= 0)
            return Acceptable;
        qsizetype from = std::clamp<qsizetype>(pos, 0, text.size());
        const qsizetype to = from;
        for (; excess > 0 && from > 0; --excess) {
            --from;
            if (from > 0 && text[from].isLowSurrogate() && text[from - 1].isHighSurrogate())
                --from;
        }
        text.remove(from, to - from);
        pos = int(from);
        if (excess > 0) // nothing before the caret: the end goes
            text = cp1251::truncated(text, limit_);
        pos = std::min(pos, int(text.size()));
        return Acceptable;
    }

private:
    static qsizetype characters(const QString& text) {
        qsizetype n = text.size();
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
                --n;
                ++i;
            }
        return n;
    }

    qsizetype limit_;
};

} // namespace

Picker::Picker(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    left_ = buttonPanel(this, "leftpanel");
    arrow_ = new ArrowButton(left_);
    right_ = buttonPanel(this, "rightpanel");
    dots_ = new QToolButton(right_);
    dots_->setObjectName(QStringLiteral("dotsbutton"));
    dots_->setText(QStringLiteral("..."));
    dots_->setFont(arial(8));
    dots_->setAutoRaise(true);
    dots_->setFocusPolicy(Qt::NoFocus);
    dots_->setStyleSheet(QStringLiteral("QToolButton { padding: 2px; }"));

    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("textbox"));
    edit_->setFrame(false);
    edit_->setFont(msSansSerif(13));
    edit_->setValidator(new LengthLimit(kMaxLength, edit_));
    edit_->installEventFilter(this);

    completionBox_ = new QLineEdit(this);
    completionBox_->setObjectName(QStringLiteral("completionbox"));
    completionBox_->setFrame(false);
    completionBox_->setFont(edit_->font());
    completionBox_->setReadOnly(true);
    completionBox_->setFocusPolicy(Qt::NoFocus);
    // Clicks pass through to the text box below, which takes them as its own.
    completionBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette red = completionBox_->palette();
    red.setColor(QPalette::Text, Qt::red);
    completionBox_->setPalette(red);
    completionBox_->hide();

    setFocusProxy(edit_);
    resize(sizeHint());

    connect(arrow_, &QAbstractButton::clicked, this, [this] {
        hideCompletion();
        emit listRequested(this);
    });
    connect(dots_, &QToolButton::clicked, this, [this] { emit editorRequested(this); });
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        placeCompletion();
        emit changed(this);
    });
}

QString Picker::value() const {
    return edit_->text();
}

void Picker::setValue(const QString& value) {
    edit_->setText(cp1251::truncated(value, kMaxLength));
    edit_->setCursorPosition(0); // a long value shows its beginning
}

void Picker::resizeEvent(QResizeEvent*) {
    const int w = width();
    const int h = height();
    const int panelHeight = h - 4;
    left_->setGeometry(kBorder, kBorder, kPanelWidth, panelHeight);
    arrow_->setGeometry(0, 0, kPanelWidth, panelHeight);
    right_->setGeometry(kBorder + w - kPanelWidth - 4, kBorder, kPanelWidth, panelHeight);
    dots_->setGeometry(0, 0, kPanelWidth, panelHeight);
    edit_->setGeometry(kBorder + kPanelWidth + 2, kBorder + 2, w - 2 * kPanelWidth - 6,
                       panelHeight - 4);
    placeCompletion();
}

void Picker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(kBorderColour);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool Picker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return textBoxKey(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::FocusOut:
        hideCompletion();
        break;
    case QEvent::MouseButtonDblClick:
        hideCompletion();
        emit listRequested(this);
        break;
    default:
        break;
    }
    return false;
}

bool Picker::textBoxKey(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (completionBox_->isVisible() && !completionBox_->text().isEmpty())
            setValue(completion_);
        hideCompletion();
        if (hint_ != (shift ? FieldHint::Start : FieldHint::Stop))
            focusNextPrevChild(!shift);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        hideCompletion();
        emit listRequested(this);
        return false;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        hideCompletion();
        return false;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (pages_) {
            const int page = pages_->currentIndex() + (event->key() == Qt::Key_PageUp ? -1 : 1);
            if (page >= 0 && page < pages_->count())
                pages_->setCurrentIndex(page);
        }
        return true;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const bool printable = std::all_of(
        text.begin(), text.end(), [](QChar c) { return c.category() != QChar::Other_Control; });
    if (printable)
        typed(text);
    else
        hideCompletion(); // a control character such as Ctrl+V: no completion to offer
    return false;
}

void Picker::typed(const QString& chars) {
    // The characters count as appended at the end, wherever the caret is.
    const QString typedText = edit_->text() + chars;
    const std::optional<QString> candidate =
        store_ ? store_->lines(book_).completeTyped(typedText) : std::nullopt;
    if (!candidate) {
        hideCompletion();
        return;
    }
    completion_ = *candidate;
    completionBox_->setText(candidate->mid(typedText.size()));
    completionBox_->setCursorPosition(0);
    completionBox_->show();
    completionBox_->raise();
    // Placed now after the text as it stands, and again once the text box has taken the
    // key (textChanged), so the rest continues the typed text.
    placeCompletion();
}

// The rest of the candidate starts where the text box's text ends, as one word. Both
// places come from the line edits' own caret rectangles, which hold their frames, text
// margins and scrolling in any style and font.
void Picker::placeCompletion() {
    if (!completionBox_->isVisible())
        return;
    auto caretX = [](const QLineEdit* e) {
        const QRect caret = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return caret.x() + caret.width() / 2;
    };
    const QString after = edit_->text().mid(edit_->cursorPosition());
    const int textEnd = caretX(edit_) + edit_->fontMetrics().horizontalAdvance(after);
    completionBox_->setCursorPosition(0);
    const int left = edit_->x() + textEnd - caretX(completionBox_);
    completionBox_->setGeometry(left, edit_->y(), std::max(0, edit_->geometry().right() + 1 - left),
                                edit_->height());
}

void Picker::hideCompletion() {
    completionBox_->hide();
}

} // namespace zvq

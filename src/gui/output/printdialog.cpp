/*
 * Builds the print dialog: a fixed-layout panel holding a printer list painted by a private
 * delegate, three side buttons and a close button that rejects. The side buttons only emit
 * printRequested with their side; the printing itself belongs to whoever listens. setPrinters
 * fills the list and selectedPrinter reads the current row back. keyPressEvent sends Enter to the
 * focused button or to «Целиком», and resizeEvent keeps the panel centred and the size grip in the
 * corner.
 */
#include "gui/output/printdialog.h"

#include "gui/kit/label.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSizeGrip>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace zvq {
namespace {

// Row height of the printer list; the list's height is four such rows.
constexpr int kItemHeight = 18;
// The dialog starts at its minimum of 492 x 286 and can only grow; the panel stays 460 x 224 at
// any size.
constexpr QSize kClientSize(492, 286);
constexpr QSize kPanelSize(460, 224);

// The printer list's items: the printer picture and the name beside it, on the list's own
// colours.
class PrinterItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints each row itself instead of leaving it to the style: the background, the 16 px printer
    // icon at (1, 1), and the name from x 22 with its baseline 2 px plus the ascent below the
    // row's top.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        const QRect r = option.rect;
        painter->fillRect(r, selected ? pal.highlight() : pal.base());
        painter->drawPixmap(r.left() + 1, r.top() + 1, printerIcon().pixmap(16, 16));
        painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        painter->setFont(option.font);
        const QFontMetrics m(option.font);
        painter->drawText(QPoint(r.left() + 22, r.top() + 2 + m.ascent()),
                          index.data(Qt::DisplayRole).toString());
    }

    // Keeps the style's width but gives every row 18 px, which matches the uniform item sizes set
    // on the list.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight};
    }

private:
    // Looked up once, on first use, and kept for the program's life. It falls back to the symbolic
    // name and stays null if the theme has neither.
    static const QIcon& printerIcon() {
        static const QIcon icon = [] {
            QIcon i = QIcon::fromTheme(QStringLiteral("printer"));
            return i.isNull() ? QIcon::fromTheme(QStringLiteral("printer-symbolic")) : i;
        }();
        return icon;
    }
};

} // namespace

// Example: Front fills the left page (x 1 to 23) grey and leaves the right page (x 26 to 48) in
// the button face; Both fills both. Each page is a 1 px dark outline around a 21 x 28 inside.
QPixmap PrintDialog::sideGlyph(PrintSide side, const QColor& buttonFace) {
    QPixmap glyph(51, 32);
    glyph.fill(buttonFace);
    QPainter p(&glyph);
    const QColor outline(0x33, 0x33, 0x33);
    const QColor printed(0x88, 0x88, 0x88);
    // Both counts as front and as back, so it greys both pages.
    const bool front = side != PrintSide::Back;
    const bool back = side != PrintSide::Front;
    for (const auto& [x, grey] : {std::pair{1, front}, std::pair{26, back}}) {
        p.fillRect(x, 1, 23, 30, outline);
        p.fillRect(x + 1, 2, 21, 28, grey ? printed : buttonFace);
    }
    return glyph;
}

PrintDialog::PrintDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfprint"));
    setWindowTitle(QStringLiteral(" Печать наряда"));
    setModal(true);
    resize(kClientSize);
    setMinimumSize(kClientSize);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("ppan"));
    panel_->resize(kPanelSize);

    label(panel_, QStringLiteral("Отправить на принтер"), {8, 4}, true)
        ->setObjectName(QStringLiteral("Label3"));
    printerList_ = new QListWidget(panel_);
    printerList_->setObjectName(QStringLiteral("cbPrinters"));
    printerList_->setItemDelegate(new PrinterItemDelegate(printerList_));
    printerList_->setUniformItemSizes(true);
    printerList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Four 18 px rows plus the frame on both sides, so four printers show before the list scrolls.
    printerList_->setGeometry(8, 24, 444, 4 * kItemHeight + 2 * printerList_->frameWidth());

    label(panel_, QStringLiteral("Стороны по отдельности"), {8, 112}, true)
        ->setObjectName(QStringLiteral("Label2"));
    QToolButton* frontButton = sideButton("b1", QStringLiteral("Лицевую"), PrintSide::Front, 100);
    QToolButton* backButton = sideButton("b2", QStringLiteral("Обратную"), PrintSide::Back, 100);
    QToolButton* bothButton = sideButton("b3", QStringLiteral("Целиком"), PrintSide::Both, 110);
    frontButton->move(8, 132);
    backButton->move(112, 132);
    QLabel* orLabel = label(panel_, QStringLiteral("или"), {0, 0});
    orLabel->setObjectName(QStringLiteral("Label5"));
    // Centres «или» across the 38 px gap between the back button's right edge at 212 and «Целиком»
    // at 250, and down the buttons' 75 px height.
    orLabel->move(212 + (38 - orLabel->width()) / 2, 132 + (75 - orLabel->height()) / 2);
    bothButton->move(250, 132);
    QFont bold = bothButton->font();
    bold.setBold(true);
    bothButton->setFont(bold);
    // Remembered for keyPressEvent, which presses it when the focus is on no button.
    defaultButton_ = bothButton;

    auto* close = new QPushButton(QStringLiteral("Закрыть"), panel_);
    close->setObjectName(QStringLiteral("Button1"));
    // Not an auto-default button, so focus alone never makes it the button Enter presses.
    close->setAutoDefault(false);
    close->setGeometry(372, 182, 80, 25);
    // Rejecting ends the exec() started by the caller.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // A child of the dialog, not of the panel, so resizeEvent can keep it in the dialog's own
    // corner.
    grip_ = new QSizeGrip(this);
    grip_->setObjectName(QStringLiteral("grip"));
    grip_->setFixedSize(16, 16);
}

QToolButton* PrintDialog::sideButton(const char* name, const QString& caption, PrintSide side,
                                     int width) {
    auto* b = new QToolButton(panel_);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The glyph is painted on the button's own face colour, so pages that are not printed blend
    // into the button.
    b->setIcon(sideGlyph(side, b->palette().color(QPalette::Button)));
    b->setIconSize(QSize(51, 32));
    b->setFixedSize(width, 75);
    // Strong focus lets Tab and clicks give the button focus, which keyPressEvent relies on to
    // press it with Enter.
    b->setFocusPolicy(Qt::StrongFocus);
    // The dialog only announces the side and stays open; printing is left to the receiver.
    connect(b, &QToolButton::clicked, this, [this, side] { emit printRequested(side); });
    return b;
}

void PrintDialog::setPrinters(const PrinterList& printers) {
    printerList_->clear();
    printerList_->addItems(printers.names);
    // A negative defaultIndex means there is no default printer, and row 0 is selected instead. On
    // an empty list no row becomes current, and selectedPrinter then returns an empty string.
    printerList_->setCurrentRow(printers.defaultIndex >= 0 ? printers.defaultIndex : 0);
}

QString PrintDialog::selectedPrinter() const {
    // Reads the current item, not the selection, which is the row setPrinters made current unless
    // the user moved it.
    const QListWidgetItem* item = printerList_->currentItem();
    return item ? item->text() : QString();
}

void PrintDialog::keyPressEvent(QKeyEvent* event) {
    // Every other key, Escape included, keeps the dialog's usual handling.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // The side buttons are tool buttons, which take no Enter of their own: Enter presses
    // the button that has the focus, and «Целиком» from anywhere else (the printer list).
    auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
    (focused ? focused : defaultButton_)->click();
}

void PrintDialog::resizeEvent(QResizeEvent*) {
    // Example: at the minimum 492 x 286, the panel lands at (16, 26), 5 px above true centre, and
    // the grip at (476, 270).
    panel_->move((width() - panel_->width()) / 2, (height() - panel_->height()) / 2 - 5);
    grip_->move(width() - grip_->width(), height() - grip_->height());
}

} // namespace zvq

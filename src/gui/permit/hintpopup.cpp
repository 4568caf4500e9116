/*
 * Draws the persons page's hint as a frameless, always-on-top tool window of fixed size. It is
 * painted by hand, with a bold heading over wrapped text, and is hidden by any mouse press on it.
 */
#include "gui/permit/hintpopup.h"

#include <QPainter>

namespace zvq {

HintPopup::HintPopup(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Tfinfo"));
    setFixedSize(278, 157);
}

void HintPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 230));
    p.setPen(Qt::black);
    // Shrunk by one pixel, so the right and bottom edges of the 1 px border fall inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRect(12, 10, 254, 20), Qt::AlignLeft, QStringLiteral("Как заполнять блок «Лица»"));
    p.setFont(font());
    QString text = QStringLiteral("Если лицо не назначается:\r\nОставляете поле пустым.\r\n\r\n"
                                  "Если лицо совмещает обязанности:\r\nВводите его в оба поля.");
    // CR LF pairs become single newlines before drawing, so each line break is one newline.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The text box leaves a 12 px margin on both sides of the 278 px width.
    p.drawText(QRect(12, 36, 254, 115), Qt::AlignLeft | Qt::TextWordWrap, text);
}

void HintPopup::mousePressEvent(QMouseEvent*) {
    hide();
}

} // namespace zvq

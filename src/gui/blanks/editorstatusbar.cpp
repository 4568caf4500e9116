/*
 * Draws the blank editor's bottom strip from three children laid side by side: a painted mark, a
 * framed coordinates label, and a framed label listing the move and size keys that takes the rest
 * of the width. The mark is painted through an event filter from the document's modified state and
 * repaints on the document's modifiedChanged signal. The coordinates text changes only when
 * follow() is called.
 */
#include "gui/blanks/editorstatusbar.h"

#include "core/blanks/blankdocument.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace zvq {
namespace {

constexpr int kMarkWidth = 29;
constexpr int kCoordsLeft = 31;
constexpr int kCoordsWidth = 170;
// The keys panel starts at 31 + 170 + 2 = 203, leaving a 2-px gap after each panel.
constexpr int kKeysLeft = kCoordsLeft + kCoordsWidth + 2;

// The modified mark's picture: a pencil over a page.
void paintModified(QPainter& p, QPoint at) {
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing coordinates below are relative to at; the caller passes (4, 2) inside the 29-px
    // mark.
    p.translate(at);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 13, 17));
    p.setPen(QPen(QColor(200, 60, 0), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 15), QPointF(17, 5));
    p.setPen(QPen(QColor(60, 60, 60), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.5, 17.5), QPointF(8, 15));
}

} // namespace

EditorStatusBar::EditorStatusBar(const BlankDocument& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setObjectName(QStringLiteral("sb"));
    modifiedMark_ = new QWidget(this);
    modifiedMark_->setObjectName(QStringLiteral("sbpanel0"));
    modifiedMark_->setGeometry(0, 0, kMarkWidth, kHeight);
    modifiedMark_->installEventFilter(this);
    coordsPanel_ = new QLabel(this);
    coordsPanel_->setObjectName(QStringLiteral("sbpanel1"));
    coordsPanel_->setGeometry(kCoordsLeft, 0, kCoordsWidth, kHeight);
    coordsPanel_->setFrameShape(QFrame::StyledPanel);
    keysPanel_ = new QLabel(
        QStringLiteral("  Ctrl + Стрелки - двигать элемент (группу).   Shift + Стрелки - менять размер."), this);
    keysPanel_->setObjectName(QStringLiteral("sbpanel2"));
    keysPanel_->setFrameShape(QFrame::StyledPanel);
    connect(&doc_, &BlankDocument::modifiedChanged, modifiedMark_, qOverload<>(&QWidget::update));
}

void EditorStatusBar::follow() {
    // Reads the coordinates text and repaints the mark every time, whether or not the modified
    // state has changed.
    coordsPanel_->setText(doc_.coords());
    modifiedMark_->update();
}

QString EditorStatusBar::coordsText() const { return coordsPanel_->text(); }

void EditorStatusBar::resizeEvent(QResizeEvent*) {
    // The keys panel fills the width after 203 px. At a width of 150 that would be -53, so max
    // holds it at 0.
    keysPanel_->setGeometry(kKeysLeft, 0, std::max(0, width() - kKeysLeft), kHeight);
}

bool EditorStatusBar::eventFilter(QObject* watched, QEvent* event) {
    // Every paint of the mark stops here. While the document is unmodified nothing is drawn, so
    // the mark stays empty. Returning true keeps the widget's own painting from running.
    if (watched == modifiedMark_ && event->type() == QEvent::Paint) {
        if (doc_.modified()) {
            QPainter p(modifiedMark_);
            paintModified(p, QPoint(4, 2));
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zvq

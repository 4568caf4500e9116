/*
 * The mark is a sibling of the field, so the geometry it copies from the field is in the same
 * coordinates. It adds its reason to the field's tooltip and watches the field's events so it can
 * follow it. field_ is a QPointer, so the destructor gives the old tooltip back only while the
 * field still exists.
 */
#include "gui/kit/fieldmark.h"

#include <QEvent>
#include <QPainter>

namespace zvq {
namespace {

constexpr int kEdge = 2;

} // namespace

// The tooltip is just why when the field had no hint. Otherwise why is on the first line and the
// old hint on the next.
FieldMark::FieldMark(QWidget* field, const QString& why)
    : QWidget(field->parentWidget()), field_(field), hint_(field->toolTip()) {
    setObjectName(field->objectName() + QStringLiteral("_mark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    field->setToolTip(hint_.isEmpty() ? why : why + u'\n' + hint_);
    field->installEventFilter(this);
    follow();
}

FieldMark::~FieldMark() {
    if (field_)
        field_->setToolTip(hint_);
}

bool FieldMark::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FieldMark::follow() {
    // The mark is kEdge px larger on each side. Example: a 100 x 24 field at (10, 10) gets a 104 x
    // 28 mark at (8, 8).
    setGeometry(field_->geometry().adjusted(-kEdge, -kEdge, kEdge, kEdge));
    // Hides the mark whenever the field is hidden from the common parent.
    setVisible(field_->isVisibleTo(parentWidget()));
    // Raising keeps the mark drawn over the field and the other siblings.
    raise();
}

void FieldMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(QColor(220, 0, 0), kEdge));
    // A 2 px pen is centred on its path, so insetting the rectangle by 1 px keeps the whole stroke
    // inside the widget.
    p.drawRect(QRectF(rect()).adjusted(kEdge / 2.0, kEdge / 2.0, -kEdge / 2.0, -kEdge / 2.0));
}

} // namespace zvq

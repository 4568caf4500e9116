/*
 * Sets up a date box in the dd.MM.yyyy format with a drop-down calendar. An event filter on that
 * calendar shrinks its popup window each time the popup is shown.
 */
#include "gui/kit/datepicker.h"

#include <QCalendarWidget>
#include <QEvent>

namespace zvq {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    calendarWidget()->installEventFilter(this);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == calendarWidget() && event->type() == QEvent::Show) {
        QWidget* popup = calendarWidget()->window();
        const QSize s = popup->size();
        // Takes 7 px off the width and 18 px off the height, measured from the popup's size at the
        // moment it is shown.
        popup->resize(s.width() - 7, s.height() - 18); // left and top stay
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace zvq

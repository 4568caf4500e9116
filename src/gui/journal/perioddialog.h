#pragma once

#include "core/journal/journalsession.h"

#include <QDate>
#include <QDialog>

#include <optional>

class QCalendarWidget;
class QLabel;

namespace zvq {

// The period dialog `fcal` of the journal: two month calendars, "from" and "to", and the
// period they make, or every date ("Показывать все") after "Сброс". Created once, so the
// calendars keep their dates between uses.
class PeriodDialog : public QDialog {
    Q_OBJECT
public:
    explicit PeriodDialog(QWidget* parent = nullptr);

    // "Показывать все", or "dd.mm.yyyy  -  dd.mm.yyyy".
    QString periodText() const;
    // The period the calendars make; none after "Сброс" or before any click.
    std::optional<JournalPeriod> period() const;
    QDate from() const;
    QDate to() const;

    // A click in a calendar: the other calendar follows so that from <= to, and the
    // period shows both dates.
    void calendarClicked(QCalendarWidget* which);
    // "Сброс": every date; the dialog stays open.
    void showAllDates();

    static const QString kAll;

private:
    void setTitleColour(const QColor& colour);

    QLabel* periodLabel_;
    QCalendarWidget* fromCalendar_;
    QCalendarWidget* toCalendar_;
    bool allDates_ = true;
    bool following_ = false;
};

} // namespace zvq

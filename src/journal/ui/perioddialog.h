#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;

namespace zvq {

// The period dialog of the journal: two month calendars, "from" and "to", and the period
// they make, or "Показывать все" after "Сброс". Created once, so the calendars keep their
// dates between uses.
class Tfcal : public QDialog {
    Q_OBJECT
public:
    explicit Tfcal(QWidget* parent = nullptr);

    // "Показывать все", or "dd.mm.yyyy  -  dd.mm.yyyy".
    QString period() const;
    QDate from() const;
    QDate to() const;

    // A click in a calendar: the other calendar follows so that from <= to, and the
    // period shows both dates.
    void mcal1Click(QCalendarWidget* which);
    void bresClick();

    static const QString kAll;

private:
    void setTitleColour(const QColor& colour);

    QLabel* pcper_;
    QCalendarWidget* mcal1_;
    QCalendarWidget* mcal2_;
    bool following_ = false;
};

} // namespace zvq

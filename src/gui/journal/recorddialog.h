#pragma once

#include "core/journal/journaledit.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace zvq {

class DatePicker;

// The record dialog `fdch`, " Изменение записи в журнале": the number, the start and the
// end of one journal record. Enter applies, Esc cancels, from every control.
class RecordDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecordDialog(QWidget* parent = nullptr);

    void setValues(const RecordEdit& values);
    // What the dialog holds now; the read flags are those of the values it was given.
    RecordEdit values() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* number_;
    DatePicker* startDate_;
    DatePicker* endDate_;
    QComboBox* startHour_;
    QComboBox* startMinute_;
    QComboBox* endHour_;
    QComboBox* endMinute_;
    RecordEdit shown_;
};

} // namespace zvq

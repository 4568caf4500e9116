#pragma once

#include "journal/journaledit.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace zvq {

class DatePicker;

// The record dialog " Изменение записи в журнале": the number, the start and the end of
// one journal record. Enter applies, Esc cancels, from every control.
class Tfdch : public QDialog {
    Q_OBJECT
public:
    explicit Tfdch(QWidget* parent = nullptr);

    void setValues(const RecordEdit& values);
    // What the dialog holds now; the read flags are those of the values it was given.
    RecordEdit values() const;

    void baccClick() { accept(); }
    void bescClick() { reject(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* enum_;
    DatePicker* dtp1_;
    DatePicker* dtp2_;
    QComboBox* h1_;
    QComboBox* m1_;
    QComboBox* h2_;
    QComboBox* m2_;
    RecordEdit shown_;
};

} // namespace zvq

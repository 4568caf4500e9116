#pragma once

#include <QDateEdit>

namespace zvq {

// A date box "dd.MM.yyyy" with a calendar that drops down under it, a little smaller than
// Qt's default so that it fits under the box.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zvq

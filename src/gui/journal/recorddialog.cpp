/*
 * Builds a fixed-size form with absolute geometry: the number field, then a start row and an end
 * row, each with a date picker, an hour box, a bold colon and a minute box, a separator line
 * between the rows, and Cancel and Apply buttons. setValues loads a RecordEdit into the controls
 * and keeps the whole of it in shown_. values() starts from that copy and overwrites only the
 * seven fields the dialog edits, so every other field comes back unchanged. An event filter on
 * every control turns Enter into accept and Esc into reject. showEvent centres the dialog over its
 * parent and puts the focus on the number field.
 */
#include "gui/journal/recorddialog.h"

#include "core/permit/catalogue.h"
#include "gui/kit/datepicker.h"
#include "gui/kit/msgbox.h"
#include "gui/kit/timebox.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zvq {
RecordDialog::RecordDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fdch"));
    setWindowTitle(QStringLiteral(" Изменение записи в журнале"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(391, 199);

    // Captions sit at x 14, 120 px wide, with their top at the row's y. The parent owns them, so
    // nothing is returned.
    const auto label = [this](const QString& text, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(14, y, 120, 24);
    };
    // Fills the gap between the hour box, which ends at x 308, and the minute box, which starts at
    // x 321.
    const auto colon = [this](int y) {
        auto* l = new QLabel(QStringLiteral(":"), this);
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(310, y, 10, 24);
    };

    label(QStringLiteral("Номер наряда"), 16);
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("enum"));
    number_->setGeometry(136, 16, 241, 24);

    label(QStringLiteral("Начало работ"), 58);
    startDate_ = new DatePicker(this);
    startDate_->setObjectName(QStringLiteral("dtp1"));
    startDate_->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    startDate_->setGeometry(136, 58, 110, 24);
    // The hour and minute boxes are combo boxes that are written and read by their text in
    // setValues and values().
    startHour_ = timeBox(this, "h1", hourItems(), QRect(252, 58, 56, 24), isHourValue);
    colon(58);
    startMinute_ = timeBox(this, "m1", minuteItems(), QRect(321, 58, 56, 24), isMinuteValue);

    // A sunken line that divides the start row from the end row.
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(14, 94, 363, 4);

    label(QStringLiteral("Окончание работ"), 108);
    endDate_ = new DatePicker(this);
    endDate_->setObjectName(QStringLiteral("dtp2"));
    endDate_->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    endDate_->setGeometry(136, 108, 110, 24);
    endHour_ = timeBox(this, "h2", hourItems(), QRect(252, 108, 56, 24), isHourValue);
    colon(108);
    endMinute_ = timeBox(this, "m2", minuteItems(), QRect(321, 108, 56, 24), isMinuteValue);

    auto* cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("besc"));
    cancelButton->setGeometry(136, 158, 117, 28);
    auto* applyButton = new QPushButton(QStringLiteral("Применить"), this);
    applyButton->setObjectName(QStringLiteral("bacc"));
    applyButton->setGeometry(260, 158, 117, 28);
    applyButton->setDefault(true);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, &QDialog::accept);

    // The filter is installed on the buttons too, so Enter accepts even while the Cancel button
    // has the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{number_, startDate_, startHour_, startMinute_,
                                                      endDate_, endHour_, endMinute_, cancelButton, applyButton})
        w->installEventFilter(this);
    // The tab order follows the screen: the number, the start row from left to right, the end row,
    // Cancel, then Apply.
    setTabOrder(number_, startDate_);
    setTabOrder(startDate_, startHour_);
    setTabOrder(startHour_, startMinute_);
    setTabOrder(startMinute_, endDate_);
    setTabOrder(endDate_, endHour_);
    setTabOrder(endHour_, endMinute_);
    setTabOrder(endMinute_, cancelButton);
    setTabOrder(cancelButton, applyButton);
}

// shown_ is kept whole, so fields that the dialog does not show come back unchanged from values().
void RecordDialog::setValues(const RecordEdit& v) {
    shown_ = v;
    number_->setText(v.number);
    startDate_->setDate(v.start);
    endDate_->setDate(v.end);
    startHour_->setCurrentText(v.startHour);
    startMinute_->setCurrentText(v.startMinute);
    endHour_->setCurrentText(v.endHour);
    endMinute_->setCurrentText(v.endMinute);
}

RecordEdit RecordDialog::values() const {
    RecordEdit v = shown_;
    v.number = number_->text();
    v.start = startDate_->date();
    v.end = endDate_->date();
    v.startHour = startHour_->currentText();
    v.startMinute = startMinute_->currentText();
    v.endHour = endHour_->currentText();
    v.endMinute = endMinute_->currentText();
    return v;
}

// Returning true for Enter and Esc stops the key before it reaches the control, for example the
// date picker. Every other event goes on to QDialog.
bool RecordDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            accept();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Placement comes after the base showEvent, so frameGeometry already has its final size.
// centredOver also keeps the dialog on the screen, and the number field gets the focus on every
// show.
void RecordDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget())
        move(centredOver(parentWidget(), frameGeometry().size()));
    number_->setFocus();
}

} // namespace zvq

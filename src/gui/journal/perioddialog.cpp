/*
 * Builds a fixed-size period picker: a bold label on top, two calendars styled by the local
 * calendar() helper, and Reset, Cancel and Apply buttons below. Any click or selection change in
 * either calendar goes to calendarClicked, which pulls the other calendar so that from never
 * passes to, turns both title bars silver and writes the two dates into the label. showAllDates
 * sets allDates_ again, shows kAll and turns the title bars white, and period() returns nothing
 * while allDates_ is set. following_ is raised only while one calendar is moved by code, so that
 * move does not come back into calendarClicked.
 */
#include "gui/journal/perioddialog.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>

namespace zvq {
namespace {

// Used for two things: day numbers of the neighbouring months, and the title bars once a period
// has been chosen.
const QColor kSilver(192, 192, 192);
// Gives the day and month as two digits and the year as four, with dots between them.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// The calendar is parented to the dialog, so Qt deletes it with the dialog. The Russian locale
// gives Russian month and weekday names, and the week-number column is left out.
QCalendarWidget* calendar(QWidget* parent, const char* name) {
    auto* c = new QCalendarWidget(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    c->setGridVisible(false);
    c->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // The white Window colour set below is painted only when the widget fills its own background.
    c->setAutoFillBackground(true);
    QPalette pal = c->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::AlternateBase, Qt::white);
    // Days of the neighbouring months are drawn in the disabled text colour.
    pal.setColor(QPalette::Disabled, QPalette::Text, kSilver);
    c->setPalette(pal);
    // Week-end days in the same black as the others.
    QTextCharFormat plain;
    plain.setForeground(Qt::black);
    c->setWeekdayTextFormat(Qt::Saturday, plain);
    c->setWeekdayTextFormat(Qt::Sunday, plain);
    return c;
}

} // namespace

const QString PeriodDialog::kAll = QStringLiteral("Показывать все");

PeriodDialog::PeriodDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fcal"));
    setWindowTitle(QStringLiteral(" Выборка по дате начала работ"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Every child is placed by absolute geometry that fits this size. The label is 394 wide at x
    // 4, the calendars are 195 wide at x 4 and 203, and the buttons sit at y 224.
    setFixedSize(402, 260);

    periodLabel_ = new QLabel(kAll, this);
    periodLabel_->setObjectName(QStringLiteral("pcper"));
    periodLabel_->setAlignment(Qt::AlignCenter);
    periodLabel_->setFrameShape(QFrame::StyledPanel);
    QFont bold = periodLabel_->font();
    bold.setBold(true);
    periodLabel_->setFont(bold);
    periodLabel_->setGeometry(4, 4, 394, 28);

    fromCalendar_ = calendar(this, "mcal1");
    toCalendar_ = calendar(this, "mcal2");
    fromCalendar_->setGeometry(4, 36, 195, 180);
    toCalendar_->setGeometry(203, 36, 195, 180);
    // The lambda captures c, so the shared handler knows which calendar fired. clicked also fires
    // when the user clicks the date that is already selected, which selectionChanged does not
    // report. Clicking a new date emits both signals, and the second call to calendarClicked gives
    // the same result as the first.
    for (QCalendarWidget* c : {fromCalendar_, toCalendar_}) {
        connect(c, &QCalendarWidget::clicked, this, [this, c] { calendarClicked(c); });
        connect(c, &QCalendarWidget::selectionChanged, this, [this, c] {
            // Without this check, setSelectedDate on the other calendar inside calendarClicked
            // would run the handler again for that calendar.
            if (!following_)
                calendarClicked(c);
        });
    }
    // White title bars go with the starting state, in which allDates_ is true.
    setTitleColour(Qt::white);

    // The buttons are 120 wide at x 4, 141 and 278, which leaves 17 px gaps. autoDefault is off,
    // so a button that only has focus does not take Enter; only Apply is the default.
    const auto button = [this](const char* name, const QString& caption, int x) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setGeometry(x, 224, 120, 28);
        return b;
    };
    QPushButton* resetButton = button("bres", QStringLiteral("Сброс"), 4);
    QPushButton* cancelButton = button("bcanc", QStringLiteral("Отмена"), 141);
    QPushButton* applyButton = button("bper1", QStringLiteral("Применить"), 278);
    applyButton->setDefault(true);
    // Reset only changes the dialog's state. The dialog stays open.
    connect(resetButton, &QPushButton::clicked, this, &PeriodDialog::showAllDates);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, &QDialog::accept);
}

QString PeriodDialog::periodText() const {
    return periodLabel_->text();
}

// Nothing is returned from construction until the first calendar click, and again after Reset.
std::optional<JournalPeriod> PeriodDialog::period() const {
    if (allDates_)
        return std::nullopt;
    return JournalPeriod{from(), to()};
}
// from() and to() read the calendars directly, so they return dates even while every date is
// shown.
QDate PeriodDialog::from() const {
    return fromCalendar_->selectedDate();
}
QDate PeriodDialog::to() const {
    return toCalendar_->selectedDate();
}

// colour.name() gives "#rrggbb", which goes into both rules. The month and year tool buttons keep
// black text on the same colour. A calendar whose bar is not found by that object name is left as
// it is.
void PeriodDialog::setTitleColour(const QColor& colour) {
    // The calendar repaints its title bar in its highlight colour whenever its palette
    // changes, so the colour is given by a style sheet of the bar itself.
    const QString sheet =
        QStringLiteral("QWidget#qt_calendar_navigationbar { background-color: %1; }"
                       " QToolButton { color: black; background-color: %1; }")
            .arg(colour.name());
    for (QCalendarWidget* c : {fromCalendar_, toCalendar_})
        if (auto* bar = c->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar")))
            bar->setStyleSheet(sheet);
}

// The following_ flag is raised before the other calendar is moved and lowered after it. Example:
// from is on the 10th and to is on the 5th of the same month. A click in from moves to onto the
// 10th, and the label shows the 10th on both sides of "  -  ".
void PeriodDialog::calendarClicked(QCalendarWidget* which) {
    setTitleColour(kSilver);
    following_ = true;
    if (which == fromCalendar_ && to() < from())
        toCalendar_->setSelectedDate(from());
    else if (which == toCalendar_ && from() > to())
        fromCalendar_->setSelectedDate(to());
    following_ = false;
    // Clearing allDates_ makes period() return the two dates from now on.
    allDates_ = false;
    periodLabel_->setText(from().toString(kDateFormat) + QStringLiteral("  -  ") +
                          to().toString(kDateFormat));
}

// The calendars keep their selections, so from() and to() still give the last dates. Only
// period(), the label and the title colour change.
void PeriodDialog::showAllDates() {
    allDates_ = true;
    periodLabel_->setText(kAll);
    setTitleColour(Qt::white);
}

} // namespace zvq

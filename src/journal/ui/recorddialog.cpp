/*
 * Edits a journal record's permit number and its start and end of work, each as a date plus
 * separate hour and minute boxes. setValues fills the widgets and keeps the whole RecordEdit;
 * values() starts from that kept copy and overwrites only the edited fields, so fields the dialog
 * does not show pass through unchanged. Return, Enter and Escape in any of its widgets are caught
 * by the event filter and accept or cancel. On each show it centres over its parent and puts the
 * focus on the number.
 */
#include "journal/ui/recorddialog.h"

#include "widgets/msgbox.h"
#include "permit/catalogue.h"
#include "widgets/datepicker.h"
#include "widgets/timebox.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zvq {
Tfdch::Tfdch(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fdch"));
    setWindowTitle(QStringLiteral(" Изменение записи в журнале"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(391, 199);

    // Labels and colons sit at fixed positions; the colon lies between the hour box at x 252 and
    // the minute box at x 321.
    const auto label = [this](const QString& text, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(14, y, 120, 24);
    };
    const auto colon = [this](int y) {
        auto* l = new QLabel(QStringLiteral(":"), this);
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(310, y, 10, 24);
    };

    label(QStringLiteral("Номер наряда"), 16);
    enum_ = new QLineEdit(this);
    enum_->setObjectName(QStringLiteral("enum"));
    enum_->setGeometry(136, 16, 241, 24);

    label(QStringLiteral("Начало работ"), 58);
    dtp1_ = new DatePicker(this);
    dtp1_->setObjectName(QStringLiteral("dtp1"));
    dtp1_->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    dtp1_->setGeometry(136, 58, 110, 24);
    h1_ = timeBox(this, "h1", hourItems(), QRect(252, 58, 56, 24));
    colon(58);
    m1_ = timeBox(this, "m1", minuteItems(), QRect(321, 58, 56, 24));

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(14, 94, 363, 4);

    label(QStringLiteral("Окончание работ"), 108);
    dtp2_ = new DatePicker(this);
    dtp2_->setObjectName(QStringLiteral("dtp2"));
    dtp2_->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    dtp2_->setGeometry(136, 108, 110, 24);
    h2_ = timeBox(this, "h2", hourItems(), QRect(252, 108, 56, 24));
    colon(108);
    m2_ = timeBox(this, "m2", minuteItems(), QRect(321, 108, 56, 24));

    auto* besc = new QPushButton(QStringLiteral("Отмена"), this);
    besc->setObjectName(QStringLiteral("besc"));
    besc->setGeometry(136, 158, 117, 28);
    auto* bacc = new QPushButton(QStringLiteral("Применить"), this);
    bacc->setObjectName(QStringLiteral("bacc"));
    bacc->setGeometry(260, 158, 117, 28);
    bacc->setDefault(true);
    connect(besc, &QPushButton::clicked, this, &Tfdch::bescClick);
    connect(bacc, &QPushButton::clicked, this, &Tfdch::baccClick);

    // Every input and both buttons send their keys to eventFilter, so Enter and Escape work
    // wherever the focus is, the Отмена button included.
    for (QWidget* w :
         std::initializer_list<QWidget*>{enum_, dtp1_, h1_, m1_, dtp2_, h2_, m2_, besc, bacc})
        w->installEventFilter(this);
    // The tab order runs through the form top to bottom and left to right, ending with the two
    // buttons.
    setTabOrder(enum_, dtp1_);
    setTabOrder(dtp1_, h1_);
    setTabOrder(h1_, m1_);
    setTabOrder(m1_, dtp2_);
    setTabOrder(dtp2_, h2_);
    setTabOrder(h2_, m2_);
    setTabOrder(m2_, besc);
    setTabOrder(besc, bacc);
}

void Tfdch::setValues(const RecordEdit& v) {
    shown_ = v;
    enum_->setText(v.number);
    dtp1_->setDate(v.start);
    dtp2_->setDate(v.end);
    h1_->setCurrentText(v.startHour);
    m1_->setCurrentText(v.startMinute);
    h2_->setCurrentText(v.endHour);
    m2_->setCurrentText(v.endMinute);
}

RecordEdit Tfdch::values() const {
    RecordEdit v = shown_;
    v.number = enum_->text();
    v.start = dtp1_->date();
    v.end = dtp2_->date();
    v.startHour = h1_->currentText();
    v.startMinute = m1_->currentText();
    v.endHour = h2_->currentText();
    v.endMinute = m2_->currentText();
    return v;
}

// The key is consumed after the slot runs, so the focused widget never sees Return, Enter or
// Escape; all other events go on to QDialog.
bool Tfdch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            baccClick();
            return true;
        case Qt::Key_Escape:
            bescClick();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfdch::showEvent(QShowEvent* event) {
    // The base show runs first so frameGeometry has its final size before centring; a dialog
    // without a parent keeps its position.
    QDialog::showEvent(event);
    if (parentWidget())
        move(centredOver(parentWidget(), frameGeometry().size()));
    // The focus starts on the number on every show.
    enum_->setFocus();
}

} // namespace zvq

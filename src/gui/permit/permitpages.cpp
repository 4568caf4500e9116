/*
 * Builds the permit editor: a tab widget with three pages (persons, works, measures). Each page's
 * field widgets are created at fixed positions, named from the field catalogue and stored by field
 * id in widgets_. wireFields then walks the catalogue once to connect change reports, install the
 * key filter and chain the tab order. setPermit and permit copy values between a Permit and the
 * widgets by widget type, and loading_ keeps programmatic fills from emitting changed().
 * layoutFields stretches rows and columns to a given width, and markOverflows and showField point
 * the user at fields whose values did not fit.
 */
#include "gui/permit/permitpages.h"

#include "gui/kit/datepicker.h"
#include "gui/kit/fieldmark.h"
#include "gui/kit/label.h"
#include "gui/kit/tabbar.h"
#include "gui/kit/timebox.h"
#include "gui/refbooks/picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>

namespace zvq {
namespace {

constexpr int kRow = 26;        // persons, brigade and instruction rows
constexpr int kMeasureRow = 24; // rows of the measures table
constexpr int kMeasuresHeight = 578;
// The scroll bar runs over panel offsets 0 to kScrollMax - kScrollPage + 1 = 192. A page step is
// 140 px and an arrow step 16 px.
constexpr int kScrollMax = 331, kScrollPage = 140, kScrollStep = 16;
constexpr int kPageCount = 3;

// Rounds in the current rounding mode, by default to the nearest even value on ties: rnd(2.5) is 2
// and rnd(3.5) is 4.
int rnd(double v) { return int(std::nearbyint(v)); }

// Theme icon names of the three pages, in tab order. A name the theme lacks leaves that tab's icon
// null, and the tab bar then centres the caption alone.
const char* const kPageIcons[] = {"system-users", "applications-engineering", "dialog-warning"};

} // namespace

PermitPages::PermitPages(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("pc"));
    // Each tab is 75 x 122; with the tabs on the West side, a picture stands over each caption.
    setTabBar(new PaintedTabBar(QSize(75, 122), this)); // a picture over each caption
    setTabPosition(QTabWidget::West);

    // All pages are built before wireFields, which looks up a widget for every catalogue field.
    QWidget* pages[] = {buildPersons(), buildWorks(), buildMeasures()};
    const char* names[] = {"ts_01", "ts_02", "ts_03"};
    const char* captions[] = {"Лица  ", "Работы  ", "Меры  "};
    for (int i = 0; i < kPageCount; ++i) {
        pages[i]->setObjectName(QString::fromLatin1(names[i]));
        addTab(pages[i], QIcon::fromTheme(QString::fromLatin1(kPageIcons[i])),
               QString::fromUtf8(captions[i]));
    }
    wireFields();
    // Fills every field from an empty permit. loading_ is set meanwhile, so the signals just
    // connected emit nothing.
    setPermit(Permit());
}

PermitPages::~PermitPages() = default;

void PermitPages::markOverflows(const std::vector<Overflow>& overflows) {
    // One hint per field, naming every value of it that was lost.
    std::map<Field, QStringList> lost;
    // Example: two overflows that both list Field::Place give that field one mark, whose hint
    // reads "title: amount; title: amount". The map also orders the marks by field.
    for (const Overflow& o : overflows)
        for (const Field f : o.fields)
            lost[f] << o.title() + QStringLiteral(": ") + o.amount();
    // Clearing destroys the previous FieldMark objects first, so each call replaces the marks; an
    // empty overflow list leaves none.
    marks_.clear();
    for (const auto& [field, what] : lost)
        marks_.emplace_back(field, std::make_unique<FieldMark>(
                                       widget(field), QStringLiteral("Не поместилось на бланке — ") +
                                                          what.join(QStringLiteral("; "))));
}

// One entry per marked field, in the map's ascending Field order.
QList<Field> PermitPages::markedFields() const {
    QList<Field> fields;
    for (const auto& mark : marks_)
        fields << mark.first;
    return fields;
}

void PermitPages::showField(Field field) {
    // Switches to the page the catalogue assigns the field, before focusing it.
    setCurrentIndex(int(fieldDef(field).page));
    QWidget* w = widget(field);
    // Only measure fields lie on the scrolled panel. Example: a field at y 242 would scroll to 242
    // - 48 = 194, which is clamped to 192.
    if (w->parentWidget() == measuresPanel_)
        scrollMeasures(w->y() - 2 * kMeasureRow); // the row and two above it in sight
    // A picker takes focus through its text box, the same widget the tab chain uses.
    if (auto* picker = qobject_cast<Picker*>(w))
        w = picker->textBox();
    w->setFocus();
}

// Every field widget passes through here. It takes its catalogue name as object name and its slot
// in widgets_, which widget() and every later catalogue walk rely on.
template <typename W> W* PermitPages::place(Field field, W* widget) {
    widget->setObjectName(fieldDef(field).name);
    widgets_[std::size_t(field)] = widget;
    return widget;
}

Picker* PermitPages::addPicker(QWidget* parent, Field field, QRect geometry) {
    auto* p = place(field, new Picker(parent));
    p->setGeometry(geometry);
    return p;
}

// Change reports, keys and the tab order follow the catalogue: within each page the
// fields are walked in their tab order.
void PermitPages::wireFields() {
    // One list per page; kPageCount must match the number of page values the catalogue uses.
    std::array<std::vector<const FieldDef*>, kPageCount> walk;
    for (const FieldDef& f : fieldCatalogue()) {
        QWidget* w = widget(f.id);
        // The banner gets the key filter but reports through bannerChanged instead of changed, and
        // is left out of the tab chain.
        if (f.id == Field::Banner) {
            w->installEventFilter(this);
            connect(static_cast<QLineEdit*>(w), &QLineEdit::textChanged, this, [this] {
                if (!loading_)
                    emit bannerChanged();
            });
            continue; // a setting that is no tab stop
        }
        // Each kind of widget reports through its own change signal, and all of them lead to
        // fieldChanged. Only pickers are collected, for setBookStore.
        if (auto* picker = qobject_cast<Picker*>(w)) {
            picker->setBook(f.book);
            picker->setHint(f.hint);
            picker->setPages(this);
            connect(picker, &Picker::changed, this, &PermitPages::fieldChanged);
            pickers_.push_back(picker);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            connect(combo, &QComboBox::editTextChanged, this, &PermitPages::fieldChanged);
            // An editable combo gets the filter on its line edit as well, since typed keys reach
            // the line edit rather than the combo.
            combo->lineEdit()->installEventFilter(this);
            combo->installEventFilter(this);
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            // clicked fires only on user action, so setChecked in setPermit reports nothing
            // through it anyway.
            connect(check, &QCheckBox::clicked, this, &PermitPages::fieldChanged);
            check->installEventFilter(this);
        } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
            connect(date, &QDateEdit::dateChanged, this, &PermitPages::fieldChanged);
            date->installEventFilter(this);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            connect(edit, &QLineEdit::textChanged, this, &PermitPages::fieldChanged);
            edit->installEventFilter(this);
        }
        walk[std::size_t(f.page)].push_back(&f);
    }
    for (auto& page : walk) {
        // stable_sort keeps catalogue order among fields with an equal tabOrder.
        std::stable_sort(page.begin(), page.end(), [](const FieldDef* a, const FieldDef* b) {
            return a->tabOrder < b->tabOrder;
        });
        QWidget* previous = nullptr;
        for (const FieldDef* f : page) {
            QWidget* w = widget(f->id);
            if (auto* picker = qobject_cast<Picker*>(w))
                w = picker->textBox();
            // Links each field to the next on the same page only; pages are not chained to each
            // other.
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }
}

QWidget* PermitPages::buildPersons() {
    auto* page = new QWidget;
    personsPanel_ = new QWidget(page);
    personsPanel_->setObjectName(QStringLiteral("psh1"));
    personsPanel_->setGeometry(0, 0, 1200, 370);
    label(personsPanel_, QStringLiteral("Заголовок"), QPoint(10, 4), true);
    label(personsPanel_, fieldDef(Field::Banner).label, QPoint(10, 22));
    auto* banner = place(Field::Banner, new QLineEdit(personsPanel_));
    banner->setGeometry(10, 40, 1000, 24);
    // Click focus only, so Tab never lands on the banner, in line with its absence from the tab
    // chain.
    banner->setFocusPolicy(Qt::ClickFocus);

    label(personsPanel_, QStringLiteral("Лица"), QPoint(10, 74), true);
    auto* info = new QToolButton(personsPanel_);
    info->setObjectName(QStringLiteral("sb_info1"));
    info->setText(QStringLiteral("?"));
    info->setAutoRaise(true);
    info->setGeometry(48, 70, 22, 22);
    info->setFocusPolicy(Qt::NoFocus);
    // Created once, as a separate top-level tool window; showHintPopup only moves and shows it.
    hintPopup_ = new HintPopup(this);
    connect(info, &QToolButton::clicked, this, &PermitPages::showHintPopup);

    int y = 94;
    // Nine rows, kRow (26 px) apart from y 94, so the last one, Permitter, sits at y 302.
    for (Field f :
         {Field::Organisation, Field::Department, Field::Number, Field::Issuer, Field::Manager,
          Field::Admitter, Field::Producer, Field::Observer, Field::Permitter}) {
        label(personsPanel_, fieldDef(f).label, QPoint(10, y + 4));
        const QRect at(115, y, 200, 24);
        // The catalogue's kind decides between a picker and a plain line edit.
        if (fieldDef(f).kind == FieldKind::Picker)
            addPicker(personsPanel_, f, at);
        else
            place(f, new QLineEdit(personsPanel_))->setGeometry(at);
        y += kRow;
    }
    auto* brigadeHead = label(personsPanel_, QStringLiteral("Бригада"), QPoint(330, 74), true);
    brigadeHead->setObjectName(QStringLiteral("l16"));
    auto* specialityHead = label(personsPanel_, QStringLiteral("Специальность"), QPoint(700, 74), true);
    specialityHead->setObjectName(QStringLiteral("l17"));
    // Member k and its speciality share row 94 + (k - 1) * 26. Their widths here are provisional
    // until layoutFields runs.
    for (int k = 1; k <= kBrigadeSize; ++k) {
        const int row = 94 + (k - 1) * kRow;
        addPicker(personsPanel_, brigadeField(k), QRect(330, row, 300, 24));
        addPicker(personsPanel_, brigadeSpecialityField(k), QRect(630, row, 300, 24));
    }
    return page;
}

QWidget* PermitPages::buildWorks() {
    auto* page = new QWidget;
    worksPanel_ = new QWidget(page);
    worksPanel_->setObjectName(QStringLiteral("psh2"));
    worksPanel_->setGeometry(0, 0, 1200, 370);
    label(worksPanel_, fieldDef(Field::Place).label, QPoint(10, 4));
    addPicker(worksPanel_, Field::Place, QRect(10, 22, 500, 24));
    label(worksPanel_, fieldDef(Field::What).label, QPoint(10, 52));
    addPicker(worksPanel_, Field::What, QRect(10, 70, 500, 24));

    timePanel_ = new QWidget(worksPanel_);
    timePanel_->setObjectName(QStringLiteral("ptime"));
    timePanel_->setGeometry(10, 100, 414, 44);
    label(timePanel_, fieldDef(Field::StartDate).label, QPoint(0, 0));
    label(timePanel_, fieldDef(Field::EndDate).label, QPoint(214, 0));
    QFont colon = font();
    colon.setBold(true);
    colon.setPixelSize(18);
    // Each hour or minute box is 46 px wide at y 18 and is checked by its own validity function,
    // so an impossible time shows red.
    auto time = [&](Field f, int x, const QStringList& items, bool (*valid)(const QString&)) {
        place(f, timeBox(timePanel_, fieldDef(f).name.toLatin1().constData(), items,
                         QRect(x, 18, 46, 24), valid));
    };
    auto date = [&](Field f, int x) {
        place(f, new DatePicker(timePanel_))->setGeometry(x, 18, 100, 24);
    };
    date(Field::StartDate, 0);
    time(Field::StartHour, 104, hourItems(), isHourValue);
    // A bold 18 px colon between the hour and minute boxes, at the gap between them.
    label(timePanel_, QStringLiteral(":"), QPoint(151, 18))->setFont(colon);
    time(Field::StartMinute, 158, minuteItems(), isMinuteValue);
    date(Field::EndDate, 214);
    time(Field::EndHour, 318, hourItems(), isHourValue);
    label(timePanel_, QStringLiteral(":"), QPoint(365, 18))->setFont(colon);
    time(Field::EndMinute, 372, minuteItems(), isMinuteValue);

    auto* daily = place(Field::Daily, new QCheckBox(fieldDef(Field::Daily).label, worksPanel_));
    daily->setGeometry(10, 150, 500, 22);
    label(worksPanel_, fieldDef(Field::DailyPlace).label, QPoint(10, 178));
    addPicker(worksPanel_, Field::DailyPlace, QRect(10, 196, 500, 24));
    label(worksPanel_, fieldDef(Field::Category).label, QPoint(10, 226));
    addPicker(worksPanel_, Field::Category, QRect(10, 244, 500, 24));

    auto* instructionsHead = label(worksPanel_, QStringLiteral("Отдельные указания"), QPoint(600, 4), true);
    instructionsHead->setObjectName(QStringLiteral("l22"));
    // Instruction k sits at y 22 + (k - 1) * 26 in the right-hand column; its width comes from
    // layoutFields.
    for (int k = 1; k <= kInstructionCount; ++k)
        addPicker(worksPanel_, instructionField(k), QRect(600, 22 + (k - 1) * kRow, 500, 24));
    return page;
}

QWidget* PermitPages::buildMeasures() {
    // The table is taller than the page: it lies in a clipping area beside its scroll bar.
    auto* page = new QWidget;
    auto* area = new QWidget(page);
    auto* lay = new QHBoxLayout(page);
    lay->setContentsMargins(0, 0, 28, 0); // clear of the panel's hide button
    lay->addWidget(area, 1);
    // Not in the layout: the panel keeps its 578 px height inside area, which clips it, and
    // scrolling moves it up.
    measuresPanel_ = new QWidget(area);
    measuresPanel_->setObjectName(QStringLiteral("psh3"));
    measuresPanel_->setGeometry(0, 0, 1200, kMeasuresHeight);
    const char* heads[kMeasureColumns] = {"Где нужны меры безопасности",
                                          "Что должно быть отключено и где заземлено",
                                          "Что должно быть изолировано (ограждено)"};
    for (int c = 1; c <= kMeasureColumns; ++c) {
        auto* head = label(measuresPanel_, QString::fromUtf8(heads[c - 1]), QPoint(10, 4), true);
        head->setObjectName(QStringLiteral("lmer%1").arg(c));
        // All columns start at x 10, lying on top of each other, and their heads likewise, until
        // layoutFields spreads them apart.
        for (int r = 1; r <= kMeasureRows; ++r)
            addPicker(measuresPanel_, measureField(c, r),
                      QRect(10, 26 + (r - 1) * kMeasureRow, 300, 24));
    }
    scroller_ = new QScrollBar(Qt::Vertical, page);
    lay->addWidget(scroller_);
    scroller_->setObjectName(QStringLiteral("scroller"));
    scroller_->setRange(0, kScrollMax - kScrollPage + 1);
    scroller_->setPageStep(kScrollPage);
    scroller_->setSingleStep(kScrollStep);
    // A scroll value p moves the panel up by p pixels, so at 192 its lower part is in sight.
    connect(scroller_, &QScrollBar::valueChanged, this,
            [this](int p) { measuresPanel_->move(0, -p); });
    return page;
}

void PermitPages::scrollMeasures(int position) {
    // The clamp keeps a position worked out from a widget's y within 0 to the maximum.
    scroller_->setValue(std::clamp(position, 0, scroller_->maximum()));
}

void PermitPages::layoutFields(int W) {
    auto centreOver = [](QWidget* w, const QWidget* over, int shift) {
        w->move(over->x() + (over->width() - w->width()) / 2 + shift, w->y());
    };
    // Every panel is W - 70 wide; for W 1200, that is 1130.
    for (QWidget* panel : {personsPanel_, worksPanel_, measuresPanel_})
        panel->resize(W - 70, panel->height());

    widget(Field::Banner)->resize(W - 120, 24);
    QWidget* firstMember = widget(brigadeField(1));
    // For W 1200: brigWidth = rnd(870 / 2.5) = 348, specLeft = 330 + 348 + 5 = 683, and each
    // speciality is 1200 - 683 - 97 = 420 wide.
    const int brigWidth = rnd((W - 330) / 2.5);
    const int specLeft = firstMember->x() + brigWidth + 5;
    for (int k = 1; k <= kBrigadeSize; ++k) {
        widget(brigadeField(k))->resize(brigWidth, 24);
        QWidget* s = widget(brigadeSpecialityField(k));
        s->setGeometry(specLeft, s->y(), W - specLeft - 97, 24);
    }
    // Column heads are centred over the first row's widgets, shifted 5 px left; this must follow
    // the resizes above.
    centreOver(personsPanel_->findChild<QLabel*>(QStringLiteral("l16")), firstMember, -5);
    centreOver(personsPanel_->findChild<QLabel*>(QStringLiteral("l17")),
               widget(brigadeSpecialityField(1)), -5);

    QWidget* place = widget(Field::Place);
    // For W 1200: placeWidth = rnd(1130 * 0.43) = 486, so the instructions start at 10 + 486 + 15
    // = 511 and are 1200 - 511 - 94 = 595 wide.
    const int placeWidth = rnd((W - 70) * 0.43);
    for (Field f : {Field::Place, Field::What, Field::Daily, Field::DailyPlace, Field::Category})
        widget(f)->resize(placeWidth, widget(f)->height());
    // The time panel keeps its own width and is centred under the place field, 8 px to the left.
    centreOver(timePanel_, place, -8);
    const int instructionLeft = place->x() + placeWidth + 15;
    for (int k = 1; k <= kInstructionCount; ++k) {
        QWidget* o = widget(instructionField(k));
        o->setGeometry(instructionLeft, o->y(), W - instructionLeft - 94, 24);
    }
    centreOver(worksPanel_->findChild<QLabel*>(QStringLiteral("l22")), widget(instructionField(1)),
               -10);

    // For W 1200: w1 = 339 and w2 = rnd(361.6) = 362. The columns start at 10, 355 and 723, and
    // the third is 1130 - 339 - 362 - 70 = 359 wide.
    const int w1 = rnd((W - 70) * 0.3), w2 = rnd((W - 70) * 0.32);
    const int left1 = widget(measureField(1, 1))->x();
    const int lefts[kMeasureColumns] = {left1, left1 + w1 + 6, left1 + w1 + w2 + 12};
    const int widths[kMeasureColumns] = {w1, w2, (W - 70) - w1 - w2 - 70};
    for (int c = 1; c <= kMeasureColumns; ++c) {
        for (int r = 1; r <= kMeasureRows; ++r)
            widget(measureField(c, r))
                ->setGeometry(lefts[c - 1], 26 + (r - 1) * kMeasureRow, widths[c - 1], 24);
        auto* head = measuresPanel_->findChild<QLabel*>(QStringLiteral("lmer%1").arg(c));
        // Each head moves to its column's left edge, keeping its y.
        head->move(lefts[c - 1], head->y());
    }
}

void PermitPages::setBookStore(BookStore* store) {
    // pickers_ was filled by wireFields, so every picker on every page gets the same store.
    for (Picker* p : pickers_)
        p->setStore(store);
}

void PermitPages::setPermit(const Permit& permit) {
    // Held across the whole walk, so none of the setters' change signals reach changed().
    loading_ = true;
    for (const FieldDef& f : fieldCatalogue()) {
        QWidget* w = widget(f.id);
        if (auto* p = qobject_cast<Picker*>(w))
            p->setValue(permit.text(f.id));
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(permit.text(f.id));
        else if (auto* d = qobject_cast<QDateEdit*>(w))
            d->setDate(f.id == Field::StartDate ? permit.dtp1 : permit.dtp2);
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            b->setChecked(permit.chbdaily);
        else if (auto* e = qobject_cast<QLineEdit*>(w); e && f.id != Field::Banner)
            e->setText(permit.text(f.id));
    }
    loading_ = false;
}

Permit PermitPages::permit() const {
    Permit p;
    for (const FieldDef& f : fieldCatalogue()) {
        QWidget* w = widget(f.id);
        // Reads back with the same widget-type dispatch as setPermit. For the editable time boxes,
        // currentText is what was typed.
        if (auto* k = qobject_cast<Picker*>(w))
            p.setText(f.id, k->value());
        else if (auto* c = qobject_cast<QComboBox*>(w))
            p.setText(f.id, c->currentText());
        else if (auto* d = qobject_cast<QDateEdit*>(w))
            (f.id == Field::StartDate ? p.dtp1 : p.dtp2) = d->date();
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            p.chbdaily = b->isChecked();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            p.setText(f.id, e->text());
    }
    return p;
}

QString PermitPages::banner() const {
    return static_cast<QLineEdit*>(widget(Field::Banner))->text();
}

void PermitPages::setBanner(const QString& banner) {
    // Keeps bannerChanged quiet while the banner is set from outside.
    loading_ = true;
    static_cast<QLineEdit*>(widget(Field::Banner))->setText(banner);
    loading_ = false;
}

void PermitPages::fieldChanged() {
    // Drops the reports that setPermit's own setters cause.
    if (!loading_)
        emit changed();
}

void PermitPages::showHintPopup() {
    const QRect w = window()->frameGeometry();
    // Placed 350 px right of the window frame's left edge and 195 px above its bottom; at 157 px
    // tall, the popup ends 38 px above the window's bottom.
    hintPopup_->move(w.left() + 350, w.top() + w.height() - 195);
    hintPopup_->show();
    hintPopup_->raise();
}

bool PermitPages::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QTabWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Moves from the window's focus widget, as Tab and Shift+Tab do.
        focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_PageUp:
        // The page keys switch tabs and are swallowed even on the first or last page, so they
        // never reach the field.
        if (currentIndex() > 0)
            setCurrentIndex(currentIndex() - 1);
        return true;
    case Qt::Key_PageDown:
        if (currentIndex() < count() - 1)
            setCurrentIndex(currentIndex() + 1);
        return true;
    default:
        return QTabWidget::eventFilter(watched, event);
    }
}

} // namespace zvq

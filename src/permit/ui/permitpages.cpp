/*
 * Builds the three tabbed input pages (persons, works, measures) with fixed geometry and registers
 * each field's widget in a table indexed like the field catalogue. The constructor then walks the
 * catalogue in order: it sets the tab order within each page and connects every widget's change
 * signal to one slot, which emits changed unless a permit or banner is being loaded. setPermit and
 * permit move values between that table and a Permit by catalogue position. layoutFields resizes
 * the columns to a given width, and an event filter gives Enter, Shift+Enter, PageUp and PageDown
 * their navigation.
 */
#include "permit/ui/permitpages.h"

#include "widgets/datepicker.h"
#include "widgets/tabbar.h"
#include "widgets/timebox.h"
#include "refbooks/ui/picker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QToolButton>

#include <cmath>

namespace zvq {
namespace {

constexpr int kRow = 26;        // persons, brigade and instruction rows
constexpr int kMeasureRow = 24; // rows of the measures table
constexpr int kMeasuresHeight = 578;
constexpr int kScrollMax = 331, kScrollPage = 140, kScrollStep = 16;

// Rounds half to even under the default rounding mode, e.g. 2.5 gives 2, not 3.
int rnd(double v) { return int(std::nearbyint(v)); }

QLabel* label(QWidget* parent, const QString& text, QPoint at, bool bold = false) {
    auto* l = new QLabel(text, parent);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    // The label sizes itself to its text before being placed, since no layout manages these
    // panels.
    l->adjustSize();
    l->move(at);
    return l;
}

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

const char* const kPageIcons[] = {"system-users", "applications-engineering", "dialog-warning"};

} // namespace

Tfinfo::Tfinfo(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Tfinfo"));
    setFixedSize(278, 157);
}

void Tfinfo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 230));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRect(12, 10, 254, 20), Qt::AlignLeft, QStringLiteral("Как заполнять блок «Лица»"));
    p.setFont(font());
    QString text = QStringLiteral("Если лицо не назначается:\r\nОставляете поле пустым.\r\n\r\n"
                                  "Если лицо совмещает обязанности:\r\nВводите его в оба поля.");
    // The text is written with \r\n breaks, which are reduced to \n before drawing.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    p.drawText(QRect(12, 36, 254, 115), Qt::AlignLeft | Qt::TextWordWrap, text);
}

// Any click on the note closes it.
void Tfinfo::mousePressEvent(QMouseEvent*) { hide(); }

PermitPages::PermitPages(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("pc"));
    setTabBar(new PaintedTabBar(QSize(75, 122), this)); // a picture over each caption
    setTabPosition(QTabWidget::West);
    // Every slot starts null; the build functions fill the slots of the fields they create, and
    // the wiring loop skips any slot left null.
    byIndex_.assign(fieldCatalogue().size(), nullptr);

    // The pages must be built before the wiring loop, which reads byIndex_.
    QWidget* pages[] = {buildPersons(), buildWorks(), buildMeasures()};
    const char* names[] = {"ts_01", "ts_02", "ts_03"};
    const char* captions[] = {"Лица  ", "Работы  ", "Меры  "};
    for (int i = 0; i < 3; ++i) {
        pages[i]->setObjectName(QString::fromLatin1(names[i]));
        addTab(pages[i], QIcon::fromTheme(QString::fromLatin1(kPageIcons[i])),
               QString::fromUtf8(captions[i]));
    }

    // Tab order and change wiring follow the catalogue.
    QWidget* previous = nullptr;
    int page = 0;
    const auto& all = fieldCatalogue();
    // Catalogue order gives tab order: each widget is chained after the previous one only when
    // both lie on the same page, so no tab link crosses pages.
    for (std::size_t i = 0; i < all.size(); ++i) {
        QWidget* w = byIndex_[i];
        // The banner stays out of the tab chain and is wired separately below with its own signal.
        if (!w || all[i].name == QStringLiteral("cbmain01"))
            continue;
        // For a picker the tab chain runs through its text box, so w is replaced before
        // setTabOrder.
        if (auto* picker = qobject_cast<tmycombo*>(w)) {
            picker->setTag(all[i].book);
            picker->setHint(all[i].hint == FieldHint::Start  ? QStringLiteral("start")
                            : all[i].hint == FieldHint::Stop ? QStringLiteral("stop")
                                                             : QString());
            picker->setPages(this);
            connect(picker, &tmycombo::OnChange, this, &PermitPages::fieldChanged);
            pickers_.push_back(picker);
            w = picker->textBox();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            connect(combo, &QComboBox::editTextChanged, this, &PermitPages::fieldChanged);
            combo->lineEdit()->installEventFilter(this);
            combo->installEventFilter(this);
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            connect(check, &QCheckBox::clicked, this, &PermitPages::fieldChanged);
            check->installEventFilter(this);
        } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
            connect(date, &QDateEdit::dateChanged, this, &PermitPages::fieldChanged);
            date->installEventFilter(this);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            connect(edit, &QLineEdit::textChanged, this, &PermitPages::fieldChanged);
            edit->installEventFilter(this);
        }
        // page holds the previous field's page, so the first field of a new page starts a fresh
        // chain.
        if (previous && all[i].page == page)
            setTabOrder(previous, w);
        previous = w;
        page = all[i].page;
    }
    // Banner edits emit bannerChanged instead of changed, and are likewise silenced while loading_
    // is set.
    auto* banner = static_cast<QLineEdit*>(field(QStringLiteral("cbmain01")));
    banner->installEventFilter(this);
    connect(banner, &QLineEdit::textChanged, this, [this] {
        if (!loading_)
            emit bannerChanged();
    });
    // Loads an empty permit so every widget starts from a known value; setPermit's loading_ keeps
    // this from emitting changed.
    setPermit(Permit());
}

tmycombo* PermitPages::picker(QWidget* parent, const QString& name, QRect geometry) {
    auto* p = new tmycombo(parent);
    p->setObjectName(name);
    p->setGeometry(geometry);
    // fieldIndex gives -1 for an unknown name, so every name passed here has to be in the
    // catalogue.
    byIndex_[fieldIndex(name)] = p;
    return p;
}

QWidget* PermitPages::field(const QString& name) const { return byIndex_[fieldIndex(name)]; }

QWidget* PermitPages::buildPersons() {
    auto* page = new QWidget;
    psh1_ = new QWidget(page);
    psh1_->setObjectName(QStringLiteral("psh1"));
    psh1_->setGeometry(0, 0, 1200, 370);
    label(psh1_, QStringLiteral("Заголовок"), QPoint(10, 4), true);
    label(psh1_, QStringLiteral("Надпись сверху (сохраняется для всех нарядов)"), QPoint(10, 22));
    auto* banner = new QLineEdit(psh1_);
    banner->setObjectName(QStringLiteral("cbmain01"));
    banner->setGeometry(10, 40, 1000, 24);
    // With click focus only, Tab never lands on the banner.
    banner->setFocusPolicy(Qt::ClickFocus);
    byIndex_[fieldIndex(u"cbmain01")] = banner;

    label(psh1_, QStringLiteral("Лица"), QPoint(10, 74), true);
    auto* info = new QToolButton(psh1_);
    info->setObjectName(QStringLiteral("sb_info1"));
    info->setText(QStringLiteral("?"));
    info->setAutoRaise(true);
    info->setGeometry(48, 70, 22, 22);
    info->setFocusPolicy(Qt::NoFocus);
    // The note is created once and is only moved and shown on each click.
    info_ = new Tfinfo(this);
    connect(info, &QToolButton::clicked, this, &PermitPages::sb_info1Click);

    int y = 94;
    // The person column holds the organisation, the unit, the permit number and six persons, one
    // row each, 26 pixels apart from y=94; only cbmain02 is an edit box.
    for (const char* name : {"cbmain03", "cbmain04", "cbmain02", "cbmain05", "cbmain06", "cbmain07",
                             "cbmain08", "cbmain09", "cbmain10"}) {
        const QString n = QString::fromLatin1(name);
        const FieldDef& f = fieldCatalogue()[fieldIndex(n)];
        label(psh1_, f.label, QPoint(10, y + 4));
        if (f.kind == FieldKind::Picker) {
            picker(psh1_, n, QRect(115, y, 200, 24));
        } else {
            auto* e = new QLineEdit(psh1_);
            e->setObjectName(n);
            e->setGeometry(115, y, 200, 24);
            byIndex_[fieldIndex(n)] = e;
        }
        y += kRow;
    }
    auto* l16 = label(psh1_, QStringLiteral("Бригада"), QPoint(330, 74), true);
    l16->setObjectName(QStringLiteral("l16"));
    auto* l17 = label(psh1_, QStringLiteral("Специальность"), QPoint(700, 74), true);
    l17->setObjectName(QStringLiteral("l17"));
    for (int k = 1; k <= kBrigadeSize; ++k) {
        // Brigade row k lies at 94+(k-1)*26, e.g. row 3 at 146, with its speciality picker beside
        // it at x=630.
        const int row = 94 + (k - 1) * kRow;
        picker(psh1_, QStringLiteral("cbbrig") + two(k), QRect(330, row, 300, 24));
        picker(psh1_, QStringLiteral("cbbrigs1") + two(k), QRect(630, row, 300, 24));
    }
    return page;
}

QWidget* PermitPages::buildWorks() {
    auto* page = new QWidget;
    psh2_ = new QWidget(page);
    psh2_->setObjectName(QStringLiteral("psh2"));
    psh2_->setGeometry(0, 0, 1200, 370);
    label(psh2_, QStringLiteral("Поручается - место работ"), QPoint(10, 4));
    picker(psh2_, QStringLiteral("cbplace"), QRect(10, 22, 500, 24));
    label(psh2_, QStringLiteral("Поручается - содержание работ"), QPoint(10, 52));
    picker(psh2_, QStringLiteral("cbwhat"), QRect(10, 70, 500, 24));

    ptime_ = new QWidget(psh2_);
    ptime_->setObjectName(QStringLiteral("ptime"));
    ptime_->setGeometry(10, 100, 414, 44);
    label(ptime_, QStringLiteral("Работу начать:"), QPoint(0, 0));
    label(ptime_, QStringLiteral("Закончить:"), QPoint(214, 0));
    QFont colon = font();
    colon.setBold(true);
    colon.setPixelSize(18);
    // Each time box is registered in byIndex_, so setPermit and permit handle it as a text field.
    auto time = [&](const char* name, int x, const QStringList& items) {
        QComboBox* c = timeBox(ptime_, name, items, QRect(x, 18, 46, 24));
        byIndex_[fieldIndex(QString::fromLatin1(name))] = c;
    };
    auto date = [&](const char* name, int x) {
        auto* d = new DatePicker(ptime_);
        d->setObjectName(QString::fromLatin1(name));
        d->setGeometry(x, 18, 100, 24);
        byIndex_[fieldIndex(QString::fromLatin1(name))] = d;
    };
    date("dtp1", 0);
    time("cbh1", 104, hourItems());
    label(ptime_, QStringLiteral(":"), QPoint(151, 18))->setFont(colon);
    time("cbm1", 158, minuteItems());
    date("dtp2", 214);
    time("cbh2", 318, hourItems());
    label(ptime_, QStringLiteral(":"), QPoint(365, 18))->setFont(colon);
    time("cbm2", 372, minuteItems());

    auto* daily = new QCheckBox(QStringLiteral("Заполнить таблицу ежедневного допуска"), psh2_);
    daily->setObjectName(QStringLiteral("chbdaily"));
    daily->setGeometry(10, 150, 500, 22);
    byIndex_[fieldIndex(u"chbdaily")] = daily;
    label(psh2_, QStringLiteral("Место работ в таблице ежедневного допуска"), QPoint(10, 178));
    picker(psh2_, QStringLiteral("cbdplace"), QRect(10, 196, 500, 24));
    label(psh2_, QStringLiteral("Категория работ"), QPoint(10, 226));
    picker(psh2_, QStringLiteral("cbcat"), QRect(10, 244, 500, 24));

    auto* l22 = label(psh2_, QStringLiteral("Отдельные указания"), QPoint(600, 4), true);
    l22->setObjectName(QStringLiteral("l22"));
    for (int k = 1; k <= kInstructionCount; ++k)
        picker(psh2_, QStringLiteral("cbou") + two(k), QRect(600, 22 + (k - 1) * kRow, 500, 24));
    return page;
}

QWidget* PermitPages::buildMeasures() {
    // The table is taller than the page: it lies in a clipping area beside its scroll bar.
    auto* page = new QWidget;
    auto* area = new QWidget(page);
    auto* lay = new QHBoxLayout(page);
    lay->setContentsMargins(0, 0, 28, 0); // clear of the panel's hide button
    lay->addWidget(area, 1);
    // psh3_ is a plain child of area rather than a layout item, so it keeps its full height and
    // area clips it.
    psh3_ = new QWidget(area);
    psh3_->setObjectName(QStringLiteral("psh3"));
    psh3_->setGeometry(0, 0, 1200, kMeasuresHeight);
    const char* heads[] = {"Где нужны меры безопасности", "Что должно быть отключено и где заземлено",
                           "Что должно быть изолировано (ограждено)"};
    for (int c = 1; c <= 3; ++c) {
        auto* head = label(psh3_, QString::fromUtf8(heads[c - 1]), QPoint(10, 4), true);
        head->setObjectName(QStringLiteral("lmer%1").arg(c));
        for (int r = 1; r <= kMeasureRows; ++r)
            picker(psh3_, QStringLiteral("cbmer0%1").arg(c) + two(r),
                   QRect(10, 26 + (r - 1) * kMeasureRow, 300, 24));
    }
    scroller_ = new QScrollBar(Qt::Vertical, page);
    lay->addWidget(scroller_);
    scroller_->setObjectName(QStringLiteral("scroller"));
    // The range is 0..192 (331-140+1); the value is the table's upward offset in pixels.
    scroller_->setRange(0, kScrollMax - kScrollPage + 1);
    scroller_->setPageStep(kScrollPage);
    scroller_->setSingleStep(kScrollStep);
    // Scrolling moves the table up by the bar's value inside its clipping area.
    connect(scroller_, &QScrollBar::valueChanged, this, [this](int p) { psh3_->move(0, -p); });
    return page;
}

void PermitPages::scrollMeasures(int position) {
    // An out-of-range position is clamped, e.g. -5 gives 0 and 500 gives the maximum.
    scroller_->setValue(std::clamp(position, 0, scroller_->maximum()));
}

// Resizes panels and columns for width W. Example with W=1070: the panels become 1000 wide and the
// banner 950; the brigade pickers become round(740/2.5)=296 wide; the specialities start at
// 330+296+5=631 and are 1070-631-97=342 wide.
void PermitPages::layoutFields(int W) {
    auto at = [this](const QString& n) { return field(n); };
    auto centreOver = [](QWidget* w, const QWidget* over, int shift) {
        // Centres w horizontally over another widget, keeping w's own y, then shifts it by shift
        // pixels.
        w->move(over->x() + (over->width() - w->width()) / 2 + shift, w->y());
    };
    for (QWidget* panel : {psh1_, psh2_, psh3_})
        panel->resize(W - 70, panel->height());

    at(QStringLiteral("cbmain01"))->resize(W - 120, 24);
    QWidget* brig01 = at(QStringLiteral("cbbrig01"));
    const int brigWidth = rnd((W - 330) / 2.5);
    const int specLeft = brig01->x() + brigWidth + 5;
    for (int k = 1; k <= kBrigadeSize; ++k) {
        at(QStringLiteral("cbbrig") + two(k))->resize(brigWidth, 24);
        QWidget* s = at(QStringLiteral("cbbrigs1") + two(k));
        s->setGeometry(specLeft, s->y(), W - specLeft - 97, 24);
    }
    centreOver(psh1_->findChild<QLabel*>(QStringLiteral("l16")), brig01, -5);
    centreOver(psh1_->findChild<QLabel*>(QStringLiteral("l17")), at(QStringLiteral("cbbrigs101")), -5);

    QWidget* place = at(QStringLiteral("cbplace"));
    // Place, content, daily check, daily place and category share one width, 43% of the panel,
    // e.g. 430 for W=1070. The instructions then start at 10+430+15=455 and fill the rest.
    const int placeWidth = rnd((W - 70) * 0.43);
    for (const char* n : {"cbplace", "cbwhat", "chbdaily", "cbdplace", "cbcat"})
        at(QString::fromLatin1(n))->resize(placeWidth, at(QString::fromLatin1(n))->height());
    centreOver(ptime_, place, -8);
    const int ouLeft = place->x() + placeWidth + 15;
    for (int k = 1; k <= kInstructionCount; ++k) {
        QWidget* o = at(QStringLiteral("cbou") + two(k));
        o->setGeometry(ouLeft, o->y(), W - ouLeft - 94, 24);
    }
    centreOver(psh2_->findChild<QLabel*>(QStringLiteral("l22")), at(QStringLiteral("cbou01")), -10);

    // The measure columns take 30% and 32% of the panel with 6-pixel gaps, and the third takes the
    // remainder less 70; W=1070 gives widths 300, 320 and 310 at x 10, 316 and 632.
    const int w1 = rnd((W - 70) * 0.3), w2 = rnd((W - 70) * 0.32);
    const int left1 = at(QStringLiteral("cbmer0101"))->x();
    const int lefts[3] = {left1, left1 + w1 + 6, left1 + w1 + w2 + 12};
    const int widths[3] = {w1, w2, (W - 70) - w1 - w2 - 70};
    for (int c = 1; c <= 3; ++c) {
        for (int r = 1; r <= kMeasureRows; ++r)
            at(QStringLiteral("cbmer0%1").arg(c) + two(r))
                ->setGeometry(lefts[c - 1], 26 + (r - 1) * kMeasureRow, widths[c - 1], 24);
        // Each heading moves to its column's left edge; its y stays as buildMeasures set it.
        auto* head = psh3_->findChild<QLabel*>(QStringLiteral("lmer%1").arg(c));
        head->move(lefts[c - 1], head->y());
    }
}

// Only the pickers collected in the constructor are reached, and each gets the same folders.
void PermitPages::setFolders(const Folders* folders) {
    for (tmycombo* p : pickers_)
        p->setFolders(folders);
}

void PermitPages::setPermit(const Permit& permit) {
    // loading_ is held through the whole fill, so the many change signals raised here do not emit
    // changed.
    loading_ = true;
    const auto& all = fieldCatalogue();
    // Plain line edits are filled only when their field is stored; the banner has no file key, so
    // loading a permit leaves it untouched.
    for (std::size_t i = 0; i < all.size(); ++i) {
        QWidget* w = byIndex_[i];
        if (auto* p = qobject_cast<tmycombo*>(w))
            p->setValue(permit.text(int(i)));
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(permit.text(int(i)));
        else if (auto* d = qobject_cast<QDateEdit*>(w))
            d->setDate(all[i].name == QStringLiteral("dtp1") ? permit.dtp1 : permit.dtp2);
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            b->setChecked(permit.chbdaily);
        else if (auto* e = qobject_cast<QLineEdit*>(w); e && !all[i].fileKey.isEmpty())
            e->setText(permit.text(int(i)));
    }
    loading_ = false;
}

Permit PermitPages::permit() const {
    // Starts from a fresh Permit dated today and overwrites each field from its widget; the banner
    // passes through setText, which drops it.
    Permit p;
    const auto& all = fieldCatalogue();
    for (std::size_t i = 0; i < all.size(); ++i) {
        QWidget* w = byIndex_[i];
        if (auto* k = qobject_cast<tmycombo*>(w))
            p.setText(int(i), k->Value());
        else if (auto* c = qobject_cast<QComboBox*>(w))
            p.setText(int(i), c->currentText());
        else if (auto* d = qobject_cast<QDateEdit*>(w))
            (all[i].name == QStringLiteral("dtp1") ? p.dtp1 : p.dtp2) = d->date();
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            p.chbdaily = b->isChecked();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            p.setText(int(i), e->text());
    }
    return p;
}

QString PermitPages::banner() const {
    return static_cast<QLineEdit*>(field(QStringLiteral("cbmain01")))->text();
}

// Set under loading_, so a banner change made by the program does not emit bannerChanged.
void PermitPages::setBanner(const QString& banner) {
    loading_ = true;
    static_cast<QLineEdit*>(field(QStringLiteral("cbmain01")))->setText(banner);
    loading_ = false;
}

void PermitPages::fieldChanged() {
    if (!loading_)
        emit changed();
}

void PermitPages::sb_info1Click() {
    // The note is placed relative to the window's frame: 350 pixels right of its left edge and 195
    // above its bottom.
    const QRect w = window()->frameGeometry();
    info_->move(w.left() + 350, w.top() + w.height() - 195);
    info_->show();
    info_->raise();
}

bool PermitPages::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QTabWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Time boxes take digits only (and Backspace, which types no character).
    if (auto* edit = qobject_cast<QLineEdit*>(watched);
        edit && qobject_cast<QComboBox*>(edit->parentWidget())) {
        // A line edit whose parent is a QComboBox marks a time box. A printable non-digit is
        // swallowed there, while arrows, Backspace and Enter carry empty or non-printable text and
        // pass.
        const QString t = key->text();
        if (!t.isEmpty() && t[0].isPrint() && !(t[0] >= u'0' && t[0] <= u'9'))
            return true;
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Moves from the window's focus widget, as Tab and Shift+Tab do.
        focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier));
        return true;
    // PageUp and PageDown switch pages without wrapping and are consumed even on the first or last
    // page.
    case Qt::Key_PageUp:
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

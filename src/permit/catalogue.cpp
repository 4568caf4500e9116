/*
 * Builds, once, the ordered table of every permit field and a name-to-position lookup over it,
 * plus the item lists of the hour and minute boxes. The table's order is the component order: the
 * input pages chain tab order from it and a permit's texts are indexed by it, so inserting or
 * moving an entry shifts every later index.
 */
#include "permit/catalogue.h"

#include <QHash>
#include <QStringList>

namespace zvq {
namespace {

// Zero-padded two-digit number, e.g. 7 gives "07"; the generated field names rely on this width.
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

std::vector<FieldDef> build() {
    std::vector<FieldDef> f;
    auto add = [&](const QString& name, FieldKind kind, int book, int page, int tab,
                   FieldHint hint, const QString& label, bool stored = true) {
        // A stored field uses its own name as file key; stored=false leaves the key empty, which
        // keeps the field out of the permit file and makes Permit drop any text set for it.
        f.push_back({name, kind, book, page, tab, hint, label, stored ? name : QString()});
    };
    using K = FieldKind;
    using H = FieldHint;

    // "Лица"
    add(QStringLiteral("cbmain01"), K::Edit, 0, 0, 0, H::None,
        QStringLiteral("Надпись сверху (сохраняется для всех нарядов)"), false);
    add(QStringLiteral("cbmain03"), K::Picker, 1, 0, 1, H::Start, QStringLiteral("Организация"));
    add(QStringLiteral("cbmain04"), K::Picker, 1, 0, 2, H::None, QStringLiteral("Подразделение"));
    // Pushed directly because its file key "num" differs from its control name cbmain02.
    f.push_back({QStringLiteral("cbmain02"), K::Edit, 0, 0, 3, H::None,
                 QStringLiteral("Номер наряда"), QStringLiteral("num")});
    const char* persons[] = {"Выдающий", "Отв. руковод.", "Допускающий", "Производитель",
                             "Наблюдающий", "Разреш. выдал"};
    for (int k = 0; k < 6; ++k)
        add(QStringLiteral("cbmain") + two(k + 5), K::Picker, 2, 0, 4 + k, H::None,
            QString::fromUtf8(persons[k]));
    // With kBrigadeSize 10 the brigade pickers take tab slots 10..19 and the specialities below
    // take 20..29; only the last speciality is marked Stop.
    for (int k = 1; k <= kBrigadeSize; ++k)
        add(QStringLiteral("cbbrig") + two(k), K::Picker, 2, 0, 9 + k, H::None,
            QStringLiteral("Бригада %1").arg(k));
    for (int k = 1; k <= kBrigadeSize; ++k)
        add(QStringLiteral("cbbrigs1") + two(k), K::Picker, 3, 0, 19 + k,
            k == kBrigadeSize ? H::Stop : H::None, QStringLiteral("Специальность %1").arg(k));

    // "Работы"
    add(QStringLiteral("cbplace"), K::Picker, 4, 1, 0, H::Start,
        QStringLiteral("Поручается - место работ"));
    add(QStringLiteral("cbwhat"), K::Picker, 5, 1, 1, H::None,
        QStringLiteral("Поручается - содержание работ"));
    add(QStringLiteral("dtp1"), K::Date, 0, 1, 2, H::None, QStringLiteral("Работу начать:"));
    add(QStringLiteral("cbh1"), K::Time, 0, 1, 2, H::None, QStringLiteral("Час начала"));
    add(QStringLiteral("cbm1"), K::Time, 0, 1, 2, H::None, QStringLiteral("Минуты начала"));
    add(QStringLiteral("dtp2"), K::Date, 0, 1, 2, H::None, QStringLiteral("Закончить:"));
    add(QStringLiteral("cbh2"), K::Time, 0, 1, 2, H::None, QStringLiteral("Час окончания"));
    add(QStringLiteral("cbm2"), K::Time, 0, 1, 2, H::None, QStringLiteral("Минуты окончания"));
    add(QStringLiteral("chbdaily"), K::Check, 0, 1, 3, H::None,
        QStringLiteral("Заполнить таблицу ежедневного допуска"));
    add(QStringLiteral("cbdplace"), K::Picker, 4, 1, 4, H::None,
        QStringLiteral("Место работ в таблице ежедневного допуска"));
    add(QStringLiteral("cbcat"), K::Picker, 9, 1, 5, H::None, QStringLiteral("Категория работ"));
    for (int k = 1; k <= kInstructionCount; ++k)
        add(QStringLiteral("cbou") + two(k), K::Picker, 6, 1, 5 + k,
            k == kInstructionCount ? H::Stop : H::None, QStringLiteral("Отдельные указания %1").arg(k));

    // "Меры": column by column
    const int books[] = {7, 8, 10};
    const char* columns[] = {"Где нужны меры безопасности",
                             "Что должно быть отключено и где заземлено",
                             "Что должно быть изолировано (ограждено)"};
    // Names join column and row, e.g. column 2, row 5 gives cbmer0205; tab slots run down each
    // column, so that field gets slot 1*23+5-1 = 27. Only the first cell of the first column is a
    // Start stop.
    for (int c = 0; c < 3; ++c)
        for (int r = 1; r <= kMeasureRows; ++r)
            add(QStringLiteral("cbmer") + two(c + 1) + two(r), K::Picker, books[c], 2,
                c * kMeasureRows + r - 1, c == 0 && r == 1 ? H::Start : H::None,
                QString::fromUtf8(columns[c]) + QStringLiteral(", строка %1").arg(r));
    return f;
}

} // namespace

// Built on the first call and kept for the program's lifetime, so the returned reference stays
// valid.
const std::vector<FieldDef>& fieldCatalogue() {
    static const std::vector<FieldDef> all = build();
    return all;
}

int fieldIndex(QStringView name) {
    // Should a name repeat, QHash::insert keeps its later position; an unknown name gives -1.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto& all = fieldCatalogue();
        for (int i = 0; i < int(all.size()); ++i)
            h.insert(all[i].name, i);
        return h;
    }();
    return index.value(name.toString(), -1);
}

// Hours 06 to 23, eighteen items.
const QStringList& hourItems() {
    static const QStringList items = [] {
        QStringList l;
        for (int h = 6; h <= 23; ++h)
            l << two(h);
        return l;
    }();
    return items;
}

const QStringList& minuteItems() {
    static const QStringList items = {"00", "15", "20", "25", "30", "35", "40", "45", "50", "55"};
    return items;
}

} // namespace zvq

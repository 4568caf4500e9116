#pragma once

// A fully filled permit and the standard blank, shared by the benchmarks that lay a permit
// onto a blank.
#include "blanks/blankfile.h"
#include "blanks/standardblank.h"
#include "permit/permit.h"

#include <memory>

namespace zvq::bench {

inline Permit filledPermit() {
    Permit p;
    auto set = [&](const QString& name, const QString& v) { p.setText(name, v); };
    set(QStringLiteral("cbmain02"), QStringLiteral("157"));
    set(QStringLiteral("cbmain03"), QStringLiteral("Центральные сети"));
    set(QStringLiteral("cbmain04"), QStringLiteral("Подразделение 1"));
    set(QStringLiteral("cbmain05"), QStringLiteral("Соколов А.В. гр. V"));
    set(QStringLiteral("cbmain06"), QStringLiteral("Морозов Н.П. гр. V"));
    set(QStringLiteral("cbmain07"), QStringLiteral("Волкова Е.А. гр. V"));
    set(QStringLiteral("cbmain08"), QStringLiteral("Лебедев Д.И. гр. V"));
    set(QStringLiteral("cbmain09"), QStringLiteral("Новиков С.С. гр. IV"));
    set(QStringLiteral("cbmain10"), QStringLiteral("Диспетчер ОДС Куликов А.Н. гр. V"));
    const char* members[] = {"Богданов К.Ю. гр. IV", "Воробьев А.А. гр. III",
                             "Федоров М.Е. гр. III", "Михайлов Р.Т. гр. II",
                             "Беляев С.С. гр. IV",   "Тарасов Л.В. гр. III",
                             "Белов Ю.К. гр. II",    "Комаров Е.Д. гр. III",
                             "Орлов В.В. гр. IV",    "Киселев Н.Н. гр. II"};
    for (int i = 0; i < 10; ++i) {
        set(QStringLiteral("cbbrig%1").arg(i + 1, 2, 10, QLatin1Char('0')),
            QString::fromUtf8(members[i]));
        set(QStringLiteral("cbbrigs1%1").arg(i + 1, 2, 10, QLatin1Char('0')),
            QStringLiteral("электромонтер"));
    }
    set(QStringLiteral("cbplace"), QStringLiteral("ПС 110 кВ \"Новая\", В1Т 110"));
    set(QStringLiteral("cbwhat"),
        QStringLiteral("Текущий ремонт выключателя с заменой изоляции и проверкой привода"));
    set(QStringLiteral("cbdplace"), QStringLiteral("ПС 110 кВ \"Новая\", ОРУ 110 кВ"));
    set(QStringLiteral("cbcat"), QStringLiteral("со снятием напряжения"));
    set(QStringLiteral("cbh1"), QStringLiteral("08"));
    set(QStringLiteral("cbh2"), QStringLiteral("17"));
    for (int i = 1; i <= 12; ++i)
        set(QStringLiteral("cbou%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("Указание номер %1 для бригады").arg(i));
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 8; ++r)
            set(QStringLiteral("cbmer0%1%2").arg(c).arg(r, 2, 10, QLatin1Char('0')),
                QStringLiteral("Отключить разъединители и установить заземление, ряд %1").arg(r));
    p.chbdaily = true;
    return p;
}

inline std::unique_ptr<RenderTable> standardBlank() {
    auto blank = std::make_unique<RenderTable>();
    readblank(kStandardBlankResource, *blank);
    return blank;
}

} // namespace zvq::bench

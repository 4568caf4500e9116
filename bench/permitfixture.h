/*
 * Each call builds a fresh object: filledPermit returns a Permit by value with text set on the
 * named fields, every brigade slot, every instruction and eight rows of each measure column, and
 * standardBlank reads the blank resource into a RenderTable on the heap. Callers may therefore
 * change their own copy, as the render benchmarks do when they decrement count on one blank,
 * without touching another.
 */
#pragma once

// A fully filled permit and the standard blank, shared by the benchmarks that lay a permit
// onto a blank.
#include "core/blanks/blankfile.h"
#include "core/blanks/standardblank.h"
#include "core/permit/catalogue.h"
#include "core/permit/permit.h"

#include <memory>

namespace zvq::bench {

inline Permit filledPermit() {
    Permit p;
    auto set = [&](Field f, const QString& v) { p.setText(f, v); };
    set(Field::Number, QStringLiteral("157"));
    set(Field::Organisation, QStringLiteral("Центральные сети"));
    set(Field::Department, QStringLiteral("Подразделение 1"));
    set(Field::Issuer, QStringLiteral("Соколов А.В. гр. V"));
    set(Field::Manager, QStringLiteral("Морозов Н.П. гр. V"));
    set(Field::Admitter, QStringLiteral("Волкова Е.А. гр. V"));
    set(Field::Producer, QStringLiteral("Лебедев Д.И. гр. V"));
    set(Field::Observer, QStringLiteral("Новиков С.С. гр. IV"));
    set(Field::Permitter, QStringLiteral("Диспетчер ОДС Куликов А.Н. гр. V"));
    // The loop below reads members[k - 1], so kBrigadeSize must be at most ten, the number of
    // names here.
    const char* members[] = {"Богданов К.Ю. гр. IV", "Воробьев А.А. гр. III", "Федоров М.Е. гр. III",
                             "Михайлов Р.Т. гр. II",  "Беляев С.С. гр. IV",    "Тарасов Л.В. гр. III",
                             "Белов Ю.К. гр. II",     "Комаров Е.Д. гр. III",  "Орлов В.В. гр. IV",
                             "Киселев Н.Н. гр. II"};
    for (int k = 1; k <= kBrigadeSize; ++k) {
        set(brigadeField(k), QString::fromUtf8(members[k - 1]));
        set(brigadeSpecialityField(k), QStringLiteral("электромонтер"));
    }
    set(Field::Place, QStringLiteral("ПС 110 кВ \"Новая\", В1Т 110"));
    set(Field::What,
        QStringLiteral("Текущий ремонт выключателя с заменой изоляции и проверкой привода"));
    set(Field::DailyPlace, QStringLiteral("ПС 110 кВ \"Новая\", ОРУ 110 кВ"));
    set(Field::Category, QStringLiteral("со снятием напряжения"));
    set(Field::StartHour, QStringLiteral("08"));
    set(Field::EndHour, QStringLiteral("17"));
    for (int k = 1; k <= kInstructionCount; ++k)
        set(instructionField(k), QStringLiteral("Указание номер %1 для бригады").arg(k));
    // Every measure column gets the same eight texts, differing only in the row number; column 2,
    // row 3 ends in "ряд 3".
    for (int c = 1; c <= kMeasureColumns; ++c)
        for (int r = 1; r <= 8; ++r)
            set(measureField(c, r),
                QStringLiteral("Отключить разъединители и установить заземление, ряд %1").arg(r));
    p.chbdaily = true;
    return p;
}

// The table lives on the heap at a fixed address, so a caller can hand out a pointer to it, as
// PermitSource.blank does, for as long as it holds the unique_ptr.
inline std::unique_ptr<RenderTable> standardBlank() {
    auto blank = std::make_unique<RenderTable>();
    readblank(kStandardBlankResource, *blank);
    return blank;
}

} // namespace zvq::bench

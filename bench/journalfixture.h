/*
 * Generates journal records for the journal benchmarks and writes whole journals of them. permit
 * builds one record from fixed text pools using a caller's QRandomGenerator, so one seed and one
 * call order yield the same texts. The index i sets the department section, number and start date,
 * while the generator decides who is present, the brigade size and how many instructions and
 * measures there are. writeJournal seeds with 42 and appends all records within a single update.
 */
#pragma once

// Realistic journals for the journal benchmarks: filled permits with the text lengths
// real permits have.
#include "core/journal/journalrecord.h"
#include "core/journal/journalstore.h"
#include "core/journal/journalview.h"

#include "support/journalrecords.h"

#include <QDate>
#include <QRandomGenerator>

namespace zvq::bench {

// A journal of 65,536 filled permits with the text lengths real permits have: persons
// with their group, three to six brigade members, instructions and safety measures.
inline constexpr int kRecords = 65536;

inline const char16_t* const kPeople[] = {
    u"Иванов И.И., гр. V",     u"Петров П.П., гр. IV",   u"Сидоров С.С., гр. IV",
    u"Кузнецов А.В., гр. III", u"Смирнов Д.А., гр. V",   u"Попов Е.Н., гр. III",
    u"Васильев О.Г., гр. IV",  u"Новиков Р.М., гр. III", u"Фёдоров К.Л., гр. II",
};
inline const char16_t* const kPlaces[] = {
    u"ПС-110/10 кВ \"Северная\", ОРУ-110 кВ, ячейка В-110 Т-1",
    u"ТП-10/0,4 кВ № 245, РУ-0,4 кВ, панель № 3",
    u"ВЛ-10 кВ Ф-12 \"Заречье\", опоры № 14-27",
    u"ПС-35/10 кВ \"Луговая\", КРУН-10 кВ, ячейка № 7",
};
inline const char16_t* const kWorks[] = {
    u"замена опорных изоляторов и ревизия разъединителя РЛНД-10",
    u"испытание кабельной линии повышенным напряжением, замер сопротивления изоляции",
    u"расчистка трассы, замена траверс и изоляторов на опорах",
    u"ремонт выключателя ВМП-10, регулировка привода",
};
inline const char16_t* const kMeasures[] = {
    u"Отключить выключатель В-110 Т-1, привод заблокировать, вывесить плакат \"Не включать! "
    u"Работают люди\"",
    u"Отключить разъединители ЛР-110 и ШР-110, проверить отсутствие напряжения",
    u"Заземлить вводы Т-1 стороны 110 кВ (ПЗ № 4)",
    u"Оградить рабочее место, вывесить плакаты \"Стой! Напряжение\"",
};
inline const char16_t* const kInstructions[] = {
    u"Работы выполнять с автогидроподъёмника АГП-22, водитель Белов В.В.",
    u"Перед началом работ провести целевой инструктаж",
    u"Работы производить в диэлектрических перчатках",
};

template <size_t N> inline QString pick(QRandomGenerator& g, const char16_t* const (&pool)[N]) {
    // N comes from the array; each call consumes one draw, so reordering calls or resizing a pool
    // changes every later record.
    return QString::fromUtf16(pool[g.bounded(quint32(N))]);
}

inline JournalRecord permit(QRandomGenerator& g, int i) {
    test::JournalRecordBuilder r;
    r.field(jf::organisation, u"АО \"Зольвеко-Энерго\"")
        .field(jf::department, QStringLiteral("Северный РЭС, участок № %1").arg(1 + i % 7))
        .number(QString::number(1 + i % 999));
    // Each role from issuer through permitter is present with probability 4/5.
    for (int k = jf::issuer; k <= jf::permitter; ++k)
        if (g.bounded(5) != 0)
            r.field(k, pick(g, kPeople));
    // Three to six members, member m filling slots brigade + m and speciality + m.
    const int brigade = 3 + int(g.bounded(4));
    for (int m = 0; m < brigade; ++m)
        r.field(jf::brigade + m, pick(g, kPeople))
            .field(jf::speciality + m, u"электромонтёр по ремонту ВЛ");
    // One day per 20 records: i = 40 starts two days after i = 0, and the end falls 0 to 2 days
    // after the start.
    const QDate start = QDate(2015, 1, 1).addDays(i / 20);
    r.place(pick(g, kPlaces))
        .what(pick(g, kWorks))
        .start(formatJournalDate(start), u"08", u"30")
        .end(formatJournalDate(start.addDays(g.bounded(3))), u"17", u"00")
        .field(jf::daily, u"0");
    const int instructions = 1 + int(g.bounded(3));
    for (int k = 0; k < instructions; ++k)
        r.field(jf::instruction + k, pick(g, kInstructions));
    // Two to five measures, each a place paired with a measure text; then zero to two more in the
    // measure3 slots.
    const int measures = 2 + int(g.bounded(4));
    for (int k = 0; k < measures; ++k)
        r.field(jf::measure1 + k, pick(g, kPlaces)).field(jf::measure2 + k, pick(g, kMeasures));
    r.field(jf::category, u"со снятием напряжения");
    const int isolated = int(g.bounded(3));
    for (int k = 0; k < isolated; ++k)
        r.field(jf::measure3 + k, pick(g, kMeasures));
    return r.id(Journal::newRecordId());
}

// Writes a journal of `count` such permits into the working folder.
inline void writeJournal(const QString& datapath, int count) {
    Journal j(datapath);
    QRandomGenerator g(42);
    j.update([&](JournalTable& t) {
        for (int i = 0; i < count; ++i)
            t.append(permit(g, i));
        return true;
    });
}

} // namespace zvq::bench

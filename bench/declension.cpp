#include "core/render/declension.h"

#include <QStringList>
#include <benchmark/benchmark.h>

// Every render declines up to four person values; each must stay far below the 0.216 s
// pause, and a value should take well under 5 µs.
static void BM_DeclineDative(benchmark::State& state) {
    const QStringList values = {
        QStringLiteral("Иванов И.И."),
        QStringLiteral("Петрова А.С."),
        QStringLiteral("Римский-Корсаков Н.А."),
        QStringLiteral("Толстой Л.Н."),
        QStringLiteral("Кравец П.П."),
        QStringLiteral("Черных В.А."),
        QStringLiteral("Берия Л.П."),
        QStringLiteral("Соловей"),
        QStringLiteral("Хайруллин Р.Р."),
        QStringLiteral("Петросян А.Г."),
        QStringLiteral("Сверчок И.И."),
        QStringLiteral("Шевченко Т.Г."),
        QStringLiteral("Жуковская Е.В."),
        QStringLiteral("Гоголь Н.В."),
        QStringLiteral("Окуджава Б.Ш."),
        QStringLiteral("оперативный персонал"),
    };
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zvq::declineDative(values[i], false));
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeclineDative);

// Whole person values: full names, positions before initials or a full name, positions
// alone; each is read word by word before the surname-first rule would apply.
static void BM_DeclineDativeWholePerson(benchmark::State& state) {
    const QStringList values = {
        QStringLiteral("Иванов Иван Иванович"),
        QStringLiteral("Петрова Анна Сергеевна гр. IV"),
        QStringLiteral("Диспетчер ОДС Куликов А.Н. гр. V"),
        QStringLiteral("Старший мастер Волков В.В."),
        QStringLiteral("мастер участка Петров П.П."),
        QStringLiteral("Электромонтер по ремонту ВЛ Смирнова А.А."),
        QStringLiteral("Заместитель начальника РЭС Римский-Корсаков Н.А."),
        QStringLiteral("Главный инженер Сидоров Илья Сергеевич"),
        QStringLiteral("ДИСПЕТЧЕР ОДС КУЛИКОВ А.Н."),
        QStringLiteral("Оперативный персонал"),
        QStringLiteral("Дежурный электромонтер ПС"),
        QStringLiteral("Бригада Иванова И.И."),
    };
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zvq::declineDative(values[i], false));
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeclineDativeWholePerson);

BENCHMARK_MAIN();

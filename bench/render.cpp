// A fully filled permit laid onto the standard blank: the whole render (values, fitting,
// substitution, drawing both pages) beside the drawing alone of the same working copy,
// and the permit window's path from a finished pause to the new preview on screen.
#include "app/mainwindow.h"
#include "permit/ui/permittab.h"
#include "blanks/blankfile.h"
#include "blanks/standardblank.h"
#include "permit/ui/permitpages.h"
#include "render/pagedraw.h"
#include "render/renderer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

zvq::Permit filledPermit() {
    zvq::Permit p;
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
    const char* members[] = {"Богданов К.Ю. гр. IV", "Воробьев А.А. гр. III", "Федоров М.Е. гр. III",
                             "Михайлов Р.Т. гр. II",  "Беляев С.С. гр. IV",    "Тарасов Л.В. гр. III",
                             "Белов Ю.К. гр. II",     "Комаров Е.Д. гр. III",  "Орлов В.В. гр. IV",
                             "Киселев Н.Н. гр. II"};
    for (int i = 0; i < 10; ++i) {
        set(QStringLiteral("cbbrig%1").arg(i + 1, 2, 10, QLatin1Char('0')), QString::fromUtf8(members[i]));
        set(QStringLiteral("cbbrigs1%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("электромонтер"));
    }
    set(QStringLiteral("cbplace"), QStringLiteral("ПС 110 кВ \"Новая\", В1Т 110"));
    set(QStringLiteral("cbwhat"), QStringLiteral("Текущий ремонт выключателя с заменой изоляции и проверкой привода"));
    set(QStringLiteral("cbdplace"), QStringLiteral("ПС 110 кВ \"Новая\", ОРУ 110 кВ"));
    set(QStringLiteral("cbcat"), QStringLiteral("со снятием напряжения"));
    set(QStringLiteral("cbh1"), QStringLiteral("08"));
    set(QStringLiteral("cbh2"), QStringLiteral("17"));
    for (int i = 1; i <= 12; ++i)
        set(QStringLiteral("cbou%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Указание номер %1 для бригады").arg(i));
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 8; ++r)
            set(QStringLiteral("cbmer0%1%2").arg(c).arg(r, 2, 10, QLatin1Char('0')),
                QStringLiteral("Отключить разъединители и установить заземление, ряд %1").arg(r));
    p.chbdaily = true;
    return p;
}

std::unique_ptr<zvq::RenderTable> standardBlank() {
    auto blank = std::make_unique<zvq::RenderTable>();
    zvq::readblank(zvq::kStandardBlankResource, *blank);
    return blank;
}

void BM_FullRender(benchmark::State& state) {
    const auto blank = standardBlank();
    const zvq::Permit permit = filledPermit();
    zvq::FillOptions options;
    options.dashEmpty = true;
    zvq::Renderer r;
    for (auto _ : state)
        r.dorender(*blank, permit, options, false);
    state.counters["elements"] = blank->count;
}
BENCHMARK(BM_FullRender)->Unit(benchmark::kMillisecond);

void BM_ValuesAndFitting(benchmark::State& state) {
    const auto blank = standardBlank();
    const zvq::Permit permit = filledPermit();
    zvq::FillOptions options;
    options.dashEmpty = true;
    zvq::Fitter fitter;
    for (auto _ : state)
        benchmark::DoNotOptimize(zvq::permitValues(*blank, permit, options, false, fitter));
}
BENCHMARK(BM_ValuesAndFitting)->Unit(benchmark::kMillisecond);

void BM_DrawOnly(benchmark::State& state) {
    const auto blank = standardBlank();
    zvq::FillOptions options;
    options.dashEmpty = true;
    zvq::Renderer r;
    r.dorender(*blank, filledPermit(), options, false);
    const std::vector<zvq::TBlankRecord> copy = r.workingCopy();
    zvq::PageDrawer drawer;
    QImage front = zvq::newpage(), back = zvq::newpage();
    for (auto _ : state)
        drawer.drawpages(copy, front, back);
}
BENCHMARK(BM_DrawOnly)->Unit(benchmark::kMillisecond);

// After the pause: render, rebuild the preview of the default mode, paint it, in the
// design-size window.
void BM_PauseToPreview(benchmark::State& state) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    zvq::MainWindow w;
    zvq::StartOptions o;
    o.programPath = home.path() + "/zolvek";
    w.start(o);
    w.resize(1320, 918);
    w.show();
    QApplication::processEvents();
    w.permitTab()->pages()->setPermit(filledPermit());
    for (auto _ : state) {
        w.permitTab()->dorender();
        w.permitTab()->buildPreview();
    }
}
BENCHMARK(BM_PauseToPreview)->Unit(benchmark::kMillisecond);

} // namespace

// A fully filled permit laid onto the standard blank: the whole render (values, fitting,
// substitution, drawing both pages) beside the drawing alone of the same working copy,
// and the permit window's path from a finished pause to the new preview on screen.
#include "app/mainwindow.h"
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
    using zvq::Field;
    zvq::Permit p;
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
    const char* members[] = {"Богданов К.Ю. гр. IV", "Воробьев А.А. гр. III", "Федоров М.Е. гр. III",
                             "Михайлов Р.Т. гр. II",  "Беляев С.С. гр. IV",    "Тарасов Л.В. гр. III",
                             "Белов Ю.К. гр. II",     "Комаров Е.Д. гр. III",  "Орлов В.В. гр. IV",
                             "Киселев Н.Н. гр. II"};
    for (int k = 1; k <= zvq::kBrigadeSize; ++k) {
        set(zvq::brigadeField(k), QString::fromUtf8(members[k - 1]));
        set(zvq::brigadeSpecialityField(k), QStringLiteral("электромонтер"));
    }
    set(Field::Place, QStringLiteral("ПС 110 кВ \"Новая\", В1Т 110"));
    set(Field::What,
        QStringLiteral("Текущий ремонт выключателя с заменой изоляции и проверкой привода"));
    set(Field::DailyPlace, QStringLiteral("ПС 110 кВ \"Новая\", ОРУ 110 кВ"));
    set(Field::Category, QStringLiteral("со снятием напряжения"));
    set(Field::StartHour, QStringLiteral("08"));
    set(Field::EndHour, QStringLiteral("17"));
    for (int k = 1; k <= zvq::kInstructionCount; ++k)
        set(zvq::instructionField(k), QStringLiteral("Указание номер %1 для бригады").arg(k));
    for (int c = 1; c <= zvq::kMeasureColumns; ++c)
        for (int r = 1; r <= 8; ++r)
            set(zvq::measureField(c, r),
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
    zvq::Tnform w;
    zvq::StartOptions o;
    o.programPath = home.path() + "/zolvek";
    w.FormCreate(o);
    w.resize(1320, 918);
    w.show();
    QApplication::processEvents();
    w.pages()->setPermit(filledPermit());
    for (auto _ : state) {
        w.dorender();
        w.buildPreview();
    }
}
BENCHMARK(BM_PauseToPreview)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

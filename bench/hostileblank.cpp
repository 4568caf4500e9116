// Blanks no editor writes, rendered as the program renders the blank in use: 513 records
// of extreme geometry and sizes, of large text covering both pages, of 513 font names, of
// lines by the hundred. A blank is a file anyone can copy into the working folder: each
// must render in well under a second (the first render of a process, with its fonts still
// to be found, is the one that counts; the first iteration is that one).
#include "core/blanks/blankfile.h"
#include "core/output/permitpdf.h"
#include "core/render/renderer.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

zvq::BlankRecord record(int left, int top, int width, int height, int size, const QString& text,
                         const QString& font = QStringLiteral("Arial"), int kind = 2) {
    zvq::BlankRecord r;
    r.inuse = 1;
    r.left = left;
    r.top = top;
    r.width = width;
    r.height = height;
    r.kind = kind;
    r.size = size;
    r.setFontName(font);
    r.setTextString(text);
    return r;
}

const QStringList kFamilies = {"01МерыЭлУст", "01МерыЧтоГде", "01МерыОгорЗ",  "01БригадаСп",
                               "02БригадаСп", "01МестСодерж", "02МестСодерж", "01ОтдУказ",
                               "02ОтдУказ",   "01ЕжМест"};

std::vector<zvq::BlankRecord> hostile(int shape) {
    std::vector<zvq::BlankRecord> out;
    const QString letters = QStringLiteral("ЖЩШЮЖЩШЮЖЩ");
    QString dense;
    for (int i = 0; i < 23; ++i)
        dense += (i ? QStringLiteral("\r\n") : QString()) + letters;
    QString wide;
    while (wide.size() < 255)
        wide += QStringLiteral("электроустановок ");
    for (int i = 0; i < zvq::kBlankSlots; ++i) {
        switch (shape) {
        case 0: // every family with numbers at the ends of int, dashes on
            out.push_back(record(i % 2 ? kMin : 25, i % 3 ? kMax : -1000, i % 2 ? kMax : kMin,
                                 i % 5 ? kMax : kMin, i % 2 ? kMin : kMax, kFamilies[i % 10]));
            break;
        case 1: // large letters covering both pages, 255 characters each
            out.push_back(record(0, i % 2 ? 0 : 1111, 777, 1095, 48, dense.left(255)));
            break;
        case 2: // a font name of its own for every element, every size
            out.push_back(record((i * 37) % 700, (i * 53) % 2205, 300, 30, 1 + i % 48,
                                 wide.left(255), QStringLiteral("Шрифт%1").arg(i), i % 3));
            break;
        default: // 128 lines of one letter, at the smallest size
            out.push_back(record((i * 7) % 700, (i * 3) % 1000, 10, 10, 1,
                                 QStringLiteral("W\r\n").repeated(85).left(255),
                                 QStringLiteral("Arial"), 0));
        }
    }
    return out;
}

zvq::Permit filledPermit() {
    zvq::Permit p(QDate(2026, 12, 14));
    for (const zvq::FieldDef& f : zvq::fieldCatalogue())
        if (zvq::isTextField(f))
            p.setText(f.id,
                QStringLiteral("Отключить выключатель и разъединители, заземлить %1").arg(f.name));
    p.chbdaily = true;
    return p;
}

void BM_RenderHostileBlank(benchmark::State& state) {
    const QByteArray file = zvq::deflateblank(hostile(int(state.range(0))));
    const zvq::Permit permit = filledPermit();
    zvq::FillOptions options;
    options.dashEmpty = true;
    const bool pdf = state.range(1) != 0;
    QTemporaryDir dir;
    for (auto _ : state) {
        auto blank = std::make_unique<zvq::RenderTable>();
        zvq::readblankstream(file, *blank);
        // A renderer of its own: one that rendered the blank before would paint nothing.
        zvq::Renderer r;
        r.renderPermit(*blank, permit, options, false);
        if (pdf)
            zvq::saveElementsPdf(dir.filePath(QStringLiteral("p.pdf")), r.workingCopy(), QString());
    }
}
BENCHMARK(BM_RenderHostileBlank)
    ->ArgNames({"shape", "pdf"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

} // namespace

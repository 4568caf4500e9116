#include "core/refbooks/bookfile.h"
#include "core/refbooks/bookstore.h"
#include "core/refbooks/completion.h"
#include "core/refbooks/keyboardlayout.h"
#include "gui/refbooks/booklist.h"
#include "gui/refbooks/picker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// A dispatcher fills almost every permit field through a picker, so a keystroke and the
// opening of the drop-down list must feel instant even for a large book: 5,000 lines,
// 100 groups of 49 persons each.
namespace {

constexpr int kGroups = 100;
constexpr int kEntries = 49;

zvq::BookTree largeBook() {
    zvq::BookTree t;
    for (int g = 0; g < kGroups; ++g) {
        t.append(QStringLiteral("Бригада участка %1").arg(g), 0);
        for (int e = 0; e < kEntries; ++e)
            t.append(QStringLiteral("Работников%1 Работник Р.Р. гр. IV").arg(g * kEntries + e), 1);
    }
    return t;
}

struct Books {
    QTemporaryDir dir;
    QString datapath = dir.path() + u'/';
    Books() {
        const zvq::BookTree t = largeBook();
        for (int n = 1; n <= 2; ++n)
            zvq::saveBook(zvq::bookPath(datapath, n), t);
    }
};

Books& books() {
    static Books b;
    return b;
}

} // namespace

// The search alone: a prefix that no line has, so every line is compared.
static void BM_CompletionSearch5000(benchmark::State& state) {
    zvq::BookStore store;
    store.setDatapath(books().datapath);
    const zvq::BookLines& lines = store.lines(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(lines.complete(zvq::latintocyr(u"hf,jnybrjd4999 hf,jnybr")));
}
BENCHMARK(BM_CompletionSearch5000)->Unit(benchmark::kMicrosecond);

// A keystroke in a picker: the search, the completion box placed and shown, the character
// inserted; then Backspace takes it out again.
static void BM_PickerKeystroke5000(benchmark::State& state) {
    zvq::BookStore store;
    store.setDatapath(books().datapath);
    QWidget window;
    auto* p = new zvq::Picker(&window);
    p->setBook(1);
    p->setStore(&store);
    p->resize(400, 24);
    window.show();
    p->setValue(QStringLiteral("Работников4800 Работник"));
    auto send = [&](int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(p->textBox(), &press);
    };
    send(Qt::Key_unknown, QStringLiteral(" ")); // the book's lines are read on first need
    send(Qt::Key_Backspace, QString());
    for (auto _ : state) {
        send(Qt::Key_unknown, QStringLiteral(" "));
        send(Qt::Key_Backspace, QString());
    }
    if (p->completion() != QStringLiteral("Работников4800 Работник Р.Р. гр. IV"))
        state.SkipWithError("no completion");
}
BENCHMARK(BM_PickerKeystroke5000)->Unit(benchmark::kMicrosecond);

// Opening the drop-down list: the book file read into the tree (each opening alternates
// between two books, so every one reads its file), placed, shown, the picker's text found.
static void BM_OpenDropDown5000(benchmark::State& state) {
    zvq::BookStore store;
    store.setDatapath(books().datapath);
    QWidget window;
    window.resize(800, 600);
    auto* list = new zvq::BookList(&store, &window);
    zvq::Picker* pickers[2];
    for (int i = 0; i < 2; ++i) {
        pickers[i] = new zvq::Picker(&window);
        pickers[i]->setBook(i + 1);
        pickers[i]->setStore(&store);
        pickers[i]->setGeometry(20, 40 + 30 * i, 300, 24);
        pickers[i]->setValue(QStringLiteral("Работников4000"));
    }
    window.show();
    int i = 0;
    for (auto _ : state) {
        list->toggleFor(pickers[i]); // shows
        state.PauseTiming();
        list->toggleFor(pickers[i]); // hides
        i ^= 1;
        state.ResumeTiming();
    }
    if (list->book().size() != kGroups * (kEntries + 1))
        state.SkipWithError("book not loaded");
}
BENCHMARK(BM_OpenDropDown5000)->Unit(benchmark::kMillisecond);

// Opening it again for another picker of the same book: no file is read.
static void BM_ReopenDropDown5000(benchmark::State& state) {
    zvq::BookStore store;
    store.setDatapath(books().datapath);
    QWidget window;
    window.resize(800, 600);
    auto* list = new zvq::BookList(&store, &window);
    auto* p = new zvq::Picker(&window);
    p->setBook(1);
    p->setStore(&store);
    p->setGeometry(20, 40, 300, 24);
    p->setValue(QStringLiteral("Работников4000"));
    window.show();
    list->toggleFor(p);
    list->toggleFor(p);
    for (auto _ : state) {
        list->toggleFor(p);
        state.PauseTiming();
        list->toggleFor(p);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReopenDropDown5000)->Unit(benchmark::kMillisecond);

#include "core/blanks/blankfile.h"
#include "common/fuzzinit.h"
#include "core/output/permitpdf.h"
#include "core/permit/catalogue.h"
#include "core/permit/permit.h"
#include "core/render/pagedraw.h"
#include "core/render/renderer.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace zvq;

// A permit rendered with any blank: the values, the fitting, the drawing of both pages
// and, when asked, the PDF. The first byte holds the options of the settings tab; the
// rest are the blank's records as a file holds them, read through the blank reader.
namespace {

enum Option : uint8_t {
    cut = 1,        // "Отчеркивать незаполненное"
    noHyphens = 2,  // "Не расставлять переносы"
    noBack = 4,     // "Не заполнять обратную сторону"
    fourDigits = 8, // "В датах год - четыре цифры"
    pristine = 16,  // a new, untouched permit
    pdf = 32,       // also the PDF of the render
    noDecline = 64, // "Не склонять фамилии"
};

// Every field filled, long enough to take several lines of every family.
Permit filledPermit() {
    Permit p(QDate(2026, 12, 12));
    p.dtp2 = QDate(2026, 12, 15);
    const QString words = QStringLiteral(
        "Отключить выключатель ВМ-110 и разъединители, проверить отсутствие напряжения, "
        "наложить заземление на вводах электроустановок подстанции \"Новая\"");
    for (const FieldDef& f : fieldCatalogue())
        if (isTextField(f))
            p.setText(f.id, f.name + u' ' + words.left(30 + f.name.size() * 7));
    p.setText(Field::Manager, QStringLiteral("Морозов Николай Петрович"));
    p.setText(Field::Admitter, QStringLiteral("Волкова Е.А."));
    p.chbdaily = true;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    std::vector<BlankRecord> records((size - 1) / sizeof(BlankRecord));
    if (!records.empty())
        std::memcpy(records.data(), data + 1, records.size() * sizeof(BlankRecord));
    static const auto blank = std::make_unique<RenderTable>();
    blank->count = 0;
    if (readblankstream(deflateblank(records), *blank).error != BlankError::none)
        __builtin_trap(); // the program's own writer gave a file its reader refused

    FillOptions fill;
    fill.dashEmpty = options & cut;
    fill.noHyphenation = options & noHyphens;
    fill.noBackSide = options & noBack;
    fill.fourDigitYear = options & fourDigits;
    fill.noDeclension = options & noDecline;
    static const Permit permit = filledPermit();
    static Renderer renderer;
    renderer.renderPermit(*blank, permit, fill, options & pristine);
    if (renderer.frontPage().size() != QSize(kPageWidth, kPageHeight) ||
        renderer.backPage().size() != QSize(kPageWidth, kPageHeight) || renderer.renderBusy())
        __builtin_trap();
    for (const BlankRecord& e : renderer.workingCopy())
        if (e.textBytes().size() > std::size_t(BlankRecord::kTextMax))
            __builtin_trap();
    if (options & pdf) {
        if (!saveElementsPdf(fuzzScratch() + QStringLiteral("/permit.pdf"), renderer.workingCopy(), QString()))
            __builtin_trap();
    }
    return 0;
}

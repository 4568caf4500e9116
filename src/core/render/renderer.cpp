#include "core/render/renderer.h"

#include <QFontMetricsF>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace zvq {
namespace {

// Clears the busy mark on every way out of a render.
struct BusyGuard {
    explicit BusyGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyGuard() { flag_ = false; }
    bool& flag_;
};

FitOptions fitOptions(const FillOptions& s, bool pristine) {
    return FitOptions{!s.noHyphenation, s.dashEmpty && !pristine};
}

// A value drawn smaller than its element's font is moved down by what its ascent lost, so
// that it stands on the line the full-size text would stand on rather than floating above
// it. The element's bottom stays, and so does its side of the sheet.
void settleOnBaseline(BlankRecord& e, bool italic, int size) {
    if (size == e.size)
        return;
    const QString family = e.fontName();
    const double full = QFontMetricsF(pagefont(family, e.size, e.isBold(), italic)).ascent();
    const double small = QFontMetricsF(pagefont(family, size, e.isBold(), italic)).ascent();
    int down = std::max(0, int(std::lround(full - small)));
    if (e.top <= kBackTop)
        down = std::min(down, kBackTop - e.top);
    e.top += down;
    e.height = std::max(0, e.height - down);
    e.size = size;
}

} // namespace

TemplateValues permitValues(const RenderTable& blank, const Permit& permit, const FillOptions& options,
                            bool pristine, Fitter& fitter) {
    PermitValues values = gatherValues(permit, options);
    fitter.setOptions(fitOptions(options, pristine));
    fitter.splitLists(values, blank.records());
    return TemplateValues(permit, options, values, pristine);
}

Renderer::Renderer() : frontPage_(newpage()), backPage_(newpage()) { copy_.reserve(kBlankSlots); }

void Renderer::renderPermit(const RenderTable& blank, const Permit& permit, const FillOptions& options,
                        bool pristine) {
    layout(blank, permit, options, pristine);
    BusyGuard busy(busy_);
    changed_ = drawer_.redrawpages(copy_, frontPage_, backPage_);
}

void Renderer::layout(const RenderTable& blank, const Permit& permit, const FillOptions& options,
                      bool pristine) {
    copy_.clear();
    overflows_.clear();
    if (blank.count == 0)
        return;
    BusyGuard busy(busy_);

    PermitValues values = gatherValues(permit, options);
    fitter_.setOptions(fitOptions(options, pristine));
    fitter_.splitLists(values, blank.records());
    const TemplateValues templates(permit, options, values, pristine);
    QSet<QString> shown; // the template names drawn with their values
    std::vector<Overflow> single;
    for (const BlankRecord& element : blank.records()) {
        BlankRecord& e = copy_.emplace_back(element);
        if (e.kind == BlankRecord::kKindText)
            continue;
        const QString name = e.textString();
        const QString* value = templates.value(name);
        if (!value)
            continue;
        e.setTextString(value->left(kPickerMaxLength));
        if (name == kTitleTemplate)
            e.kind = 3; // the title is drawn like fixed text
        if (options.noBackSide && e.top > kBackTop) {
            e.setTextString(QString());
            continue;
        }
        if (e.isBlack())
            continue;
        shown.insert(name);
        if (isFittedFamilyLine(name))
            continue;
        if (const int lost = fitValue(e, *value, options.shrinkUnfitted))
            addOverflow(single, {name, 0, lost, templateSources(name, *value, permit)});
    }
    overflows_ = familyOverflows(values, shown, permit.chbdaily);
    overflows_.insert(overflows_.end(), single.begin(), single.end());
}

int Renderer::fitValue(BlankRecord& e, const QString& value, bool shrink) {
    const bool italic = e.kind == BlankRecord::kKindTemplate;
    const QString drawn = e.textString();
    const QList<QStringView> lines = QStringView(drawn).split(u"\r\n");
    // The characters of each line that stay within the element at a size.
    auto shownAt = [&](int size) {
        QList<qsizetype> counts;
        for (const QStringView line : lines)
            counts << fitter_.shownCharacters(e, size, italic, line);
        return counts;
    };
    auto lostOf = [&](const QList<qsizetype>& counts) {
        int lost = 0;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (holdsText(lines[i].mid(counts[i])))
                lost += int(lines[i].size() - counts[i]);
        return lost;
    };
    QList<qsizetype> counts = shownAt(e.size);
    int lost = lostOf(counts);
    if (lost > 0 && shrink) {
        constexpr int kSmallest = 6;
        int size = e.size;
        while (lost > 0 && size > kSmallest) {
            counts = shownAt(--size);
            lost = lostOf(counts);
        }
        settleOnBaseline(e, italic, size);
        if (lost > 0) {
            QString cut;
            for (qsizetype i = 0; i < lines.size(); ++i)
                cut += (i ? QStringLiteral("\r\n") : QString()) + lines[i].left(counts[i]).toString();
            e.setTextString(cut);
        }
    }
    // An element holds 255 characters; the rest of a longer value is never drawn.
    const QStringView beyond = QStringView(value).mid(drawn.size());
    return lost + (holdsText(beyond) ? int(beyond.size()) : 0);
}

} // namespace zvq

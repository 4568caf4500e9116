/*
 * Fills a permit's values into a blank and draws the result onto a front and a back page image.
 * dorender whitens both pages, then layout rebuilds copy_ from the blank's records, with permit
 * values substituted into each non-text record. The drawer then paints copy_ onto both pages.
 * busy_ is set while layout runs and set again while drawing.
 */
#include "render/renderer.h"

namespace zvq {
namespace {

// Clears the busy mark on every way out of a render.
struct BusyGuard {
    explicit BusyGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyGuard() { flag_ = false; }
    bool& flag_;
};

FitOptions fitOptions(const FillOptions& s, bool pristine) {
    // Hyphenation is on unless noHyphenation is set. Empty fields are dashed only when dashEmpty
    // is set and the render is not pristine, so a pristine render never dashes.
    return FitOptions{!s.noHyphenation, s.dashEmpty && !pristine};
}

} // namespace

TemplateValues permitValues(const RenderTable& blank, const Permit& permit, const FillOptions& options,
                            bool pristine, Fitter& fitter) {
    TPermitValues values = gatherValues(permit, options);
    fitter.setOptions(fitOptions(options, pristine));
    fitter.splitLists(values, blank.records());
    return TemplateValues(permit, options, values, pristine);
}

Renderer::Renderer() : frontPage_(newpage()), backPage_(newpage()) { copy_.reserve(kBlankSlots); }

void Renderer::dorender(const RenderTable& blank, const Permit& permit, const FillOptions& options,
                        bool pristine) {
    frontPage_.fill(Qt::white);
    backPage_.fill(Qt::white);
    layout(blank, permit, options, pristine);
    // When layout produced no records, the pages stay plain white and the drawer is never called.
    if (copy_.empty())
        return;
    BusyGuard busy(busy_);
    drawer_.drawpages(copy_, frontPage_, backPage_);
}

void Renderer::layout(const RenderTable& blank, const Permit& permit, const FillOptions& options,
                      bool pristine) {
    // Cleared first, so a blank with a count of zero leaves copy_ empty instead of holding the
    // previous render's records.
    copy_.clear();
    if (blank.count == 0)
        return;
    BusyGuard busy(busy_);

    const TemplateValues values = permitValues(blank, permit, options, pristine, fitter_);
    for (const TBlankRecord& element : blank.records()) {
        TBlankRecord& e = copy_.emplace_back(element);
        if (e.kind == TBlankRecord::kKindText)
            continue;
        const QString text = e.textString();
        e.setTextString(values.substituteTemplates(text));
        if (text == kTitleTemplate)
            e.kind = 3; // the title is drawn like fixed text
        // With noBackSide, any record whose top lies past kBackTop keeps its place in copy_ but
        // has its text emptied after substitution.
        if (options.noBackSide && e.top > kBackTop)
            e.setTextString(QString());
    }
}

} // namespace zvq

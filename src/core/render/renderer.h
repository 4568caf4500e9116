#pragma once

#include "core/workspace/settings.h"
#include "core/blanks/blankrecord.h"
#include "core/permit/permit.h"
#include "core/render/fitting.h"
#include "core/render/overflow.h"
#include "core/render/pagedraw.h"
#include "core/render/values.h"

#include <QImage>

#include <memory>
#include <vector>

namespace zvq {

// Lays the permit onto the blank in use: values, line fitting, substitution, drawing of
// both page surfaces.
class Renderer {
public:
    Renderer();

    // The render of one permit. The render table is never changed; substituted texts live in
    // a working copy. `renderBusy` is set while it runs and cleared however it ends. The
    // pages come out as drawn whole, but only the rows where an element differs from the
    // last render's are painted again.
    void renderPermit(const RenderTable& blank, const Permit& permit, const FillOptions& options,
                  bool pristine);

    // The working copy alone, with no page surface drawn: for a printer or a PDF, which
    // draw the copy's sides themselves (drawprintpage). The surfaces keep what they had.
    void layout(const RenderTable& blank, const Permit& permit, const FillOptions& options,
                bool pristine);

    // The working copy of the last render: the elements as drawn.
    const std::vector<BlankRecord>& workingCopy() const { return copy_; }
    // What the last render could not show whole: families first, then one-line values.
    const std::vector<Overflow>& overflows() const { return overflows_; }

    // The rows of the pages the last renderPermit painted again.
    const PageRows& changedRows() const { return changed_; }
    // The rows each element of the working copy can paint on, as of the last renderPermit.
    const std::vector<ElementRows>& elementRows() const { return drawer_.elementRows(); }

    const QImage& frontPage() const { return frontPage_; }
    const QImage& backPage() const { return backPage_; }
    bool renderBusy() const { return busy_; }

private:
    // Holds a one-line value to its element: with `shrink`, a value too wide is drawn smaller
    // down to the smallest size and only then cut; without, it runs over the edge as it
    // always has. Returns how many characters of the value are not shown within the element.
    int fitValue(BlankRecord& element, const QString& value, bool shrink);

    PageDrawer drawer_;
    Fitter fitter_;
    QImage frontPage_;
    QImage backPage_;
    std::vector<BlankRecord> copy_;
    std::vector<Overflow> overflows_;
    PageRows changed_;
    bool busy_ = false;
};

// The values and fitted lines of one permit on a blank, as a render would use them.
TemplateValues permitValues(const RenderTable& blank, const Permit& permit, const FillOptions& options,
                            bool pristine, Fitter& fitter);

} // namespace zvq

#pragma once

#include "core/workspace/settings.h"
#include "core/permit/permit.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <utility>
#include <vector>

namespace zvq {

inline constexpr int kLineCount = 10;     // lines of the brigade, place, instruction, daily families
inline constexpr int kMeasureLines = 23;  // lines of each measures column
inline constexpr int kFirstAdmission = 11;

// The fields a family's text is made of, each with the offset in the text where its part
// ends: what did not fit is traced back to the fields it came from.
using TextSources = std::vector<std::pair<Field, qsizetype>>;

// How a family's text was cut into its lines: where each line begins in the text (-1 for a
// line that received nothing of it, dashes at most), and what the text still needed after
// the family's last line.
struct FamilyCut {
    std::array<qsizetype, kLineCount> starts;
    int linesBeyond = 0;
    qsizetype beyondFrom = -1; // where in the text the first line beyond begins

    FamilyCut() { starts.fill(-1); }
};

// The same for each column of the safety measures: the row each line was cut from (-1 for
// a line with no text), and the rows of the lines the table needed after its 23rd.
struct MeasureCut {
    std::array<std::array<int, kMeasureLines>, kMeasureColumns> rows;
    std::array<std::vector<int>, kMeasureColumns> rowsBeyond;

    MeasureCut() {
        for (auto& column : rows)
            column.fill(-1);
    }
};

// What one render derives from the permit before substituting templates. Slot and line
// arrays are 0-based: brigadeNames[0] is "01ЧленБр".
struct PermitValues {
    std::array<QString, kBrigadeSize + 1> brigadeNames; // the eleventh slot stays empty
    QString brigadeText;
    QString placeText;
    QString instructionsText;
    QString dailyPlaceText;
    std::array<std::array<QString, kMeasureRows>, kMeasureColumns> measureCells;
    TextSources brigadeSources;
    TextSources placeSources;
    TextSources instructionSources;

    // Filled by splitLists.
    std::array<QString, kLineCount> brigadeLines;
    std::array<QString, kLineCount> placeLines;
    std::array<QString, kLineCount> instructionLines;
    std::array<QString, kLineCount> dailyLines;
    std::array<std::array<QString, kMeasureLines>, kMeasureColumns> measureLines;
    FamilyCut brigadeCut;
    FamilyCut placeCut;
    FamilyCut instructionCut;
    FamilyCut dailyCut;
    MeasureCut measureCut;
};

// The separators as the values use them: "," becomes ", "; a single blank stays one blank.
QString listSeparator(const QString& typed);
QString timeSeparator(const QString& typed);

// Reads the fields once per render.
PermitValues gatherValues(const Permit& permit, const FillOptions& options);

// Every template name the substitution knows with its value for this render, in catalogue
// order (single names first, then the numbered families).
class TemplateValues {
public:
    TemplateValues(const Permit& permit, const FillOptions& options, const PermitValues& values,
                   bool pristine);

    // The value of an element's text when the whole text is a template name (cut to 255
    // characters), else the text unchanged.
    QString substituteTemplates(const QString& text) const;
    // The whole value of a template name, before the cut to 255 characters; null when the
    // text is no template name.
    const QString* value(const QString& name) const;
    bool isTemplateName(const QString& text) const { return index_.contains(text); }

    const std::vector<std::pair<QString, QString>>& all() const { return values_; }

private:
    void add(const QString& name, const QString& value);

    std::vector<std::pair<QString, QString>> values_;
    QHash<QString, int> index_;
};

// The title element is drawn like fixed text once substituted.
inline const QString kTitleTemplate = QStringLiteral("НадписьСверху");

// The help text the blank editor shows for a template name.
QString templateHelp(const QString& name);

// The blank editor's list of templates, in its order (163 names).
const QStringList& editorTemplateNames();

} // namespace zvq

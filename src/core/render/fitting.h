#pragma once

#include "core/blanks/blankrecord.h"
#include "core/render/values.h"

#include <QFontMetrics>
#include <QHash>
#include <QString>

#include <array>

#include <span>
#include <utility>

namespace zvq {

// What the fitting reads besides the values: the options and whether the permit is new.
struct FitOptions {
    bool hyphenate = true; // "Не расставлять переносы" off
    bool dashes = false;   // "Отчеркивать незаполненное" on and the permit touched

    bool operator==(const FitOptions&) const = default;
};

// Cuts long values into the numbered lines of the blank. Measures with the fonts the
// page surfaces are drawn with, so a line fits exactly where it will be drawn.
class Fitter {
public:
    explicit Fitter(FitOptions options = {}) : options_(options) {}
    // The options of the next render; the measurements made so far stay valid.
    void setOptions(FitOptions options) { options_ = options; }

    // The first line of `text` that fits the element, and the rest for the next line.
    // A line always takes at least one character, so cutting ends even in an element too
    // narrow for any.
    std::pair<QString, QString> fitLine(const BlankRecord& element, const QString& text);

    // The line completed with " - - -" up to the element's width less 16.
    QString dashFill(const BlankRecord& element, const QString& line);

    // Fills every line list of the values from the blank's numbered template elements, and
    // records where the lines were cut and what the families could not hold. A family laid
    // out from the same text, elements and options as the last time keeps that layout.
    void splitLists(PermitValues& values, std::span<const BlankRecord> blank);

    // How many leading characters of one line of text stay within the element's edges when
    // it is drawn as the pages draw it, in the element's font at `size` points.
    qsizetype shownCharacters(const BlankRecord& element, int size, bool italic, QStringView line);

private:
    // The exact metrics of a font and the advance of each character met so far, which
    // give a close estimate of a prefix's width without shaping it.
    struct Measure {
        QFontMetrics exact;
        QFontMetricsF precise;
        QHash<char16_t, qreal> advances;
        qreal advance(QChar c);
    };
    Measure& measure(const BlankRecord& element, int size, bool bold, bool italic);

    // The last layout of a family of lines, with what it was laid out from: after a
    // keystroke only the family whose text changed is laid out again.
    struct FamilyLayout {
        bool valid = false;
        FitOptions options;
        BlankRecord first;
        BlankRecord later;
        QString text;
        QString dashes;
        std::array<QString, kLineCount> lines;
        FamilyCut cut;
    };
    // The same for the three columns of the safety measures, laid out together.
    struct MeasuresLayout {
        bool valid = false;
        FitOptions options;
        std::array<BlankRecord, kMeasureColumns> elements;
        std::array<std::array<QString, kMeasureRows>, kMeasureColumns> cells;
        std::array<std::array<QString, kMeasureLines>, kMeasureColumns> lines;
        MeasureCut cut;
    };
    void layFamily(FamilyLayout& kept, std::array<QString, kLineCount>& lines, FamilyCut& cut,
                   const BlankRecord* first, const BlankRecord* later, const QString& text,
                   const QString& dashes);
    void layMeasures(PermitValues& values, const std::array<const BlankRecord*, kMeasureColumns>& elements);

    FitOptions options_;
    QHash<QString, Measure> measures_;
    std::array<FamilyLayout, 4> families_; // brigade, place, instructions, daily place
    MeasuresLayout measuresLayout_;
};

// The dash name of an empty brigade slot: 37 pairs of blank and hyphen.
QString dashName();

} // namespace zvq

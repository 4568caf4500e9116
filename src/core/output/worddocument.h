#pragma once

#include "core/blanks/blankrecord.h"
#include "core/output/exportfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <span>

namespace zvq {

// The page of the Word document, in points: about as wide as an A4 sheet, as high as one;
// margins of 5 points at the left and top, none at the right and bottom.
inline constexpr double kWordPageWidthPt = 595.35;
inline constexpr double kWordPageHeightPt = 841.9;
inline constexpr int kWordLeftMarginPt = 5;
inline constexpr int kWordRightMarginPt = 0;
inline constexpr int kWordTopMarginPt = 5;
inline constexpr int kWordBottomMarginPt = 0;

// An Office Open XML document (.docx) holding two inline pictures (PNG files), each on a
// page of its own, the front side first. Each picture takes the space of a 777 x 1095
// picture at 96 dpi (582.75 x 821.25 points), whatever its own pixels.
std::optional<QByteArray> wordDocument(const QByteArray& frontPng, const QByteArray& backPng);

// The permit as drawn by the last render (the renderer's working copy) as a Word document:
// both sides drawn for print at 300 dpi, as lossless PNG pictures.
std::optional<QByteArray> permitWordDocument(std::span<const BlankRecord> elements);

// The export of the permit tab's Word button: the document saved in `folder` (the settings
// folder) under the name of `now` (newExportPath), beside earlier exports, then handed to
// `opener`.
ExportOutcome exportPermitToWord(std::span<const BlankRecord> elements, const QString& folder,
                                 const QDateTime& now, const DocumentOpener& opener);

} // namespace zvq

#pragma once

#include "core/journal/journalview.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <array>

namespace zvq {

// The column widths of the journal grid, without the one-pixel grid line each column has
// on its right.
using JournalWidths = std::array<int, kJournalColumns>;

// The widths for a grid of the given width: proportional shares of the width less 30 px.
JournalWidths journalWidths(int gridWidth);

// The grid's font: Arial 10.
QFont journalFont();

// The height of a text word-wrapped into `width` pixels, as the grid and its header draw it.
int wrappedHeight(const QFontMetrics& fm, int width, const QString& text);

// The height of the journal's column header for the given widths: the tallest title,
// word-wrapped in bold grid font into its column less 2 px, at least 20 px, plus 6. The
// workbook's title row is as many points high.
int journalHeaderHeight(const JournalWidths& widths);

} // namespace zvq

#pragma once

#include "core/journal/journaltable.h"
#include "core/journal/journalview.h"
#include "core/output/exportfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace zvq {

// The workbook's column widths, in characters of the default font.
inline constexpr std::array<int, kJournalColumns> kWorkbookColumnWidths = {7,  40, 22, 40,
                                                                           22, 12, 12};
// Page margins in points: left, right, top, bottom.
inline constexpr std::array<int, 4> kWorkbookMarginsPt = {20, 10, 10, 10};

// The pages tall a printed workbook of `rows` view rows is fitted to: rows / 15 rounded to
// the nearest integer, so 0 (as many as needed) up to 7 rows.
int workbookPagesTall(qsizetype rows);

// The sheet's name: "Журнал нарядов (N)" for N view rows.
QString workbookSheetName(qsizetype rows);

// The rows of the view, in view order, as an Excel workbook (.xlsx) of one sheet, set up
// for print: the seven column titles in a bold grey row `headerHeight` points high (the
// journal header's height in pixels), then one row per view row holding the grid's cell
// texts as text; Arial 10, thin borders, centred vertically and wrapped; one page wide,
// workbookPagesTall pages tall, the title row repeated on every page, shown in page break
// preview. Nothing when the workbook cannot be written.
std::optional<QByteArray> journalWorkbook(const JournalTable& table, const JournalView& view,
                                          int headerHeight);

// The title row height the command-line tool uses: the journal header's height in the main
// window at its design size, where the grid is as wide as the window.
int defaultJournalHeaderHeight();

// The export of the journal tab's Excel button: nothing for an empty view; otherwise the
// workbook saved in `folder` (the settings folder) under the name of `now` (newExportPath),
// beside earlier exports, then handed to `opener`.
ExportOutcome exportJournalToExcel(const JournalTable& table, const JournalView& view,
                                   int headerHeight, const QString& folder, const QDateTime& now,
                                   const DocumentOpener& opener);

} // namespace zvq

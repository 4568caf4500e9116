#include "core/journal/journalworkbook.h"

#include "core/workspace/settings.h"
#include "core/base/savefile.h"
#include "core/base/ziparchive.h"
#include "core/journal/journalcolumns.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace zvq {
namespace {

constexpr lxw_color_t kTitleFill = 0xDDDDDD; // RGB(221,221,221)

// The sheet part as the library names it.
const QString kSheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
// A written workbook is read back whole; one of 10,000 rows is a few megabytes.
constexpr qint64 kMaxWorkbookBytes = qint64(1) << 30;
constexpr qint64 kMaxSheetBytes = qint64(1) << 30;

// Row heights as Excel's automatic fitting makes them for wrapped Arial 10: the lines of
// the cell that wraps into the most, 12.75 points each. A workbook written as a file keeps
// the heights it states, and not every office suite fits rows when it reads one, so the
// heights are worked out here: words laid greedily into the column's text width.
class RowFitter {
public:
    RowFitter() : fm_(font(), device()) {
        space_ = fm_.horizontalAdvance(u' ');
        for (int c = 0; c < kJournalColumns; ++c) {
            // A column of w characters is w * 7 + 5 pixels wide at 96 dpi (the default
            // font's digit is 7 pixels); the text keeps clear of the borders.
            widths_[size_t(c)] = kWorkbookColumnWidths[size_t(c)] * 7 + 5 - 6;
        }
    }

    double height(const std::array<QString, kJournalColumns>& cells) {
        int lines = 1;
        for (int c = 0; c < kJournalColumns; ++c)
            lines = std::max(lines, this->lines(cells[size_t(c)], widths_[size_t(c)]));
        return lines * kLinePoints;
    }

    static constexpr double kLinePoints = 12.75;

private:
    static QFont font() {
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(10);
        return f;
    }
    static const QImage* device() {
        static const QImage image = [] {
            QImage i(1, 1, QImage::Format_RGB32);
            i.setDotsPerMeterX(3780); // 96 dpi
            i.setDotsPerMeterY(3780);
            return i;
        }();
        return &image;
    }

    double advance(QStringView word) {
        auto it = words_.constFind(word.toString());
        if (it != words_.cend())
            return *it;
        return *words_.insert(word.toString(), fm_.horizontalAdvance(word.toString()));
    }

    int lines(const QString& text, double width) {
        int lines = 0;
        for (QStringView paragraph : QStringView(text).split(u'\n')) {
            ++lines;
            double x = 0;
            bool first = true;
            for (QStringView word : paragraph.split(u' ')) {
                const double w = advance(word);
                if (first || x + space_ + w <= width) {
                    x += (first ? 0 : space_) + w;
                    first = false;
                } else {
                    ++lines;
                    x = w;
                }
                // A word longer than the column breaks between its characters.
                while (x > width && !word.isEmpty()) {
                    double part = 0;
                    qsizetype n = 0;
                    while (n < word.size() && part + fm_.horizontalAdvance(word[n]) <= width)
                        part += fm_.horizontalAdvance(word[n++]);
                    if (n == 0)
                        break;
                    word = word.mid(n);
                    ++lines;
                    x = advance(word);
                }
            }
        }
        return std::max(lines, 1);
    }

    QFontMetricsF fm_;
    double space_ = 0;
    std::array<double, kJournalColumns> widths_{};
    QHash<QString, double> words_;
};

lxw_format* cellFormat(lxw_workbook* wb, bool title) {
    lxw_format* f = workbook_add_format(wb);
    format_set_font_name(f, "Arial");
    format_set_font_size(f, 10);
    format_set_border(f, LXW_BORDER_THIN);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(f);
    if (title) {
        format_set_bold(f);
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, kTitleFill);
    }
    return f;
}

// Writes the workbook into `path`; the library writes files only.
bool writeWorkbook(const QString& path, const JournalTable& table, const JournalView& view,
                   int headerHeight) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // row by row, strings inline: fast and small
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!wb)
        return false;
    const qsizetype rows = qsizetype(view.size());
    lxw_worksheet* ws = workbook_add_worksheet(wb, workbookSheetName(rows).toUtf8().constData());
    if (!ws) {
        workbook_close(wb);
        return false;
    }
    lxw_format* title = cellFormat(wb, true);
    lxw_format* body = cellFormat(wb, false);

    for (int c = 0; c < kJournalColumns; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), kWorkbookColumnWidths[size_t(c)],
                             nullptr);
    worksheet_set_margins(ws, kWorkbookMarginsPt[0] / 72.0, kWorkbookMarginsPt[1] / 72.0,
                          kWorkbookMarginsPt[2] / 72.0, kWorkbookMarginsPt[3] / 72.0);
    worksheet_fit_to_pages(ws, 1, uint16_t(workbookPagesTall(rows)));
    // A sheet without a paper size is laid out on the office suite's default, Letter in
    // some locales; the journal is printed on A4 (code 9 of the format's paper sizes).
    worksheet_set_paper(ws, 9);
    worksheet_repeat_rows(ws, 0, 0);
    // The library knows the page layout view only; that mark becomes the page break
    // preview once the workbook is written.
    worksheet_set_page_view(ws);

    bool ok = worksheet_set_row(ws, 0, headerHeight, nullptr) == LXW_NO_ERROR;
    const QStringList& titles = journalColumnTitles();
    for (int c = 0; c < kJournalColumns && ok; ++c)
        ok = worksheet_write_string(ws, 0, lxw_col_t(c), titles[c].toUtf8().constData(), title) ==
             LXW_NO_ERROR;
    RowFitter fitter;
    std::array<QString, kJournalColumns> cells;
    for (qsizetype r = 0; r < rows && ok; ++r) {
        // A row whose record is gone (a view older than the table) is empty, as in the grid.
        const qsizetype record = view[size_t(r)];
        const bool shown = record >= 0 && record < table.count();
        for (int c = 0; c < kJournalColumns; ++c)
            cells[size_t(c)] = shown ? journalCellText(table, c, record) : QString();
        const auto row = lxw_row_t(r + 1);
        ok = worksheet_set_row(ws, row, fitter.height(cells), nullptr) == LXW_NO_ERROR;
        for (int c = 0; c < kJournalColumns && ok; ++c)
            ok =
                worksheet_write_string(ws, row, lxw_col_t(c), cells[size_t(c)].toUtf8().constData(),
                                       body) == LXW_NO_ERROR;
    }
    const lxw_error closed = workbook_close(wb);
    return ok && closed == LXW_NO_ERROR;
}

// The sheet as the library wrote it, finished: the page break preview in place of the page
// layout view, and both fitting counts stated even where they have the format's default
// value 1, which the library leaves out, so that no reader has to know that default.
std::optional<QByteArray> finishSheet(const QByteArray& workbook, int pagesTall) {
    std::optional<QByteArray> sheet = zipPart(workbook, kSheetPart, kMaxSheetBytes);
    if (!sheet)
        return std::nullopt;
    const QByteArray layoutView = R"(view="pageLayout")";
    const qsizetype view = sheet->indexOf(layoutView);
    const QByteArray setupTag = "<pageSetup";
    const qsizetype setup = sheet->indexOf(setupTag);
    const qsizetype setupEnd = setup < 0 ? -1 : sheet->indexOf('>', setup);
    if (view < 0 || setupEnd < 0)
        return std::nullopt;
    const qsizetype attributes = setup + setupTag.size();
    QByteArray setupAttributes = sheet->mid(attributes, setupEnd - attributes);
    static const QRegularExpression fitting(QStringLiteral(R"( fitTo(Width|Height)="\d+")"));
    setupAttributes =
        QString::fromLatin1(setupAttributes)
            .remove(fitting)
            .toLatin1()
            .prepend(
                QStringLiteral(R"( fitToWidth="1" fitToHeight="%1")").arg(pagesTall).toLatin1());
    sheet->replace(attributes, setupEnd - attributes, setupAttributes);
    sheet->replace(view, layoutView.size(), R"(view="pageBreakPreview")"); // before the setup
    return replaceZipPart(workbook, kSheetPart, *sheet);
}

} // namespace

int workbookPagesTall(qsizetype rows) {
    return int(std::lround(double(rows) / 15.0));
}

QString workbookSheetName(qsizetype rows) {
    return QStringLiteral("Журнал нарядов (%1)").arg(rows);
}

std::optional<QByteArray> journalWorkbook(const JournalTable& table, const JournalView& view,
                                          int headerHeight) {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/zvq-XXXXXX.xlsx"));
    if (!file.open())
        return std::nullopt;
    file.close(); // the library opens the file by its name; the name stays reserved
    if (!writeWorkbook(file.fileName(), table, view, headerHeight))
        return std::nullopt;
    const FileBytes written = readFileBounded(file.fileName(), kMaxWorkbookBytes);
    if (!written.ok || written.truncated)
        return std::nullopt;
    return finishSheet(written.data, workbookPagesTall(qsizetype(view.size())));
}

int defaultJournalHeaderHeight() {
    return journalHeaderHeight(journalWidths(Settings::kDesignSize.width()));
}

ExportOutcome exportJournalToExcel(const JournalTable& table, const JournalView& view,
                                   int headerHeight, const QString& folder, const QDateTime& now,
                                   const DocumentOpener& opener) {
    if (view.empty())
        return {};
    const QString path = newExportPath(ExportKind::journalWorkbook, folder, now);
    return saveAndOpen(path, journalWorkbook(table, view, headerHeight), opener);
}

} // namespace zvq

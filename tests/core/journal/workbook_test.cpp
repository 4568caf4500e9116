/*
 * Tests the export of a journal view to an xlsx workbook: the page-count helper, the sheet's print
 * setup as raw XML, the cell texts as an office suite reads them back, the export's file naming
 * and messages, and the command-line export. record(i) builds a varied record from its index, and
 * Viewed turns those records into a table plus a view that picks some of them in an order of its
 * own. part and attribute pull a zip member and a numeric attribute out of the workbook by regular
 * expression. Recorder stands in for the document opener and keeps each path it was asked to open.
 */
#include "core/base/ziparchive.h"
#include "core/journal/journalrecord.h"
#include "core/journal/journalstore.h"
#include "core/journal/journalworkbook.h"

#include "support/cli.h"
#include "support/office.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zvq;

namespace {

// Record i of a journal whose texts a spreadsheet could take for something else: numbers,
// dates, formulas, markup, quotes; every fifth record is empty; some need several lines.
JournalRecord record(int i) {
    JournalRecord r;
    // Records 4, 9, 14… return here with no field set, so their rows are blank.
    if (i % 5 == 4)
        return r;
    // Every third index is zero-padded to four digits (3 gives "0003", 12 gives "0012"); the rest
    // are plain, like "7".
    r.setField(jf::number, i % 3 == 0 ? QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))
                                      : QString::number(i));
    // Records 1, 8, 15, 22… hold the formula-like text "=1+2"; the others a quoted place name.
    r.setField(jf::place, i % 7 == 1 ? QStringLiteral("=1+2") : QStringLiteral("ПС \"Северная\""));
    r.setField(jf::what, QStringLiteral("ремонт <шин> & ряд %1").arg(i));
    r.setField(jf::issuer, QStringLiteral("Петров"));
    r.setField(jf::manager, QStringLiteral("Сидоров"));
    // Indexes divisible by four get ten brigade members, the rest one; after the blank-record
    // rule, 0, 8, 12, 16, 20 and 28 keep ten among the first thirty.
    const int brigade = i % 4 == 0 ? 10 : 1;
    for (int m = 0; m < brigade; ++m)
        r.setField(jf::brigade + m, QStringLiteral("Иванов%1 И.И., гр. IV").arg(m));
    r.setField(jf::admitter, QStringLiteral("Сидоров"));
    r.setField(jf::performer, QStringLiteral("Козлов"));
    r.setField(jf::startDate, QStringLiteral("15.03.24"));
    r.setField(jf::startHour, QStringLiteral("08"));
    // Only even records get an end date, so odd ones leave that cell empty.
    if (i % 2 == 0)
        r.setField(jf::endDate, QStringLiteral("16.03.24"));
    r.setField(jf::id, QStringLiteral("ID%1").arg(i));
    return r;
}

// A journal of 2n + 3 records viewed through every other record from the last one back,
// so the rows are n records of the table in an order of the view's own.
struct Viewed {
    JournalTable table;
    JournalView view;
    // For n = 3 the table holds records 0 to 8 and the view is 8, 6, 4: row k shows record 2n + 2
    // − 2k, always an even index.
    explicit Viewed(int n) {
        for (int i = 0; i < 2 * n + 3; ++i)
            table.append(record(i));
        for (int k = 0; k < n; ++k)
            view.push_back(2 * n + 2 - 2 * k);
    }
};

QByteArray part(const QByteArray& zip, const char* name) {
    // An absent member gives an empty array, so the contains and count checks that follow fail
    // instead of dereferencing an empty optional.
    return zipPart(zip, QString::fromLatin1(name), 64 << 20).value_or(QByteArray());
}

// Takes capture group 1 of the first match as a number; no match gives −1, which none of the
// expected widths, heights, margins or codes equals.
double attribute(const QByteArray& xml, const QString& pattern) {
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(QString::fromUtf8(xml));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// The opener captures this, so a Recorder must outlive every call to the opener it hands out; each
// call records the path and reports success.
struct Recorder {
    QStringList opened;
    DocumentOpener opener() {
        return [this](const QString& path) {
            opened << path;
            return true;
        };
    }
};

// The row counts the sheet tests use: by workbookPagesTall, 7 rows give 0 pages tall, 20 give 1
// and 23 give 2.
const int kSizes[] = {20, 23, 7};

} // namespace

// The page count is rows divided by fifteen, rounded to nearest: 22/15 ≈ 1.47 gives 1, 23/15 ≈
// 1.53 gives 2, 7/15 ≈ 0.47 gives 0, 10000/15 ≈ 666.7 gives 667.
TEST(JournalWorkbook, PagesTallAreTheRowsByFifteenRounded) {
    const std::pair<qsizetype, int> cases[] = {{1, 0},  {7, 0},  {8, 1},  {20, 1},     {22, 1},
                                               {23, 2}, {37, 2}, {38, 3}, {10000, 667}};
    for (const auto& [rows, pages] : cases)
        EXPECT_EQ(workbookPagesTall(rows), pages) << rows;
}

// What the format requires of the sheet: its name, the one sheet, the print titles, the
// column widths, the title row, the margins in inches, fitting, the view; then the styles
// of the title row and the cells, and row heights that show every wrapped line.
TEST(JournalWorkbook, SheetIsSetUpForPrint) {
    for (const int n : kSizes) {
        SCOPED_TRACE(n);
        const Viewed v(n);
        // The third argument becomes the height of the title row, checked as ht="51" below.
        const std::optional<QByteArray> xlsx = journalWorkbook(v.table, v.view, 51);
        ASSERT_TRUE(xlsx);
        // The sheet name carries the number of rows in the view.
        const QString name = QStringLiteral("Журнал нарядов (%1)").arg(n);
        const QByteArray workbook = part(*xlsx, "xl/workbook.xml");
        EXPECT_EQ(workbook.count("<sheet "), 1);
        EXPECT_TRUE(workbook.contains(QStringLiteral(R"(<sheet name="%1" )").arg(name).toUtf8()));
        // Print titles $1:$1 make the title row repeat at the top of every printed page.
        EXPECT_TRUE(workbook.contains(
            QStringLiteral(
                R"(<definedName name="_xlnm.Print_Titles" localSheetId="0">'%1'!$1:$1</definedName>)")
                .arg(name)
                .toUtf8()));

        const QByteArray sheet = part(*xlsx, "xl/worksheets/sheet1.xml");
        EXPECT_TRUE(sheet.contains(
            R"(<sheetView tabSelected="1" view="pageBreakPreview" workbookViewId="0"/>)"));
        const int widths[] = {7, 40, 22, 40, 22, 12, 12};
        // Column c of the sheet must have width widths[c−1] plus the padding, and be marked
        // custom.
        for (int c = 1; c <= 7; ++c)
            EXPECT_EQ(
                attribute(sheet,
                          QStringLiteral(
                              R"re(<col min="%1" max="%1" width="([0-9.]+)" customWidth="1"/>)re")
                              .arg(c)),
                widths[c - 1] + 0.7109375) // Excel's padding of a width of w characters
                << c;
        EXPECT_TRUE(sheet.contains(R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)"));
        // fitToHeight must equal workbookPagesTall(n): 1 for 20 rows, 2 for 23, 0 for 7.
        EXPECT_TRUE(sheet.contains(QStringLiteral(R"(<pageSetup fitToWidth="1" fitToHeight="%1" )")
                                       .arg(n == 20   ? 1
                                            : n == 23 ? 2
                                                      : 0)
                                       .toLatin1()));
        // A4 paper (code 9), whatever the office suite's locale would choose.
        EXPECT_EQ(attribute(sheet, QStringLiteral(R"re(<pageSetup [^>]*paperSize="([0-9]+)")re")), 9);
        // Margins are written in inches: 20 pt on the left is 20/72 ≈ 0.2778, and 10 pt elsewhere
        // is 10/72.
        EXPECT_NEAR(attribute(sheet, QStringLiteral(R"re(<pageMargins left="([0-9.]+)")re")),
                    20 / 72.0, 1e-9);
        for (const char* side : {"right", "top", "bottom"})
            EXPECT_NEAR(
                attribute(sheet,
                          QStringLiteral(R"re(<pageMargins [^>]*%1="([0-9.]+)")re").arg(side)),
                10 / 72.0, 1e-9)
                << side;
        // One title row plus one row per record of the view.
        EXPECT_EQ(sheet.count("<row "), n + 1);
        EXPECT_TRUE(sheet.contains(R"(<row r="1" ht="51" customHeight="1">)"));

        // Row heights in lines of 12.75 pt: the dates take two lines in their narrow
        // columns, a brigade of ten takes five and more.
        for (int k = 0; k < n; ++k) {
            const double ht =
                attribute(sheet, QStringLiteral(R"re(<row r="%1" ht="([0-9.]+)")re").arg(k + 2));
            // Row k + 2 of the sheet shows the record at view position k.
            const qsizetype i = v.view[size_t(k)];
            // A non-blank record with ten brigade members must be at least five lines tall; every
            // other row, blank records included, exactly two.
            if (i % 5 != 4 && i % 4 == 0)
                EXPECT_GE(ht, 5 * 12.75) << "row " << k + 2;
            else
                EXPECT_EQ(ht, 2 * 12.75) << "row " << k + 2;
        }

        // Cell A1 is a title, A2 a cell of the view: their styles.
        const auto style = [&](const char* cell) {
            // The cell's s attribute is its index into cellXfs; a cell without one reads as −1.
            return int(attribute(
                sheet, QStringLiteral(R"re(<c r="%1" s="(\d+)")re").arg(QLatin1String(cell))));
        };
        const QByteArray styles = part(*xlsx, "xl/styles.xml");
        // Splitting on "<xf " leaves the text before the first xf as piece 0, so style s is piece
        // s + 1.
        const QStringList xfs = QString::fromUtf8(styles)
                                    .section(QStringLiteral("<cellXfs"), 1)
                                    .section(QStringLiteral("</cellXfs>"), 0, 0)
                                    .split(QStringLiteral("<xf "));
        // Keeps both style lookups inside the list before indexing.
        ASSERT_GT(xfs.size(), std::max(style("A1"), style("A2")) + 1);
        const QString title = xfs[style("A1") + 1], body = xfs[style("A2") + 1];
        for (const QString& xf : {title, body}) {
            EXPECT_TRUE(
                xf.contains(QStringLiteral(R"(<alignment vertical="center" wrapText="1"/>)")))
                << xf.toStdString();
            EXPECT_TRUE(xf.contains(QStringLiteral(R"(borderId="1")"))) << xf.toStdString();
        }
        // The same offset holds for fonts: fontId f is piece f + 1.
        const QStringList fonts = QString::fromUtf8(styles)
                                      .section(QStringLiteral("<fonts"), 1)
                                      .section(QStringLiteral("</fonts>"), 0, 0)
                                      .split(QStringLiteral("<font>"));
        // Reads fontId or fillId from an xf; a missing attribute gives an empty capture, which
        // converts to 0.
        const auto id = [](const QString& xf, const char* what) {
            return QRegularExpression(
                       QStringLiteral(R"re(%1Id="(\d+)")re").arg(QLatin1String(what)))
                .match(xf)
                .captured(1)
                .toInt();
        };
        EXPECT_EQ(
            fonts[id(title, "font") + 1],
            QStringLiteral(
                R"(<b/><sz val="10"/><color theme="1"/><name val="Arial"/><family val="2"/></font>)"));
        EXPECT_EQ(
            fonts[id(body, "font") + 1],
            QStringLiteral(
                R"(<sz val="10"/><color theme="1"/><name val="Arial"/><family val="2"/></font>)"));
        // The split runs over the whole styles text, so fillId f is again piece f + 1.
        const QStringList fills = QString::fromUtf8(styles).split(QStringLiteral("<fill>"));
        EXPECT_TRUE(fills[id(title, "fill") + 1].contains(
            QStringLiteral(R"(<patternFill patternType="solid"><fgColor rgb="FFDDDDDD"/>)")));
        // Body cells use fill 0, the one with no colour.
        EXPECT_EQ(id(body, "fill"), 0);
        // A thin border on all four sides must be among the borders; both styles above point at
        // border 1.
        EXPECT_TRUE(styles.contains(
            R"(<border><left style="thin"><color auto="1"/></left><right style="thin"><color auto="1"/></right><top style="thin"><color auto="1"/></top><bottom style="thin"><color auto="1"/></bottom>)"));
    }
}

// The office suite reads the workbooks: the titles, then exactly the rows of the view in
// view order, each cell the grid's text word for word (no number, date or formula made
// of it).
TEST(JournalWorkbookInOffice, CellsAreTheGridsTexts) {
    // Without the office tools the test is skipped, not failed.
    const QString missing = test::missingOfficeTools();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QTemporaryDir dir;
    QStringList files;
    for (const int n : kSizes) {
        const Viewed v(n);
        const QString path = dir.path() + QStringLiteral("/rows%1.xlsx").arg(n);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A workbook that could not be built is written as an empty file, which the conversion or
        // the row checks below then reject.
        f.write(journalWorkbook(v.table, v.view, 36).value_or(QByteArray()));
        files << path;
    }
    // One call converts every file to CSV in the same folder, so rowsN.xlsx becomes rowsN.csv.
    const QString error = test::convertWithOffice(files, test::kCsvTarget, dir.path());
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    for (const int n : kSizes) {
        SCOPED_TRACE(n);
        const Viewed v(n);
        const auto rows = test::parseCsv(
            QString::fromUtf8(test::readAll(dir.path() + QStringLiteral("/rows%1.csv").arg(n))));
        ASSERT_EQ(rows.size(), size_t(n + 1));
        EXPECT_EQ(rows[0], journalColumnTitles());
        for (int k = 0; k < n; ++k) {
            QStringList cells;
            // The expected row is journalCellText for each column of the record at that view
            // position.
            for (int c = 0; c < kJournalColumns; ++c)
                cells << journalCellText(v.table, c, v.view[size_t(k)]);
            EXPECT_EQ(rows[size_t(k) + 1], cells) << "row " << k + 2;
        }
    }
}

TEST(JournalExport, AnEmptyViewDoesNothing) {
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QString older =
        folder +
        QStringLiteral("Экспорт из Зольвеко журнала нарядов от 01.02.2023 в 10-11-12.xlsx");
    // An earlier export lying in the folder must survive an export that has nothing to write.
    QFile(older).open(QIODevice::WriteOnly);
    const Viewed v(3);
    Recorder recorder;
    // An empty view ({}) yields status nothing, opens no file, and gives a message with no text.
    const ExportOutcome outcome = exportJournalToExcel(
        v.table, {}, 36, folder, QDateTime::currentDateTime(), recorder.opener());
    EXPECT_EQ(outcome.status, ExportOutcome::Status::nothing);
    EXPECT_TRUE(recorder.opened.isEmpty());
    EXPECT_TRUE(QFile::exists(older));
    EXPECT_TRUE(exportMessage(ExportKind::journalWorkbook, outcome).text.isEmpty());
}

// The button twice: both workbooks stay, beside the Word export; the message names the file.
TEST(JournalExport, KeepsTheEarlierExportAndOpensTheNewOne) {
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QString word =
        QStringLiteral("Экспорт из Зольвеко для печати от 01.02.2023 в 10-11-12.docx");
    QFile(folder + word).open(QIODevice::WriteOnly);
    const Viewed v(20);
    Recorder recorder;
    // The export time is fixed; addSecs(k) makes the two file names differ in their seconds,
    // 14-07-09 and 14-07-10.
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9));
    for (int k = 0; k < 2; ++k) {
        const ExportOutcome outcome =
            exportJournalToExcel(v.table, v.view, 36, folder, now.addSecs(k), recorder.opener());
        EXPECT_EQ(outcome.status, ExportOutcome::Status::opened);
    }
    const QString first =
        QStringLiteral("Экспорт из Зольвеко журнала нарядов от 05.03.2024 в 14-07-09.xlsx");
    const QString name =
        QStringLiteral("Экспорт из Зольвеко журнала нарядов от 05.03.2024 в 14-07-10.xlsx");
    EXPECT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened.last(), folder + name);
    // The sorted listing proves the folder holds exactly the Word file and both workbooks, so the
    // second export replaced neither.
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files.join(u'\n').toStdString(),
              (word + u'\n' + first + u'\n' + name).toStdString());
    EXPECT_EQ(exportMessage(ExportKind::journalWorkbook, {ExportOutcome::Status::opened, folder + name})
                  .text,
              QStringLiteral("Книга сохранена: ") + folder + name);
    const QByteArray sheet = part(test::readAll(folder + name), "xl/worksheets/sheet1.xml");
    // Twenty records of the view plus the title row.
    EXPECT_EQ(sheet.count("<row "), 21);

    // notOpened puts a line about the missing program for .xlsx files before the saved line.
    const ExportMessage m = exportMessage(ExportKind::journalWorkbook,
                                          {ExportOutcome::Status::notOpened, folder + name});
    EXPECT_EQ(m.text, QStringLiteral("Не удалось открыть книгу: нет программы для файлов .xlsx.\n"
                                     "Книга сохранена: ") +
                          folder + name);
    // notSaved names the path it could not save and carries the error tone.
    const ExportMessage failed = exportMessage(ExportKind::journalWorkbook,
                                               {ExportOutcome::Status::notSaved, folder + name});
    EXPECT_EQ(failed.text, QStringLiteral("Не удалось сохранить книгу ") + folder + name);
    EXPECT_EQ(failed.tone, ExportMessage::Tone::error);
}

TEST(JournalCli, ExportsTheChosenRows) {
    test::Sandbox box;
    const QString dir = box.path() + QStringLiteral("/data/");
    QDir().mkpath(dir);
    Journal journal(dir);
    // Thirty records from record(i) are written through update, which must report Done.
    ASSERT_EQ(journal.update([](JournalTable& t) {
        for (int i = 0; i < 30; ++i)
            t.append(record(i));
        return true;
    }),
              JournalResult::Done);
    const QString out = box.path() + QStringLiteral("/out.xlsx");
    // Records with ten brigade members: 0, 8, 12, 16, 20 and 28.
    const test::CliRun found =
        test::runZvq({"journal", "export", "--dir", dir, "--find", "иванов9", out}, box.path());
    ASSERT_EQ(found.code, 0) << found.err.toStdString();
    // On success the command prints just the output path.
    EXPECT_EQ(found.lines(), QStringList{out});
    const QByteArray xlsx = test::readAll(out);
    EXPECT_TRUE(
        part(xlsx, "xl/workbook.xml").contains(QStringLiteral("Журнал нарядов (6)").toUtf8()));
    // Six matching records plus the title row.
    EXPECT_EQ(part(xlsx, "xl/worksheets/sheet1.xml").count("<row "), 7);
    // The command line uses the default title-row height, as it takes no height argument.
    EXPECT_EQ(attribute(part(xlsx, "xl/worksheets/sheet1.xml"),
                        QStringLiteral(R"re(<row r="1" ht="(\d+)")re")),
              defaultJournalHeaderHeight());

    // Without an output path each run writes into ZVQOpts under the sandbox's documents folder;
    // two runs must leave two workbooks.
    for (int k = 0; k < 2; ++k)
        ASSERT_EQ(test::runZvq({"journal", "export", "--dir", dir}, box.path()).code, 0);
    EXPECT_EQ(QDir(box.documents() + QStringLiteral("/ZVQOpts"))
                  .entryList({QStringLiteral("Экспорт из Зольвеко*.xlsx")})
                  .size(),
              2)
        << "both exports kept";

    // A query that matches nothing exits with code 1 and this message on standard error.
    const test::CliRun none =
        test::runZvq({"journal", "export", "--dir", dir, "--find", "нет такого"}, box.path());
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err.trimmed(), QStringLiteral("zvq: в выборке нет записей"));
}

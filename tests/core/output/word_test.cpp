#include "core/base/ziparchive.h"
#include "core/blanks/blankfile.h"
#include "core/blanks/standardblank.h"
#include "core/output/exportfile.h"
#include "core/output/permitpdf.h"
#include "core/output/pngencoder.h"
#include "core/output/printpicture.h"
#include "core/output/worddocument.h"
#include "core/permit/permitfile.h"
#include "core/render/renderer.h"

#include "support/cli.h"
#include "support/office.h"
#include "support/pdftools.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace zvq;

namespace {

const QString kPermit = QStringLiteral(ZVQ_FIXTURES "/filled.zvqp");

// The filled permit rendered on the standard blank with the program's default options.
struct Rendered {
    Renderer renderer;
    Rendered() {
        auto blank = std::make_unique<RenderTable>();
        readblank(kStandardBlankResource, *blank);
        renderer.renderPermit(*blank, readPermitFile(kPermit).permit, FillOptions{}, false);
    }
    std::span<const BlankRecord> elements() const { return renderer.workingCopy(); }
};

QByteArray part(const QByteArray& zip, const char* name) {
    return zipPart(zip, QString::fromLatin1(name), 64 << 20).value_or(QByteArray());
}

// Records what the export hands to the desktop instead of opening a window.
struct Recorder {
    QStringList opened;
    bool answer = true;
    DocumentOpener opener() {
        return [this](const QString& path) {
            opened << path;
            return answer;
        };
    }
};

// The files of a folder, sorted, one a line.
std::string filesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names.join(u'\n').toStdString();
}

std::string sorted(QStringList names) {
    names.sort();
    return names.join(u'\n').toStdString();
}

// Darkness of a picture in blocks of `block` pixels, from (x0, y0), `cols` x `rows` blocks.
std::vector<double> inkGrid(const QImage& img, int x0, int y0, int block, int cols, int rows) {
    std::vector<double> grid;
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < cols; ++bx) {
            double sum = 0;
            for (int y = by * block; y < (by + 1) * block; ++y)
                for (int x = bx * block; x < (bx + 1) * block; ++x)
                    sum += 255 - qGray(img.pixel(std::min(x0 + x, img.width() - 1),
                                                 std::min(y0 + y, img.height() - 1)));
            grid.push_back(sum);
        }
    return grid;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(a.size());
    mb /= double(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// The pixels dark enough to be the body of a stroke rather than the fringe of its smoothing.
std::vector<char> inkOf(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<char> ink(std::size_t(grey.width()) * std::size_t(grey.height()));
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ink[std::size_t(y) * std::size_t(grey.width()) + std::size_t(x)] = row[x] < 128;
    }
    return ink;
}

// The share of a's ink that lies more than `reach` pixels from every ink pixel of b, two
// pictures of one size.
double strayInk(const QImage& a, const QImage& b, int reach) {
    const int w = b.width(), h = b.height();
    const std::vector<char> inkB = inkOf(b);
    std::vector<char> near(inkB.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!inkB[std::size_t(y) * std::size_t(w) + std::size_t(x)])
                continue;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                    if (dx * dx + dy * dy <= reach * reach && x + dx >= 0 && x + dx < w &&
                        y + dy >= 0 && y + dy < h)
                        near[std::size_t(y + dy) * std::size_t(w) + std::size_t(x + dx)] = 1;
        }
    const std::vector<char> inkA = inkOf(a);
    qint64 ink = 0, stray = 0;
    for (std::size_t i = 0; i < inkA.size(); ++i)
        if (inkA[i]) {
            ++ink;
            stray += !near[i];
        }
    return ink ? double(stray) / double(ink) : 0;
}

// The bounds of the ink of a picture; null when it has none.
QRect inkBounds(const QImage& picture) {
    const std::vector<char> ink = inkOf(picture);
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (ink[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)])
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

// The encoder is lossless for any picture: odd widths, noise, every filter case.
TEST(PngEncoder, DecodesToThePictureItWasGiven) {
    QRandomGenerator g(7);
    for (const QSize size : {QSize(1, 1), QSize(3, 5), QSize(77, 2), QSize(256, 300)}) {
        QImage picture(size, QImage::Format_RGB888);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y,
                                 y % 3 == 0 ? qRgb(255, 255, 255) : g.generate() | 0xff000000);
        picture.setDotsPerMeterX(11811);
        picture.setDotsPerMeterY(11811);
        const QImage back = QImage::fromData(encodePng(picture), "PNG");
        ASSERT_FALSE(back.isNull()) << size.width() << "x" << size.height();
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB888), picture);
        EXPECT_EQ(back.dotsPerMeterX(), 11811);
    }
    EXPECT_TRUE(encodePng(QImage()).isEmpty());
}

// The sides are drawn as a printer page is drawn: the whole page at 300 dpi, text at its
// point size on the picture's own dots.
TEST(PrintPicture, CoversThePageAt300Dpi) {
    const Rendered r;
    const QImage front = printpicture(r.elements(), 1);
    EXPECT_EQ(front.size(), QSize(2428, 3422));
    EXPECT_EQ(front.dotsPerMeterX(), 11811);
    // The page drawing's black ruling lands on the same places, scaled by 300 / 96.
    const QImage& page = r.renderer.frontPage();
    int agree = 0, black = 0;
    for (int y = 0; y < page.height(); y += 7)
        for (int x = 0; x < page.width(); x += 7)
            if (page.pixel(x, y) == qRgb(0, 0, 0)) {
                ++black;
                const int px = int((x + 0.5) * 2428 / 777), py = int((y + 0.5) * 3422 / 1095);
                agree += qGray(front.pixel(px, py)) < 128;
            }
    ASSERT_GT(black, 100);
    EXPECT_GT(agree, black * 9 / 10);
}

// The pictures, the PDF and the page surfaces draw one layout: the PDF, rasterised at the
// picture's size, puts its ink where the picture does, labels and values alike.
TEST(PrintPicture, LiesInkOnInkWithThePdf) {
    const Rendered r;
    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/permit.pdf");
    ASSERT_TRUE(saveElementsPdf(pdf, r.elements(), QStringLiteral("наряд")));
    for (int side = 1; side <= 2; ++side) {
        const QImage picture = printpicture(r.elements(), side);
        const QImage page = test::pdfPage(pdf, side, picture.size());
        ASSERT_EQ(page.size(), picture.size()) << "side " << side;
        EXPECT_LT(strayInk(picture, page, 2), 0.03) << "side " << side;
        EXPECT_LT(strayInk(page, picture, 2), 0.03) << "side " << side;
    }
}

// Every fixed label of the standard blank ends within its element, and no later element
// covers any of its ink, at the screen's resolution and at every resolution of paper.
TEST(PrintPicture, EveryLabelOfTheStandardBlankStaysWhole) {
    auto blank = std::make_unique<RenderTable>();
    ASSERT_EQ(readblank(kStandardBlankResource, *blank).error, BlankError::none);
    const std::span<const BlankRecord> elements = blank->records();
    constexpr int kMargin = 40; // blank units around an element, for ink that runs over
    int labels = 0;
    for (const int dpi : {96, 150, 300, 600}) {
        const PrintScale scale = pictureScale(dpi);
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const BlankRecord& label = elements[i];
            if (label.kind != BlankRecord::kKindText || label.isBlack() ||
                label.textString().trimmed().isEmpty())
                continue;
            ++labels;
            const int side = label.top > kBackTop ? 2 : 1;
            const int top = side == 2 ? label.top - kBackTop : label.top;
            // The label alone, in a window around it: the element's box at the margin.
            PrintScale window = scale;
            window.ox = label.left - kMargin;
            window.oy = top - kMargin;
            QImage alone(int(scale.sx * (label.width + 2 * kMargin)),
                         int(scale.sy * (label.height + 4 * kMargin)), QImage::Format_RGB32);
            alone.fill(Qt::white);
            {
                QPainter painter(&alone);
                drawprintpage(painter, std::span(&label, 1), window, side);
            }
            // Boxes land where a printer page puts them: edges rounded to the device's pixels.
            auto boxOf = [&](const BlankRecord& e) {
                const int t = (e.top > kBackTop ? e.top - kBackTop : e.top) - window.oy;
                const int l = e.left - window.ox;
                const QPoint topLeft(int(std::nearbyint(scale.sx * l)),
                                     int(std::nearbyint(scale.sy * t)));
                const QPoint end(int(std::nearbyint(scale.sx * (l + e.width))),
                                 int(std::nearbyint(scale.sy * (t + e.height))));
                return QRect(topLeft, end - QPoint(1, 1));
            };
            const QString where = label.textString() + QStringLiteral(" at %1 dpi").arg(dpi);
            const QRect ink = inkBounds(alone);
            ASSERT_FALSE(ink.isNull()) << where.toStdString();
            // Box edges and the text's origin are rounded to whole device pixels, so on paper
            // ink may meet an edge a device pixel off; on the screen a pixel is a whole unit,
            // and nothing may pass.
            const int slack = dpi > kPageDpi ? 1 : 0;
            const QRect body = ink.adjusted(slack, slack, -slack, -slack);
            const QRect box = boxOf(label);
            EXPECT_GE(body.left(), box.left()) << where.toStdString();
            EXPECT_LE(body.right(), box.right()) << where.toStdString();
            for (std::size_t j = i + 1; j < elements.size(); ++j) {
                if ((elements[j].top > kBackTop) == (side == 2)) {
                    EXPECT_FALSE(boxOf(elements[j]).intersects(body))
                        << where.toStdString() << " is covered by element " << j;
                }
            }
        }
    }
    EXPECT_GT(labels, 0);
}

// What the format requires: content types, the package's and the document's
// relationships, the section with the page and its margins, two inline pictures in order,
// each the size of a 777 x 1095 picture at 96 dpi, stored as lossless 300-dpi PNG.
TEST(WordDocument, HoldsBothSidesAsPicturesOnTheirPage) {
    const Rendered r;
    const std::optional<QByteArray> docx = permitWordDocument(r.elements());
    ASSERT_TRUE(docx);
    EXPECT_EQ(zipPartNames(*docx).value_or(QStringList()),
              (QStringList{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                           "word/_rels/document.xml.rels", "word/media/image1.png",
                           "word/media/image2.png"}));

    const QByteArray types = part(*docx, "[Content_Types].xml");
    EXPECT_TRUE(types.contains(R"(<Default Extension="png" ContentType="image/png"/>)"));
    EXPECT_TRUE(types.contains(
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"));
    EXPECT_TRUE(types.contains(
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"));
    EXPECT_TRUE(part(*docx, "_rels/.rels")
                    .contains(R"(relationships/officeDocument" Target="word/document.xml")"));
    const QByteArray rels = part(*docx, "word/_rels/document.xml.rels");
    EXPECT_TRUE(rels.contains(
        R"(Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image1.png")"));
    EXPECT_TRUE(rels.contains(
        R"(Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image2.png")"));

    const QByteArray doc = part(*docx, "word/document.xml");
    // 595.35 pt wide; margins left 5, right 0, top 5, bottom 0 pt (in twentieths of a point).
    EXPECT_TRUE(doc.contains(R"(<w:pgSz w:w="11907" w:h="16838"/>)"));
    EXPECT_TRUE(doc.contains(
        R"(<w:pgMar w:top="100" w:right="0" w:bottom="0" w:left="100" w:header="0" w:footer="0" w:gutter="0"/>)"));
    EXPECT_EQ(doc.count("<wp:inline "), 2);
    EXPECT_EQ(doc.count(R"(<wp:extent cx="7400925" cy="10429875"/>)"), 2);
    const qsizetype first = doc.indexOf(R"(r:embed="rId1")"),
                    second = doc.indexOf(R"(r:embed="rId2")");
    ASSERT_GE(first, 0);
    EXPECT_GT(second, first) << "the front side's picture comes first";

    const QImage front = QImage::fromData(part(*docx, "word/media/image1.png"), "PNG");
    const QImage back = QImage::fromData(part(*docx, "word/media/image2.png"), "PNG");
    EXPECT_EQ(front.convertToFormat(QImage::Format_RGB888), printpicture(r.elements(), 1));
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB888), printpicture(r.elements(), 2));
    EXPECT_NE(front, back);
}

// The button's export: earlier exports and other files kept, the new document under the
// name of the moment (a second one within the same second under a name of its own), no
// picture file left, the file handed to the opener and named in the message.
TEST(WordExport, KeepsEarlierExportsAndOpensTheNewOne) {
    const Rendered r;
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QString older =
        QStringLiteral("Экспорт из Зольвеко для печати от 01.02.2023 в 10-11-12.docx");
    const QString journal =
        QStringLiteral("Экспорт из Зольвеко журнала нарядов от 01.02.2023 в 10-11-12.xlsx");
    for (const QString& name : {older, journal, QStringLiteral("Отчёт.docx")}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    Recorder recorder;
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9));
    const ExportOutcome outcome = exportPermitToWord(r.elements(), folder, now, recorder.opener());
    const QString name =
        QStringLiteral("Экспорт из Зольвеко для печати от 05.03.2024 в 14-07-09.docx");
    EXPECT_EQ(outcome.status, ExportOutcome::Status::opened);
    EXPECT_EQ(outcome.path, folder + name);
    EXPECT_EQ(recorder.opened, QStringList{folder + name});
    EXPECT_EQ(filesIn(folder), sorted({older, journal, name, QStringLiteral("Отчёт.docx")}));
    const ExportMessage said = exportMessage(ExportKind::wordDocument, outcome);
    EXPECT_EQ(said.text, QStringLiteral("Документ сохранён: ") + folder + name);
    EXPECT_EQ(said.tone, ExportMessage::Tone::information);

    // Again within the same second, and this time no application takes .docx.
    recorder.answer = false;
    const ExportOutcome again = exportPermitToWord(r.elements(), folder, now, recorder.opener());
    const QString name2 =
        QStringLiteral("Экспорт из Зольвеко для печати от 05.03.2024 в 14-07-09 (2).docx");
    EXPECT_EQ(again.status, ExportOutcome::Status::notOpened);
    EXPECT_EQ(again.path, folder + name2);
    EXPECT_EQ(filesIn(folder), sorted({older, journal, name, name2, QStringLiteral("Отчёт.docx")}));
    const ExportMessage m = exportMessage(ExportKind::wordDocument, again);
    EXPECT_EQ(m.text,
              QStringLiteral("Не удалось открыть документ: нет программы для файлов .docx.\n"
                             "Документ сохранён: ") +
                  folder + name2);
    EXPECT_EQ(m.caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(m.tone, ExportMessage::Tone::warning);
}

TEST(WordExport, AFolderThatCannotBeWrittenIsReported) {
    const Rendered r;
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/missing/");
    Recorder recorder;
    const ExportOutcome outcome = exportPermitToWord(
        r.elements(), folder, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), recorder.opener());
    EXPECT_EQ(outcome.status, ExportOutcome::Status::notSaved);
    EXPECT_TRUE(recorder.opened.isEmpty());
    const ExportMessage m = exportMessage(ExportKind::wordDocument, outcome);
    EXPECT_EQ(m.text, QStringLiteral("Не удалось сохранить документ ") + outcome.path);
    EXPECT_EQ(m.caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(m.tone, ExportMessage::Tone::error);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(WordCommand, WritesTheDocumentWhereAsked) {
    test::Sandbox box;
    const QString out = box.path() + QStringLiteral("/out.docx");
    const test::CliRun given = test::runZvq({"export", "word", kPermit, out}, box.path());
    ASSERT_EQ(given.code, 0) << given.err.toStdString();
    EXPECT_EQ(given.lines(), QStringList{out});
    EXPECT_EQ(zipPartNames(test::readAll(out)).value_or(QStringList()).size(), 6);

    // Without a file name: into the settings folder, as the button does, each export kept.
    for (int i = 0; i < 2; ++i) {
        const test::CliRun dated = test::runZvq({"export", "word", kPermit}, box.path());
        ASSERT_EQ(dated.code, 0) << dated.err.toStdString();
    }
    const QStringList exports = QDir(box.documents() + QStringLiteral("/ZVQOpts"))
                                    .entryList({QStringLiteral("Экспорт из Зольвеко*.docx")});
    EXPECT_EQ(exports.size(), 2);

    EXPECT_EQ(test::runZvq({"export", "word"}, box.path()).code, 1);
    EXPECT_EQ(test::runZvq({"export", "word", kPermit, out, "extra"}, box.path()).code, 1);
    EXPECT_EQ(test::runZvq({"export", "pdf", kPermit}, box.path()).code, 1);
}

// The office suite reads the document: two pages, the front side on the first, whole.
TEST(WordInOffice, ShowsTheFrontThenTheBackUncropped) {
    const QString missing = test::missingOfficeTools();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    test::Sandbox box;
    const QString docx = box.path() + QStringLiteral("/permit.docx");
    const test::CliRun made = test::runZvq({"export", "word", kPermit, docx}, box.path());
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    const QString error = test::convertWithOffice({docx}, QStringLiteral("pdf"), box.path());
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QString pdf = box.path() + QStringLiteral("/permit.pdf");
    ASSERT_EQ(test::pdfInfo(pdf).pages, 2);

    // At 96 dpi each picture is as large as the page drawing, 5 pt (6.67 px) from the
    // page's left and top edges.
    const Rendered r;
    const int block = 21, cols = 777 / block, rows = 1095 / block;
    const auto front = inkGrid(r.renderer.frontPage(), 0, 0, block, cols, rows);
    const auto back = inkGrid(r.renderer.backPage(), 0, 0, block, cols, rows);
    for (int page = 1; page <= 2; ++page) {
        const QImage shown = test::pdfPage(pdf, page, 96);
        ASSERT_FALSE(shown.isNull());
        EXPECT_NEAR(shown.width(), 794, 2);
        const auto grid = inkGrid(shown, 7, 7, block, cols, rows);
        const double own = correlation(grid, page == 1 ? front : back);
        const double other = correlation(grid, page == 1 ? back : front);
        EXPECT_GT(own, 0.9) << "page " << page;
        EXPECT_LT(other, own - 0.3) << "page " << page;
        // Nothing cropped: the drawing's last ruling rows are on the page.
        const auto bottom = inkGrid(shown, 7, 7 + 1040, block, cols, 2);
        const auto drawnBottom = inkGrid(page == 1 ? r.renderer.frontPage() : r.renderer.backPage(),
                                         0, 1040, block, cols, 2);
        EXPECT_GT(correlation(bottom, drawnBottom), 0.8) << "page " << page;
    }
}

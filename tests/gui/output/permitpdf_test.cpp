#include "print/paperpdf.h"
#include "gui/output/pdfcommand.h"
#include "core/render/renderer.h"

#include "support/printfixture.h"
#include "support/pdftools.h"
#include "support/sandbox.h"

#include "gui/kit/dialogs.h"
#include "gui/kit/msgbox.h"

#include <QFile>

#include <algorithm>
#include <gtest/gtest.h>

using namespace zvq;

namespace {

// Which 16 x 16 blocks of a page hold ink, for comparing pages drawn by different means: the
// page is brought to the surfaces' size, and a thin line smoothed into grey still counts.
std::vector<bool> inkBlocks(const QImage& page, QSize size) {
    const QImage img = page.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_Grayscale8);
    std::vector<bool> blocks;
    for (int by = 0; by + 16 <= size.height(); by += 16)
        for (int bx = 0; bx + 16 <= size.width(); bx += 16) {
            bool ink = false;
            for (int y = by; y < by + 16 && !ink; ++y)
                for (int x = bx; x < bx + 16 && !ink; ++x)
                    ink = qGray(img.pixel(x, y)) < 200;
            blocks.push_back(ink);
        }
    return blocks;
}

double agreement(const std::vector<bool>& a, const std::vector<bool>& b) {
    std::size_t same = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        same += a[i] == b[i];
    return double(same) / double(std::max(a.size(), b.size()));
}

} // namespace

TEST(PermitPdf, TwoA4PagesWithEmbeddedFontsTheValuesAndTheTitle) {
    test::Sandbox box;
    test::PrintFixture f;
    Renderer renderer;
    const QString path = box.path() + QStringLiteral("/наряд.pdf");
    ASSERT_TRUE(savePaperPdf(path, f.source, renderer));

    const test::PdfInfo info = test::pdfInfo(path);
    EXPECT_EQ(info.pages, 2);
    EXPECT_NEAR(info.pageSize.width(), 595.3, 0.5);
    EXPECT_NEAR(info.pageSize.height(), 841.9, 0.5);
    EXPECT_EQ(info.title, QStringLiteral("Наряд 274"));

    const std::vector<test::PdfFont> fonts = test::pdfFonts(path);
    ASSERT_FALSE(fonts.empty());
    for (const test::PdfFont& font : fonts)
        EXPECT_TRUE(font.embedded) << font.name.toStdString();

    const QStringList pages = test::pdfText(path).split(u'\f');
    ASSERT_GE(pages.size(), 2);
    for (const QString& text : test::kFrontTexts)
        EXPECT_TRUE(pages[0].contains(text)) << text.toStdString();
    for (const QString& text : test::kBackTexts) {
        EXPECT_TRUE(pages[1].contains(text)) << text.toStdString();
        EXPECT_FALSE(pages[0].contains(text)) << text.toStdString();
    }
}

// The PDF's pages are the preview's pages: drawn at the page surfaces' own size, their
// ruling and text lie in the same places.
TEST(PermitPdf, PagesMatchThePageSurfaces) {
    test::Sandbox box;
    test::PrintFixture f;
    Renderer renderer;
    const QString path = box.path() + QStringLiteral("/p.pdf");
    ASSERT_TRUE(savePaperPdf(path, f.source, renderer));
    Renderer screen;
    screen.renderPermit(*f.source.blank, f.source.permit, f.source.fill, f.source.pristine);
    // A4 is 8.27 inches wide: at 94 dpi a page is about as large as the surfaces.
    const QSize size(kPageWidth, kPageHeight);
    const QImage pdfFront = test::pdfPage(path, 1, 94);
    const QImage pdfBack = test::pdfPage(path, 2, 94);
    ASSERT_FALSE(pdfFront.isNull());
    ASSERT_FALSE(pdfBack.isNull());
    const std::vector<bool> front = inkBlocks(pdfFront, size), back = inkBlocks(pdfBack, size);
    // Text set in points on the device runs a little shorter than on the 96-dpi surfaces,
    // so a few blocks at the ends of long lines differ.
    EXPECT_GT(agreement(front, inkBlocks(screen.frontPage(), size)), 0.93);
    EXPECT_GT(agreement(back, inkBlocks(screen.backPage(), size)), 0.93);
    // Pages that differ agree far less: the measure tells the front from the back.
    EXPECT_LT(agreement(front, inkBlocks(screen.backPage(), size)), 0.8);
}

// The PDF is the paper document: the values come out in the near-black ink of paper, not
// the screen's blue; nothing on either page is coloured.
TEST(PermitPdf, ValuesInTheInkOfPaper) {
    test::Sandbox box;
    test::PrintFixture f;
    Renderer renderer;
    const QString path = box.path() + QStringLiteral("/p.pdf");
    ASSERT_TRUE(savePaperPdf(path, f.source, renderer));
    for (const int page : {1, 2}) {
        const QImage img = test::pdfPage(path, page, 100).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(img.isNull());
        int coloured = 0, dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                coloured += std::max({qRed(p), qGreen(p), qBlue(p)}) -
                                std::min({qRed(p), qGreen(p), qBlue(p)}) > 24;
                dark += qGray(p) < 64;
            }
        EXPECT_EQ(coloured, 0) << page;
        EXPECT_GT(dark, 1000) << page;
    }
    // Where the screen draws a value in blue, the PDF has dark ink: in each 16 x 16 block
    // that holds a value on screen, the darkest point of the PDF (drawn twice as fine and
    // sampled, so thin strokes keep their ink).
    Renderer screen;
    screen.renderPermit(*f.source.blank, f.source.permit, f.source.fill, f.source.pristine);
    const QImage pdfFront = test::pdfPage(path, 1, 188)
                                .scaled(kPageWidth, kPageHeight, Qt::IgnoreAspectRatio,
                                        Qt::FastTransformation)
                                .convertToFormat(QImage::Format_Grayscale8);
    const QImage& screenFront = screen.frontPage();
    std::vector<int> darkest;
    for (int by = 0; by + 16 <= kPageHeight; by += 16)
        for (int bx = 0; bx + 16 <= kPageWidth; bx += 16) {
            int blue = 0, dark = 255;
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x) {
                    const QRgb p = screenFront.pixel(x, y);
                    blue += qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
                    dark = std::min(dark, qGray(pdfFront.pixel(x, y)));
                }
            if (blue >= 10)
                darkest.push_back(dark);
        }
    ASSERT_GT(darkest.size(), 20u);
    std::sort(darkest.begin(), darkest.end());
    EXPECT_LT(darkest[darkest.size() / 2], 64) << "the values' ink is near black";
}

TEST(PermitPdf, AFailedWriteIsReportedAndLeavesNoFile) {
    test::Sandbox box;
    test::PrintFixture f;
    // A folder in the way of the file, and a folder that is a file.
    const QString folder = box.path() + QStringLiteral("/taken.pdf");
    QDir().mkpath(folder);
    const QString underFile = box.write(QStringLiteral("file"), "x") + QStringLiteral("/p.pdf");
    for (const QString& path : {folder, underFile}) {
        Renderer renderer;
        EXPECT_FALSE(savePaperPdf(path, f.source, renderer)) << path.toStdString();
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(test::readAll(box.path() + QStringLiteral("/file")), "x");
}

TEST(PermitPdfCommand, OffersTheDocumentNameAndReportsAFailure) {
    test::Sandbox box;
    test::PrintFixture f;
    QWidget owner;
    {
        DialogScript dialogs;
        const QString path = box.path() + QStringLiteral("/saved.pdf");
        dialogs.answer(path);
        EXPECT_EQ(savePermitPdfAs(&owner, f.source, box.path(), QStringLiteral("Наряд 274")), path);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].name, QStringLiteral("Наряд 274.pdf"));
        EXPECT_EQ(dialogs.shown()[0].start, box.path());
        EXPECT_EQ(test::pdfInfo(path).pages, 2);
    }
    {
        DialogScript dialogs; // cancelled: nothing written, nothing said
        MsgboxScript messages;
        EXPECT_TRUE(savePermitPdfAs(&owner, f.source, box.path(), QStringLiteral("Наряд 274")).isEmpty());
        EXPECT_TRUE(messages.shown().empty());
    }
    {
        DialogScript dialogs;
        MsgboxScript messages;
        const QString path = box.write(QStringLiteral("file"), "x") + QStringLiteral("/p.pdf");
        dialogs.answer(path);
        EXPECT_TRUE(savePermitPdfAs(&owner, f.source, box.path(), QStringLiteral("Наряд 274")).isEmpty());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].caption, QStringLiteral(" Ошибка"));
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
        EXPECT_EQ(messages.shown()[0].text,
                  QStringLiteral("Не удалось сохранить PDF:\r\nПапка недоступна: ") + box.path() + QStringLiteral("/file/"));
    }
}

/*
 * Builds a .docx package in memory: fixed content-type and relationship parts, a document.xml with
 * one page-broken paragraph per picture, and the two PNG media parts, zipped together.
 * permitWordDocument draws and encodes both sides, the back on a worker thread. exportPermitToWord
 * saves the result under a new export path and hands it to the opener.
 */
#include "core/output/worddocument.h"

#include "core/base/ziparchive.h"
#include "core/output/pngencoder.h"
#include "core/output/printpicture.h"
#include "core/render/pagedraw.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace zvq {
namespace {

// Page measures in twentieths of a point, as WordprocessingML stores them.
int twips(double points) {
    // For example, the 595.35-point page width becomes 11907 twips, and 841.9 points become 16838.
    return int(std::lround(points * 20));
}

// A picture's extent in EMU: 9525 to a pixel at 96 dpi.
constexpr qint64 kEmuPerPixel = 9525;

// Declares PNG as a default type so both media parts need no override; only the main document gets
// one.
const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Default Extension="png" ContentType="image/png"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(</Types>)";

// The package's single relationship points to word/document.xml as the main document.
const char kPackageRelationships[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

// rId1 and rId2 are the ids pictureParagraph embeds for n = 1 and 2, so the picture numbers must
// stay 1 and 2 to match these targets.
const char kDocumentRelationships[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image1.png"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image2.png"/>)"
    R"(</Relationships>)";

// One paragraph holding one inline picture; the second starts a new page, so each side
// has a page of its own whatever the page height.
QString pictureParagraph(int n, bool newPage) {
    // A 777-unit width gives 777 × 9525 = 7400925 EMU; the same extent is written for the inline
    // frame and for the picture's transform.
    const qint64 cx = kPageWidth * kEmuPerPixel;
    const qint64 cy = kPageHeight * kEmuPerPixel;
    const QString extent = QStringLiteral(R"(cx="%1" cy="%2")").arg(cx).arg(cy);
    // n serves as the drawing's id, its image name and its relationship id, so each paragraph
    // needs a distinct n.
    return QStringLiteral(
               R"(<w:p><w:pPr>%1<w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="auto"/></w:pPr>)"
               R"(<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">)"
               R"(<wp:extent %2/><wp:effectExtent l="0" t="0" r="0" b="0"/>)"
               R"(<wp:docPr id="%3" name="%4"/>)"
               R"(<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect="1"/></wp:cNvGraphicFramePr>)"
               R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
               R"(<pic:pic><pic:nvPicPr><pic:cNvPr id="%3" name="image%3.png"/><pic:cNvPicPr/></pic:nvPicPr>)"
               R"(<pic:blipFill><a:blip r:embed="rId%3"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
               R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext %2/></a:xfrm>)"
               R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>)"
               R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)")
        .arg(newPage ? QStringLiteral("<w:pageBreakBefore/>") : QString(), extent)
        .arg(n)
        .arg(n == 1 ? QStringLiteral("Лицевая сторона") : QStringLiteral("Обратная сторона"));
}

// The body holds the front paragraph, then the back paragraph with its page break, then a single
// section with the page size and margins in twips; header and footer distances are zero.
QByteArray documentXml() {
    const QString xml =
        QStringLiteral(
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            "\n"
            R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
            R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
            R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
            R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
            R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
            R"(<w:body>%1%2<w:sectPr><w:pgSz w:w="%3" w:h="%4"/>)"
            R"(<w:pgMar w:top="%5" w:right="%6" w:bottom="%7" w:left="%8" w:header="0" w:footer="0" w:gutter="0"/>)"
            R"(</w:sectPr></w:body></w:document>)")
            .arg(pictureParagraph(1, false), pictureParagraph(2, true))
            .arg(twips(kWordPageWidthPt))
            .arg(twips(kWordPageHeightPt))
            .arg(twips(kWordTopMarginPt))
            .arg(twips(kWordRightMarginPt))
            .arg(twips(kWordBottomMarginPt))
            .arg(twips(kWordLeftMarginPt));
    return xml.toUtf8();
}

} // namespace

std::optional<QByteArray> wordDocument(const QByteArray& frontPng, const QByteArray& backPng) {
    // An empty PNG, such as encodePng returns for a null picture or a failed encoding, yields no
    // document.
    if (frontPng.isEmpty() || backPng.isEmpty())
        return std::nullopt;
    return zipArchive({
        {QStringLiteral("[Content_Types].xml"), QByteArray(kContentTypes)},
        {QStringLiteral("_rels/.rels"), QByteArray(kPackageRelationships)},
        {QStringLiteral("word/document.xml"), documentXml()},
        {QStringLiteral("word/_rels/document.xml.rels"), QByteArray(kDocumentRelationships)},
        {QStringLiteral("word/media/image1.png"), frontPng, true},
        {QStringLiteral("word/media/image2.png"), backPng, true},
    });
}

std::optional<QByteArray> permitWordDocument(std::span<const BlankRecord> elements) {
    // The sides are independent pictures: the back is drawn and encoded beside the front.
    QFuture<QByteArray> back =
        QtConcurrent::run([elements] { return encodePng(printpicture(elements, 2)); });
    const QByteArray front = encodePng(printpicture(elements, 1));
    // result() blocks until the back's encoding has finished, so both pictures are ready before
    // zipping.
    return wordDocument(front, back.result());
}

ExportOutcome exportPermitToWord(std::span<const BlankRecord> elements, const QString& folder,
                                 const QDateTime& now, const DocumentOpener& opener) {
    const QString path = newExportPath(ExportKind::wordDocument, folder, now);
    // A failed document build passes nullopt through to saveAndOpen.
    return saveAndOpen(path, permitWordDocument(elements), opener);
}

} // namespace zvq

/*
 * Drives the renderer end to end: a permit's values are substituted into a working copy of a
 * blank's records, front and back page images are drawn, and overflows and the rows each render
 * changed are reported. Tests build small blanks by hand or read the standard blank, then compare
 * pixels, including printer pages drawn through drawprintpage and redrawprintrows at a HiDPI
 * scale. One renderer is kept and re-rendered after each edit, and it must match a fresh renderer
 * each time, so what the incremental path decides to repaint is checked against a full render.
 */
#include "core/blanks/blankfile.h"
#include "core/blanks/standardblank.h"
#include "core/render/renderer.h"

#include "support/blankelement.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

using namespace zvq;

namespace {

// Builds one record through the test element builder; the black fill is set only when black is
// true, and the kind and text are chained on last.
BlankRecord box(int left, int top, int w, int h, bool black, int kind, const QString& text) {
    test::BlankElement e(left, top, w, h);
    if (black)
        e.black();
    return e.kind(kind).text(text);
}

// Scans the rectangle inclusively, because QRect's right() and bottom() are the last pixel inside
// it, and returns at the first pixel exactly equal to the colour; antialiased pixels of another
// shade do not count.
bool hasInk(const QImage& img, QRect r, QColor colour) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Accepts any pixel whose red and green are both below 100, whatever its blue, so pure blue (0, 0,
// 255) passes as well as black; the tests pair it with hasInk for blue to tell a black value from
// a blue one.
bool hasDarkInk(const QImage& img, QRect r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() < 100 && c.green() < 100)
                return true;
        }
    return false;
}

} // namespace

TEST(Renderer, SubstitutesDrawsAndKeepsTheBlankUntouched) {
    auto blank = std::make_unique<RenderTable>();
    const BlankRecord elements[] = {
        box(0, 0, 777, 60, true, 0, QString()),
        box(10, 10, 300, 20, false, 2, kTitleTemplate),
        box(10, 35, 300, 20, false, 2, QStringLiteral("Номер")),
        box(10, 1111, 300, 20, false, 2, QStringLiteral("Номер")),      // back page at y = 1
        box(10, 1110, 300, 20, true, 0, QString()),                     // front, below the page
        box(400, 1130, 300, 20, false, 0, QStringLiteral("Текст")),
    };
    // Records are stored in order and the count grows with each one, so the renderer sees six
    // elements indexed 0 to 5.
    for (const BlankRecord& e : elements)
        blank->table.records[blank->count++] = e;

    Permit permit;
    permit.setText(Field::Number, QStringLiteral("1234567"));
    FillOptions options;
    Renderer r;
    r.renderPermit(*blank, permit, options, false);
    EXPECT_FALSE(r.renderBusy());
    // After rendering, the blank still holds the template name; only the renderer's working copy
    // carries the substituted number.
    EXPECT_EQ(blank->table.records[2].textString(), QStringLiteral("Номер"));
    EXPECT_EQ(r.workingCopy()[2].textString(), QStringLiteral("1234567"));
    // The title record, given kind 2, comes out as kind 3 in the working copy.
    EXPECT_EQ(r.workingCopy()[1].kind, 3);

    const QImage& front = r.frontPage();
    const QImage& back = r.backPage();
    EXPECT_EQ(front.size(), QSize(777, 1095));
    EXPECT_EQ(front.pixelColor(5, 5), QColor(Qt::black)) << "ruling";
    EXPECT_TRUE(hasDarkInk(front, QRect(11, 10, 290, 18))) << "the title in black";
    EXPECT_FALSE(hasInk(front, QRect(11, 10, 290, 18), QColor(0, 0, 255)));
    EXPECT_TRUE(hasInk(front, QRect(11, 35, 290, 18), QColor(0, 0, 255))) << "values in blue";
    // The record at y 1111 is checked at row 1 of the back page, so the back page starts at blank
    // row 1110; the fixed text at 1130 is likewise checked at back row 20.
    EXPECT_TRUE(hasInk(back, QRect(11, 1, 290, 18), QColor(0, 0, 255)));
    // The black record at y 1110 lies past the front page's 1095 rows, so the front's bottom rows
    // stay free of black.
    EXPECT_FALSE(hasInk(front, QRect(0, 1090, 777, 5), QColor(Qt::black)));
    EXPECT_TRUE(hasDarkInk(back, QRect(400, 20, 300, 18)));

    // "Не заполнять обратную сторону": back templates empty, fixed texts stay.
    options.noBackSide = true;
    // The same renderer is reused and only the option changes, so the second render starts from
    // the first one's state.
    r.renderPermit(*blank, permit, options, false);
    EXPECT_FALSE(hasInk(r.backPage(), QRect(11, 1, 290, 18), QColor(0, 0, 255)));
    EXPECT_TRUE(hasDarkInk(r.backPage(), QRect(400, 20, 300, 18)));
    EXPECT_TRUE(hasInk(r.frontPage(), QRect(11, 35, 290, 18), QColor(0, 0, 255)));
}

TEST(Renderer, EmptyBlankGivesWhitePages) {
    // An empty table with no records, rendered as pristine, must give a front page without black
    // and leave the renderer idle.
    RenderTable blank;
    Renderer r;
    r.renderPermit(blank, Permit(), FillOptions(), true);
    EXPECT_FALSE(hasInk(r.frontPage(), QRect(0, 0, 777, 1095), QColor(Qt::black)));
    EXPECT_FALSE(r.renderBusy());
}

namespace {

// Fills the number, the persons, four brigade members with specialities, the place and work, the
// hours, two dates, three instructions and five rows of the first measures column, so that many
// templates of the standard blank get a value.
Permit filledPermit() {
    Permit p;
    p.setText(Field::Number, QStringLiteral("157"));
    p.setText(Field::Organisation, QStringLiteral("Центральные сети"));
    p.setText(Field::Issuer, QStringLiteral("Соколов А.В. гр. V"));
    p.setText(Field::Manager, QStringLiteral("Морозов Н.П. гр. V"));
    p.setText(Field::Admitter, QStringLiteral("Волкова Е.А. гр. V"));
    p.setText(Field::Producer, QStringLiteral("Лебедев Д.И. гр. V"));
    for (int k = 1; k <= 4; ++k) {
        p.setText(brigadeField(k), QStringLiteral("Богданов%1 К.Ю. гр. IV").arg(k));
        p.setText(brigadeSpecialityField(k), QStringLiteral("электромонтер"));
    }
    p.setText(Field::Place, QStringLiteral("ПС 110 кВ \"Новая\", В1Т 110"));
    p.setText(Field::What, QStringLiteral("Текущий ремонт выключателя с заменой изоляции"));
    p.setText(Field::StartHour, QStringLiteral("08"));
    p.setText(Field::EndHour, QStringLiteral("17"));
    p.dtp1 = QDate(2026, 12, 14);
    p.dtp2 = QDate(2026, 12, 15);
    for (int k = 1; k <= 3; ++k)
        p.setText(instructionField(k), QStringLiteral("Указание номер %1 для бригады").arg(k));
    for (int r = 1; r <= 5; ++r)
        p.setText(measureField(1, r), QStringLiteral("Отключить разъединители, ряд %1").arg(r));
    return p;
}

// The printer-page scale of the preview's pictures on a screen with a pixel ratio of 2.
const PrintScale kHidpi{1272.0 / kPageWidth, 1792.0 / kPageHeight, 0, 0};

// Paints one side of a working copy onto a white 1272 × 1792 picture, the size that kHidpi's scale
// maps a whole page onto.
QImage printPage(std::span<const BlankRecord> elements, int side) {
    QImage picture(1272, 1792, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    drawprintpage(p, elements, kHidpi, side);
    return picture;
}

// The blank's template element of a name.
BlankRecord& elementOf(RenderTable& blank, const QString& name) {
    for (int i = 0; i < blank.count; ++i)
        if (blank.table.records[i].isTemplate() && blank.table.records[i].textString() == name)
            return blank.table.records[i];
    // A missing name is recorded as a non-fatal failure; record 0 is returned so the caller still
    // gets a valid reference and the test keeps running.
    ADD_FAILURE() << name.toStdString();
    return blank.table.records[0];
}

} // namespace

// Edit after edit, a render that paints only what changed comes out pixel for pixel as a
// render from scratch, on the page surfaces and on printer pages of a HiDPI preview
// redrawn row by row; and an edit of one value paints only a few rows.
TEST(Renderer, RenderingWhatChangedGivesTheWholeRendersPicture) {
    auto blank = std::make_unique<RenderTable>();
    // The standard blank must load, because every case below edits this one table.
    ASSERT_EQ(readblank(kStandardBlankResource, *blank).error, BlankError::none);
    Permit permit = filledPermit();
    FillOptions options;
    // Passed to every render; only the case that starts a new permit sets it to true.
    bool pristine = false;

    using Edit = std::function<void()>;
    const QString longPerson =
        QStringLiteral("Старший мастер службы подстанций и распределительных сетей Степанов Г.Д. гр. V");
    // Each edit changes the shared permit, options or blank in place through captured references,
    // so the cases build on one another: each render starts from the state that all earlier cases
    // left.
    struct Case {
        const char* what;
        Edit edit;
        bool oneValue; // paints only a few rows of the pages
    } cases[] = {
        {"a letter typed into the number", [&] { permit.setText(Field::Number, QStringLiteral("1578")); }, true},
        {"the organisation cleared", [&] { permit.setText(Field::Organisation, QString()); }, true},
        {"the manager, in four templates", [&] { permit.setText(Field::Manager, QStringLiteral("Зайцев П.П. гр. IV")); }, false},
        {"the admitter declined", [&] { permit.setText(Field::Admitter, QStringLiteral("Петрова А.А. гр. IV")); }, false},
        {"a brigade member", [&] { permit.setText(brigadeField(2), QStringLiteral("Орлов В.В. гр. III")); }, false},
        {"a speciality", [&] { permit.setText(brigadeSpecialityField(1), QStringLiteral("слесарь")); }, false},
        {"the place, a family", [&] { permit.setText(Field::Place, QStringLiteral("ПС 35 кВ \"Южная\"")); }, false},
        {"an instruction", [&] { permit.setText(instructionField(2), QStringLiteral("Второе")); }, false},
        {"a measures cell", [&] { permit.setText(measureField(2, 3), QStringLiteral("Заземлить ввод")); }, false},
        {"the start date", [&] { permit.dtp1 = QDate(2026, 12, 20); }, true},
        {"the end hour and minute", [&] {
             permit.setText(Field::EndHour, QStringLiteral("18"));
             permit.setText(Field::EndMinute, QStringLiteral("30"));
         }, true},
        {"the daily table filled", [&] {
             permit.chbdaily = true;
             permit.setText(Field::DailyPlace, QStringLiteral("ОРУ 110 кВ"));
         }, false},
        {"the category", [&] { permit.setText(Field::Category, QStringLiteral("без снятия напряжения")); }, false},
        {"a person too long for the element", [&] { permit.setText(Field::Producer, longPerson); }, false},
        {"values shrunk to fit", [&] { options.shrinkUnfitted = true; }, false},
        {"the banner", [&] { options.banner = QStringLiteral("Осторожно"); }, true},
        {"dashes in what is empty", [&] { options.dashEmpty = true; }, false},
        {"no hyphenation", [&] { options.noHyphenation = true; }, false},
        {"no declension", [&] { options.noDeclension = true; }, false},
        {"four-digit years", [&] { options.fourDigitYear = true; }, false},
        {"separators", [&] {
             options.brigadeSeparator = QStringLiteral(";");
             options.timeSeparator = QStringLiteral(":");
         }, false},
        {"the back side left empty", [&] { options.noBackSide = true; }, false},
        {"the back side filled again", [&] { options.noBackSide = false; }, false},
        {"a new permit, untouched", [&] {
             permit = Permit();
             pristine = true;
         }, false},
        {"filled again", [&] {
             permit = filledPermit();
             pristine = false;
         }, false},
        {"the blank: an element moved", [&] { elementOf(*blank, QStringLiteral("Номер")).left += 7; }, false},
        {"the blank: a template's font", [&] { elementOf(*blank, QStringLiteral("Организация")).size += 3; }, false},
        {"the blank: a value taller than its box", [&] { elementOf(*blank, QStringLiteral("Организация")).height = 2; }, false},
        {"a value that spills out of its box", [&] { permit.setText(Field::Organisation, QStringLiteral("Южные сети")); }, true},
        {"the blank: an element fewer", [&] { --blank->count; }, false},
    };

    // The incremental renderer lives across all cases; its first render seeds the two printer
    // pictures, which later have only their changed rows repainted.
    Renderer incremental;
    incremental.renderPermit(*blank, permit, options, pristine);
    QImage hidpi[2] = {printPage(incremental.workingCopy(), 1), printPage(incremental.workingCopy(), 2)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        incremental.renderPermit(*blank, permit, options, pristine);
        // A new renderer built for each case renders from scratch and serves as the reference.
        Renderer whole;
        whole.renderPermit(*blank, permit, options, pristine);
        ASSERT_EQ(incremental.frontPage(), whole.frontPage());
        ASSERT_EQ(incremental.backPage(), whole.backPage());
        // Only the number of overflows is compared, not their content.
        ASSERT_EQ(incremental.overflows().size(), whole.overflows().size());

        const PageRows& changed = incremental.changedRows();
        // Spans are half-open, so to − from counts rows; an edit of one value must mark some rows,
        // but fewer than an eighth of a page's height.
        if (c.oneValue) {
            int rows = 0;
            for (const RowSpans* side : {&changed.front, &changed.back})
                for (const auto& [from, to] : side->spans())
                    rows += to - from;
            EXPECT_GT(rows, 0);
            EXPECT_LT(rows, kPageHeight / 8);
        }
        for (int side : {1, 2}) {
            QImage& picture = hidpi[side - 1];
            {
                QPainter p(&picture);
                // Only the rows this render marked for this side are repainted, using the element
                // rows the incremental renderer tracks; a row it failed to mark keeps stale pixels
                // and fails the comparison below.
                redrawprintrows(p, incremental.workingCopy(), incremental.elementRows(), kHidpi, side,
                                side == 1 ? changed.front : changed.back);
            }
            ASSERT_EQ(picture, printPage(whole.workingCopy(), side)) << "side " << side;
        }
    }

    // Nothing changed, nothing painted.
    incremental.renderPermit(*blank, permit, options, pristine);
    EXPECT_EQ(incremental.changedRows(), PageRows());
}

// A value too wide for its element is cut at the element's edge on the page surfaces and on
// a printer page alike: beside and beyond the element every pixel is what the page shows
// with a short value, and the sheet's margins stay white.
TEST(Renderer, AValueTooWideForItsElementIsCutAtItsEdge) {
    auto blank = std::make_unique<RenderTable>();
    ASSERT_EQ(readblank(kStandardBlankResource, *blank).error, BlankError::none);
    const QString producer =
        QStringLiteral("Производитель работ Кузнецов-Переверзенко А.К., старший электромонтер "
                       "службы подстанций гр. IV, без.");
    // The value's length is fixed at 100 characters so that it surely overflows the element.
    ASSERT_EQ(producer.size(), 100);

    Permit shortValue = filledPermit();
    Permit longValue = filledPermit();
    longValue.setText(Field::Producer, producer);
    Renderer shortRender;
    shortRender.renderPermit(*blank, shortValue, FillOptions(), false);
    Renderer longRender;
    longRender.renderPermit(*blank, longValue, FillOptions(), false);
    ASSERT_FALSE(longRender.overflows().empty()) << "the loss is still named";

    const BlankRecord& element = elementOf(*blank, QStringLiteral("Производителю"));
    // The element's right edge, in page pixels.
    const int right = element.left + element.width;
    // The element's rows, widened by a line each way for glyphs reaching beyond the box.
    const QRect beside(right, element.top - 20, kPageWidth - right, element.height + 40);
    // Columns from 752 to the page's right edge form the sheet margin checked here.
    const QRect sheetMargin(752, 0, kPageWidth - 752, kPageHeight);
    // Beside the element and in the margin, every pixel must equal the short value's render, so
    // any ink from the long value outside its box makes the test fail.
    for (const QRect& area : {beside, sheetMargin})
        EXPECT_EQ(longRender.frontPage().copy(area), shortRender.frontPage().copy(area))
            << area.x() << "," << area.y();
    EXPECT_FALSE(hasDarkInk(longRender.frontPage(), sheetMargin));
    EXPECT_NE(longRender.frontPage().copy(element.left, element.top, element.width, element.height),
              shortRender.frontPage().copy(element.left, element.top, element.width, element.height))
        << "the value itself is drawn up to the edge";

    const QImage longPrint = printPage(longRender.workingCopy(), 1);
    const QImage shortPrint = printPage(shortRender.workingCopy(), 1);
    // Page coordinates are mapped onto the printer picture with kHidpi's scale and rounded; the
    // region runs from the scaled right edge to the picture's edge.
    const QRect printedBeside(qRound(right * kHidpi.sx), qRound(beside.top() * kHidpi.sy),
                              longPrint.width() - qRound(right * kHidpi.sx),
                              qRound(beside.height() * kHidpi.sy));
    EXPECT_EQ(longPrint.copy(printedBeside), shortPrint.copy(printedBeside));
}

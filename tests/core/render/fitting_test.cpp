/*
 * Tests the Fitter that cuts permit values into lines to fit blank elements. It breaks at blanks
 * and before commas and hyphenates by the Russian rule. It can also force a break with a hyphen,
 * and fill lines to their width with dashes. splitLists spreads list values over numbered element
 * families and keeps the rows of the measures table level. The last test reads blanks with extreme
 * widths and sizes through the blank file reader and checks the values still come out bounded and
 * from their start. Expected widths are measured with the same page font and device the renderer
 * uses.
 */
#include "core/blanks/blankfile.h"
#include "core/render/fitting.h"
#include "core/render/pagedraw.h"
#include "core/render/renderer.h"

#include <QFontMetrics>
#include <QImage>

#include "support/blankelement.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using namespace zvq;

namespace {

// Makes a 17-high element at x 25 whose template is the given name, so the Fitter treats it as
// that field's element.
BlankRecord element(const QString& text, int width, int size = 10, int top = 100) {
    return test::BlankElement(25, top, width, 17).templateName(text).size(size);
}

int width(const BlankRecord& e, const QString& s, bool bold = false) {
    // A blank page image gives the font metrics the same device the pages are drawn on; it is made
    // once and shared by all calls.
    static const QImage device = newpage();
    return QFontMetrics(pagefont(e.fontName(), e.size, bold, true), &device).horizontalAdvance(s);
}

} // namespace

TEST(Fitting, LinesBreakAtBlanksCommasOrByForce) {
    // The first option turns hyphenation on and the second turns dash filling on, as the tests
    // below use them.
    Fitter on({true, false});
    Fitter off({false, false});
    const BlankRecord e = element(QStringLiteral("01ОтдУказ"), 200);

    auto [line, rest] = on.fitLine(e, QStringLiteral("коротко"));
    EXPECT_EQ(line, QStringLiteral("коротко"));
    EXPECT_TRUE(rest.isEmpty());

    const QString words = QStringLiteral("первое второе третье четвертое пятое шестое");
    std::tie(line, rest) = off.fitLine(e, words);
    EXPECT_TRUE(words.startsWith(line));
    EXPECT_FALSE(line.endsWith(u' '));
    // 190 is the element's 200 width less its font size of 10, the room the Fitter fills.
    EXPECT_LT(width(e, line), 190);
    EXPECT_EQ(line + u' ' + rest, words) << "a break at a blank drops the blank";

    std::tie(line, rest) = off.fitLine(e, QStringLiteral("аааааааааааааа,ббббббббббббббббббббб"));
    EXPECT_EQ(line, QStringLiteral("аааааааааааааа"));
    // The break falls before the comma, so the first line holds no comma.
    EXPECT_EQ(rest, QStringLiteral(",ббббббббббббббббббббб")) << "the comma starts the next line";

    // One long word, hyphenation off: the last character that fits minus one, then "-".
    const QString word(60, QChar(u'ж'));
    std::tie(line, rest) = off.fitLine(e, word);
    EXPECT_TRUE(line.endsWith(u'-'));
    const int kept = int(line.size()) - 1;
    // The kept characters plus one more fit under 190, and that one extra place is taken by the
    // hyphen. Adding a second character no longer fits, so the kept length is the largest
    // possible.
    EXPECT_LT(width(e, word.left(kept + 1)), 190);
    EXPECT_GE(width(e, word.left(kept + 2)), 190);
    // rest begins with the character replaced by the hyphen, so no character is lost.
    EXPECT_EQ(rest.size(), word.size() - kept);
}

TEST(Fitting, HyphenationFollowsTheRussianRule) {
    Fitter on({true, false});
    const QString text = QStringLiteral("ТП электроустановок");
    const QStringList allowed = {"элект", "электро", "электроус", "электроуста", "электроустано"};
    int hyphenated = 0;
    // Widths from 40 to 200 in steps of 4 move the break through the word, and each break with a
    // hyphen is checked.
    for (int w = 40; w <= 200; w += 4) {
        const auto [line, rest] = on.fitLine(element(QStringLiteral("01ОтдУказ"), w), text);
        if (!line.endsWith(u'-') || !line.startsWith(QStringLiteral("ТП ")))
            continue;
        ++hyphenated;
        // The part after "ТП " without its hyphen must be one of the allowed syllable prefixes,
        // and together with rest it must rebuild the word.
        EXPECT_TRUE(allowed.contains(line.mid(3).chopped(1))) << w << " " << line.toStdString();
        EXPECT_EQ(line.mid(3).chopped(1) + rest, QStringLiteral("электроустановок"));
    }
    EXPECT_GT(hyphenated, 0);
}

TEST(Fitting, NarrowElementsStillEnd) {
    Fitter on({true, false});
    // With width 5 and size 10 the room is -5, yet each call must still take at least one
    // character off the text.
    const BlankRecord e = element(QStringLiteral("01ОтдУказ"), 5, 10); // usable width < 0
    QString rest = QStringLiteral("абвгд");
    int lines = 0;
    // The cap of 100 turns a call that consumes nothing into a test failure instead of an endless
    // loop.
    while (!rest.isEmpty() && lines < 100) {
        rest = on.fitLine(e, rest).second;
        ++lines;
    }
    EXPECT_TRUE(rest.isEmpty());
}

TEST(Fitting, DashesFillToTheWidthButNeverAfterAHyphen) {
    Fitter dashes({true, true});
    const BlankRecord e = element(QStringLiteral("01МерыЭлУст"), 240);
    const QString filled = dashes.dashFill(e, QStringLiteral("ТП 100"));
    EXPECT_TRUE(filled.startsWith(QStringLiteral("ТП 100 - ")));
    // Dash filling stops at the element width less 16, here 224.
    EXPECT_GE(width(e, filled), 240 - 16);
    // Dropping the last two characters, one dash and its blank, falls short of 224, so the fill
    // stops at the first length that reaches it.
    EXPECT_LT(width(e, filled.chopped(2)), 240 - 16) << "the first length that reaches";
    // A line ending in a hyphen continues on the next line, so it gets no dashes.
    EXPECT_EQ(dashes.dashFill(e, QStringLiteral("перенос-")), QStringLiteral("перенос-"));
    EXPECT_GE(width(e, dashes.dashFill(e, QString())), 240 - 16);
    // With dash filling off the text is returned unchanged.
    EXPECT_EQ(Fitter({true, false}).dashFill(e, QStringLiteral("x")), QStringLiteral("x"));
}

TEST(Fitting, MeasureRowsStartOnTheSameLine) {
    std::vector<BlankRecord> blank = {element(QStringLiteral("01МерыЭлУст"), 200),
                                       element(QStringLiteral("01МерыЧтоГде"), 200),
                                       element(QStringLiteral("01МерыОгорЗ"), 120)};
    // measureCells is indexed by column, then row; column 2 of row 0 is long enough to need at
    // least three lines.
    PermitValues v;
    v.measureCells[0][0] = QStringLiteral("ПС 1");
    v.measureCells[1][0] = QStringLiteral("отключить");
    v.measureCells[2][0] = QStringLiteral("очень длинная третья ячейка на три строки текста");
    v.measureCells[0][1] = QStringLiteral("ПС 2");
    Fitter({false, false}).splitLists(v, blank);
    int thirdLines = 0;
    while (thirdLines < kMeasureLines && !v.measureLines[2][thirdLines].isEmpty())
        ++thirdLines;
    ASSERT_GE(thirdLines, 3);
    EXPECT_EQ(v.measureLines[0][0], QStringLiteral("ПС 1"));
    for (int i = 1; i < thirdLines; ++i)
        EXPECT_TRUE(v.measureLines[0][i].isEmpty()) << i;
    // Row 1 of column 0 starts only after the longest cell of row 0 ends, and the lines between
    // stay empty.
    EXPECT_EQ(v.measureLines[0][thirdLines], QStringLiteral("ПС 2"));
}

TEST(Fitting, FamiliesUseTheFirstThenTheSecondElement) {
    std::vector<BlankRecord> blank = {element(QStringLiteral("01БригадаСп"), 120),
                                       element(QStringLiteral("02БригадаСп"), 400),
                                       element(QStringLiteral("01БригадаСп"), 80)}; // last one counts
    PermitValues v;
    v.brigadeText = QStringLiteral("Богданов К.Ю.: электромонтер, Воробьев А.А.: водитель, "
                                   "Федоров М.Е.: машинист автоподъемника");
    Fitter({false, false}).splitLists(v, blank);
    EXPECT_LT(width(blank[2], v.brigadeLines[0]), 80 - 10);
    // The second line follows the 400-wide element, so it is wider than the first element could
    // hold.
    EXPECT_GT(width(blank[2], v.brigadeLines[1]), 80);
    // Rebuilding with single blanks gives the original text, so every break fell at a blank.
    EXPECT_EQ(v.brigadeLines[0] + u' ' + v.brigadeLines[1] + (v.brigadeLines[2].isEmpty() ? QString() : u' ' + v.brigadeLines[2]),
              v.brigadeText);

    // With dashes: the text continues with dashes; an empty brigade gets no dash lines,
    // while its empty name slots show the dash name.
    const std::vector<BlankRecord> wide = {element(QStringLiteral("01БригадаСп"), 300),
                                            element(QStringLiteral("02БригадаСп"), 400)};
    PermitValues d;
    d.brigadeText = QStringLiteral("Богданов");
    Fitter({false, true}).splitLists(d, wide);
    EXPECT_TRUE(d.brigadeLines[0].startsWith(QStringLiteral("Богданов - -")));
    // With dashes the family is filled down to its tenth line, index 9, after the text runs out.
    EXPECT_FALSE(d.brigadeLines[9].isEmpty());
    PermitValues empty;
    Fitter({false, true}).splitLists(empty, wide);
    EXPECT_TRUE(empty.brigadeLines[0].isEmpty());
    EXPECT_EQ(empty.brigadeNames[0], dashName());
    // The dash name is a fixed string of 74 characters.
    EXPECT_EQ(dashName().size(), 74);
}

// Blanks a probe found: one overflowed "width - size" in the fitting, one "width - 16" in
// the dashes, and one made the dashes run to 2^31 pixels (minutes and gigabytes). Each is
// a blank of the families' elements with one number no editor writes, read as a file.
TEST(Fitting, DamagedBlanksFitInBoundedLines) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        int width;
        int size;
    };
    const Case cases[] = {
        {"size near INT_MIN", 599, kMin + 1},
        {"width near INT_MIN", kMin + 1, 10},
        {"width near INT_MAX", kMax - 1, 10},
    };
    // The permit fills one brigade member with speciality and one measure cell, so both families
    // have text to fit.
    Permit permit(QDate(2026, 12, 12));
    permit.setText(brigadeField(1), QStringLiteral("Богданов К.Ю."));
    permit.setText(brigadeSpecialityField(1), QStringLiteral("электромонтер"));
    permit.setText(measureField(1, 1), QStringLiteral("ПС 110 кВ"));
    FillOptions options;
    options.dashEmpty = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BlankRecord> records;
        for (const char* name : {"01БригадаСп", "02БригадаСп", "01МерыЭлУст", "01МерыЧтоГде",
                                 "01МерыОгорЗ"})
            records.push_back(element(QString::fromUtf8(name), c.width, c.size));
        auto blank = std::make_unique<RenderTable>();
        // The records are written as a blank file and read back, so the extreme numbers pass
        // through the same reader as a damaged file.
        ASSERT_EQ(readblankstream(deflateblank(records), *blank).error, BlankError::none);

        Fitter fitter;
        const TemplateValues v = permitValues(*blank, permit, options, false, fitter);
        // However narrow or wide the elements, the values are cut into lines from their start.
        EXPECT_TRUE(v.substituteTemplates(QStringLiteral("01БригадаСп")).startsWith(u'Б'));
        EXPECT_TRUE(v.substituteTemplates(QStringLiteral("01МерыЭлУст")).startsWith(u'П'));
        for (const auto& [name, value] : v.all()) {
            if (name.contains(QStringLiteral("Меры"))) {
                // Each measure value stays within one more than the longest text an element may
                // hold.
                EXPECT_LE(value.size(), BlankRecord::kTextMax + 1) << name.toStdString();
            }
        }
    }
}

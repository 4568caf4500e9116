/*
 * Checks what the renderer reports as lost when a permit's text does not fit a blank. Each test
 * builds a blank from template elements with Blank, fills a Permit, runs Renderer::layout and
 * looks up entries of overflows() by template name with find. An entry counts lost lines for
 * multi-line families and lost characters for one-line values, and it lists the permit fields the
 * loss came from. Some tests lay out twice on one Renderer, and their later assertions read only
 * what the second call reported.
 */
#include "core/base/twodigits.h"
#include "core/render/renderer.h"

#include "support/blankelement.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <memory>

using namespace zvq;

namespace {

// A blank made of template elements; each call adds one.
struct Blank {
    // The table lives on the heap and is handed to layout by reference as *blank.table.
    std::unique_ptr<RenderTable> table = std::make_unique<RenderTable>();

    // Every element stands at left 25 with height 17; only the name, width, top and font size
    // vary. Returning *this lets calls chain, as the one-line tests do.
    Blank& add(const QString& name, int width, int top = 100, int size = 10) {
        // The index is taken before count grows, so the first add fills records[0], which is the
        // record workingCopy()[0] later reads.
        table->table.records[table->count++] =
            test::BlankElement(25, top, width, 17).templateName(name).size(size);
        return *this;
    }
    // Lines first..last of a family, all of one width.
    Blank& family(const char* stem, int first, int last, int width) {
        // Element i gets top 100 + 20 * i, so with height 17 the lines never overlap: i = 1 sits
        // at 120..137 and i = 3 at 160..177. The names carry the two-digit prefix, as in
        // 01ОтдУказ.
        for (int i = first; i <= last; ++i)
            add(twoDigits(i) + QString::fromUtf8(stem), width, 100 + 20 * i);
        return *this;
    }
};

// Gives the first entry with that name, or nullptr, which the tests use to assert that a name lost
// nothing.
const Overflow* find(const Renderer& r, const QString& name) {
    for (const Overflow& o : r.overflows())
        if (o.name == name)
            return &o;
    return nullptr;
}

// The number keeps every instruction distinct, and the long text makes each one fill at least a
// line of a 400-wide element.
QString instruction(int k) {
    return QStringLiteral("Указание %1: перед началом работ проверить отсутствие напряжения").arg(k);
}

} // namespace

// What the families cannot show is counted in lines and traced to the fields it came from;
// the dashes that fill empty room never count.
TEST(Overflow, FamiliesReportTheLinesNoElementShows) {
    struct Case {
        const char* name;
        // Elements 01..lastElement are put on the blank; the family may need more lines than this.
        int lastElement;   // 0ОтдУказ elements 01..lastElement on the blank
        int instructions;  // filled instructions 1..n
        bool dashes;
        // Whether an ОтдУказ entry must appear at all.
        bool lost;
    };
    const Case cases[] = {
        {"fits the lines the blank has", 7, 2, false, false},
        {"fits, and the dashes run on to the tenth line", 10, 2, true, false},
        {"more lines than the blank has elements for", 3, 6, false, true},
        {"the same with dashes after the text", 3, 6, true, true},
        {"more than ten lines", 10, 12, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Blank blank;
        blank.family("ОтдУказ", 1, c.lastElement, 400);
        Permit permit;
        for (int k = 1; k <= c.instructions; ++k)
            permit.setText(instructionField(k), instruction(k));
        FillOptions options;
        options.dashEmpty = c.dashes;
        Renderer r;
        r.layout(*blank.table, permit, options, false);
        const Overflow* o = find(r, QStringLiteral("ОтдУказ"));
        // Comparing presence with c.lost checks both directions: an entry appears when text is
        // lost, and never when it fits.
        ASSERT_EQ(o != nullptr, c.lost);
        if (!o)
            continue;
        EXPECT_GT(o->lostLines, 0);
        // A family's loss is counted in lines only, never in characters.
        EXPECT_EQ(o->lostCharacters, 0);
        // The loss begins in some instruction and takes every one after it.
        ASSERT_FALSE(o->fields.isEmpty());
        // The lost lines end in the last filled instruction.
        EXPECT_EQ(o->fields.last(), instructionField(c.instructions));
        // The first instruction always fits on some element, since every case has at least one.
        EXPECT_NE(o->fields.first(), instructionField(1));
        // Consecutive field numbers: each field after the first is exactly one past the previous.
        for (qsizetype i = 1; i < o->fields.size(); ++i)
            EXPECT_EQ(int(o->fields[i]), int(o->fields[i - 1]) + 1);
    }
}

TEST(Overflow, LostLinesAreCountedAsTheyWouldBeCut) {
    // Three elements show three lines; twelve instructions need more: the count is the
    // lines the text needs beyond the third, cut as the family cuts them.
    Blank small;
    small.family("ОтдУказ", 1, 3, 400);
    Blank large;
    large.family("ОтдУказ", 1, 10, 400);
    Permit permit;
    for (int k = 1; k <= 4; ++k)
        permit.setText(instructionField(k), instruction(k));
    Renderer r;
    r.layout(*large.table, permit, FillOptions(), false);
    // Counts the non-empty records among the first ten, which are the family's elements in order
    // because the large blank holds nothing else.
    int used = 0;
    for (int i = 1; i <= 10; ++i)
        used += r.workingCopy()[i - 1].textString().isEmpty() ? 0 : 1;
    // More than three lines used means the three-element blank must lose some of them.
    ASSERT_GT(used, 3);
    EXPECT_EQ(find(r, QStringLiteral("ОтдУказ")), nullptr);
    r.layout(*small.table, permit, FillOptions(), false);
    const Overflow* o = find(r, QStringLiteral("ОтдУказ"));
    ASSERT_NE(o, nullptr);
    // If the text took 5 lines on ten elements, the small blank shows 3 and must report 2.
    EXPECT_EQ(o->lostLines, used - 3);
}

TEST(Overflow, AmountsSpeakRussian) {
    // Each Overflow is name, lostLines, lostCharacters, fields. With lines nonzero, amount()
    // speaks of lines; otherwise it speaks of characters. 11 and 112 show that the teens take the
    // plural of many even though they end in 1 or 2.
    const std::pair<Overflow, const char*> cases[] = {
        {{{}, 1, 0, {}}, "1 строка"},     {{{}, 3, 0, {}}, "3 строки"},
        {{{}, 11, 0, {}}, "11 строк"},    {{{}, 21, 0, {}}, "21 строка"},
        {{{}, 0, 14, {}}, "14 символов"}, {{{}, 0, 22, {}}, "22 символа"},
        {{{}, 0, 112, {}}, "112 символов"},
    };
    for (const auto& [overflow, text] : cases)
        EXPECT_EQ(overflow.amount(), QString::fromUtf8(text));
}

TEST(Overflow, MeasuresReportTheRowsBeyondTheTable) {
    Blank blank;
    // Three columns of 23 elements each. Only columns 1 and 3 are filled, for every one of the
    // kMeasureRows rows.
    for (const char* stem : {"МерыЭлУст", "МерыЧтоГде", "МерыОгорЗ"})
        blank.family(stem, 1, 23, 300);
    Permit permit;
    // Every row of the third column takes two lines: the table holds the first 11 or 12 rows.
    const QString two = QStringLiteral("Заземление на вводе ВЛ-10 кВ со стороны ПС 110 кВ и на опоре");
    for (int row = 1; row <= kMeasureRows; ++row) {
        permit.setText(measureField(1, row), QStringLiteral("ВЛ %1").arg(row));
        permit.setText(measureField(3, row), two);
    }
    Renderer r;
    r.layout(*blank.table, permit, FillOptions(), false);
    const Overflow* third = find(r, QStringLiteral("МерыОгорЗ"));
    const Overflow* first = find(r, QStringLiteral("МерыЭлУст"));
    ASSERT_NE(third, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(find(r, QStringLiteral("МерыЧтоГде")), nullptr) << "an empty column loses nothing";
    // Each lost column reaches its last row.
    EXPECT_EQ(first->fields.last(), measureField(1, kMeasureRows));
    EXPECT_EQ(third->fields.last(), measureField(3, kMeasureRows));
    // A short first-column row takes one line, so each lost row is one lost line. The two-line
    // rows of the third column lose more lines than that.
    EXPECT_EQ(first->lostLines, int(first->fields.size()));
    EXPECT_GT(third->lostLines, first->lostLines);
}

TEST(Overflow, OneLineValuesWiderThanTheirElement) {
    Blank blank;
    // Допускающий appears twice: 120 wide on the front and 60 wide at top 1200, on the back side.
    blank.add(QStringLiteral("Допускающий"), 120)
        .add(QStringLiteral("Наблюдающему"), 40)   // the dashes of an empty observer
        .add(QStringLiteral("Номер"), 300)
        .add(QStringLiteral("Допускающий"), 60, 1200); // back side
    Permit permit;
    const QString admitter = QStringLiteral("Электромонтер оперативно-выездной бригады Смирнова А.А.");
    permit.setText(Field::Admitter, admitter);
    permit.setText(Field::Number, QStringLiteral("158"));

    Renderer r;
    r.layout(*blank.table, permit, FillOptions(), false);
    // The two Допускающий elements yield one entry. The empty observer's dashes and the short
    // number yield none.
    ASSERT_EQ(r.overflows().size(), 1u) << "one entry per name, none for dashes or a short number";
    const Overflow o = r.overflows().front();
    EXPECT_EQ(o.name, QStringLiteral("Допускающий"));
    EXPECT_EQ(o.fields, QList<Field>{Field::Admitter});
    EXPECT_EQ(o.title(), QStringLiteral("Допускающий"));
    EXPECT_EQ(r.workingCopy()[0].textString(), admitter) << "off: drawn as always, over the edge";
    // The back element is only 60 wide, so it cuts more characters than the 120-wide front one,
    // and its count is the one reported.
    EXPECT_GT(o.lostCharacters, 20) << "the larger loss of the narrower element counts";

    // Without the back side its element shows nothing, and nothing is lost there.
    FillOptions noBack;
    noBack.noBackSide = true;
    r.layout(*blank.table, permit, noBack, false);
    ASSERT_EQ(r.overflows().size(), 1u);
    // With the back side off, only the front element's smaller loss remains.
    EXPECT_LT(r.overflows().front().lostCharacters, o.lostCharacters);
}

TEST(Overflow, ShrinkingDrawsSmallerAndCutsOnlyBelowSixPoints) {
    Blank blank;
    blank.add(QStringLiteral("Допускающий"), 300).add(QStringLiteral("Производитель"), 60);
    Permit permit;
    const QString admitter = QStringLiteral("Электромонтер оперативно-выездной бригады Смирнова А.А.");
    const QString producer = QStringLiteral("Старший мастер участка Волков В.В.");
    permit.setText(Field::Admitter, admitter);
    permit.setText(Field::Producer, producer);
    FillOptions shrink;
    shrink.shrinkUnfitted = true;

    Renderer r;
    // With shrinkUnfitted, the 300-wide admitter shrinks and stays whole. The 60-wide producer
    // reaches the minimum size 6 and is then cut to a prefix.
    r.layout(*blank.table, permit, shrink, false);
    const BlankRecord& fitted = r.workingCopy()[0];
    EXPECT_LT(fitted.size, 10);
    EXPECT_GE(fitted.size, 6);
    EXPECT_EQ(fitted.textString(), admitter) << "smaller, and whole";
    // On the line's baseline, as the full-size text would stand, within the same bottom.
    for (const BlankRecord* e : {&fitted, &r.workingCopy()[1]}) {
        const double full = QFontMetricsF(pagefont(e->fontName(), 10, e->isBold(), true)).ascent();
        const double small = QFontMetricsF(pagefont(*e, true)).ascent();
        // The smaller ascent added to the new top must equal the full-size ascent from the
        // original top 100, so the baseline stays put, within half a pixel.
        EXPECT_NEAR(e->top + small, 100 + full, 0.5 + 1e-9);
        EXPECT_EQ(e->top + e->height, 100 + 17);
    }
    const BlankRecord& cut = r.workingCopy()[1];
    EXPECT_EQ(cut.size, 6);
    EXPECT_TRUE(producer.startsWith(cut.textString()));
    EXPECT_LT(cut.textString().size(), producer.size());
    ASSERT_EQ(r.overflows().size(), 1u);
    EXPECT_EQ(r.overflows().front().name, QStringLiteral("Производитель"));
    // Only the characters dropped from the end count as lost.
    EXPECT_EQ(r.overflows().front().lostCharacters, producer.size() - cut.textString().size());
}

TEST(Overflow, ValuesBeyondWhatAnElementHolds) {
    Blank blank;
    blank.add(QStringLiteral("01ЧленБр"), 5000);
    Permit permit;
    const QString name = QStringLiteral("Ф").repeated(kPickerMaxLength);
    permit.setText(brigadeField(3), name);
    Renderer r;
    r.layout(*blank.table, permit, FillOptions(), false);
    // A picker value of exactly kPickerMaxLength characters in a 5000-wide element loses nothing.
    EXPECT_TRUE(r.overflows().empty()) << "255 characters are what an element holds";

    // The banner is no picker: a longer one loses what passes 255 characters.
    FillOptions options;
    options.banner = QStringLiteral("Б").repeated(300);
    Blank title;
    title.add(kTitleTemplate, 9000);
    r.layout(*title.table, permit, options, false);
    ASSERT_EQ(r.overflows().size(), 1u);
    // If kPickerMaxLength is 255, as the message above states, the 300-character banner loses 45.
    EXPECT_EQ(r.overflows().front().lostCharacters, 300 - kPickerMaxLength);
    EXPECT_EQ(r.overflows().front().fields, QList<Field>{Field::Banner});
}

// The status names a one-line value by the captions of the fields it came from, as the
// input pages show them, never by the template's name.
TEST(Overflow, OneLineValuesAreTitledByTheirFields) {
    // title() joins the captions of the fields with ", ". A field listed twice gives one caption,
    // and with no fields the template name stands.
    const struct {
        Overflow overflow;
        const char* title;
    } cases[] = {
        {{QStringLiteral("ОтвРукПроизвНабл"), 0, 3, {Field::Manager, Field::Producer}},
         "Отв. руковод., Производитель"},
        {{QStringLiteral("03ЧленБр"), 0, 3, {brigadeField(3)}}, "Бригада 3"},
        {{QStringLiteral("Номер"), 0, 3, {Field::Number, Field::Number}}, "Номер наряда"},
        {{QStringLiteral("ОтвРукПроизвНабл"), 0, 3, {}}, "ОтвРукПроизвНабл"},
        {{QStringLiteral("ОтдУказ"), 2, 0, {instructionField(5)}}, "Отдельные указания"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.overflow.title(), QString::fromUtf8(c.title)) << c.title;

    // Through a render: the same person as manager and producer.
    Blank blank;
    // Only 40 wide, so the shared manager and producer value overflows and names both fields.
    blank.add(QStringLiteral("ОтвРукПроизвНабл"), 40);
    Permit permit;
    permit.setText(Field::Manager, QStringLiteral("Старший мастер Волков В.В."));
    permit.setText(Field::Producer, QStringLiteral("Старший мастер Волков В.В."));
    Renderer r;
    r.layout(*blank.table, permit, FillOptions(), false);
    ASSERT_EQ(r.overflows().size(), 1u);
    EXPECT_EQ(r.overflows().front().title(), QStringLiteral("Отв. руковод., Производитель"));
}

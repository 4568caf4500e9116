/*
 * Checks the standard blank that ships as a resource. StandardBlank copies the resource to a
 * sandbox file and reads it with readblank into a RenderTable. The tests then check record counts,
 * allowed value ranges, placement on the front or back page, template names against the
 * TemplateValues catalogue, section positions and first-line geometry. The last test runs the zvq
 * dump command and compares its output with the dump-form source kept in the repository.
 */
#include "core/blanks/blankfile.h"
#include "core/blanks/standardblank.h"
#include "core/render/pagedraw.h"
#include "core/render/values.h"

#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <map>

using namespace zvq;

namespace {

struct StandardBlank {
    // records() is a span into this table, so the records stay valid only while the fixture lives.
    std::unique_ptr<RenderTable> render = std::make_unique<RenderTable>();

    StandardBlank() {
        QFile resource(kStandardBlankResource);
        EXPECT_TRUE(resource.open(QIODevice::ReadOnly));
        const QByteArray bytes = resource.readAll();
        EXPECT_EQ(bytes.left(2), QByteArray("\x78\x01"));
        // readblank takes a file path, so the bytes are written to a file first. The sandbox is
        // dropped after the read, and the records live on in render.
        test::Sandbox box;
        const BlankRead read = readblank(box.write("standard.zvqb", bytes), *render);
        EXPECT_EQ(read.error, BlankError::none);
    }
    std::span<const BlankRecord> records() const { return render->records(); }

    // The text must match exactly, and the first matching record wins. Null means no record has
    // that text.
    const BlankRecord* find(const QString& text) const {
        for (const BlankRecord& r : records())
            if (r.textString() == text)
                return &r;
        return nullptr;
    }
};

} // namespace

TEST(StandardBlank, FirstRecordAndCounts) {
    const StandardBlank blank;
    ASSERT_EQ(blank.records().size(), 349u);
    const BlankRecord& first = blank.records()[0];
    EXPECT_EQ(first.black, 0);
    EXPECT_EQ(first.kind, 0);
    EXPECT_EQ(QRect(first.left, first.top, first.width, first.height), QRect(251, 85, 208, 17));
    EXPECT_EQ(first.fontName(), QStringLiteral("Arial"));
    EXPECT_EQ(first.size, 10);
    EXPECT_EQ(first.bold, 0);
    EXPECT_EQ(first.textString(), QStringLiteral("для работы в электроустановках"));

    // A record whose top is at or below kBackTop counts as front. The two expected counts, 174 and
    // 175, add up to the 349 records.
    int front = 0;
    for (const BlankRecord& r : blank.records())
        front += r.top <= kBackTop ? 1 : 0;
    EXPECT_EQ(front, 174);
    EXPECT_EQ(int(blank.records().size()) - front, 175);

    // Black is tested before template, so each record lands in one bucket: 26 + 202 + 121 = 349.
    // Fonts (340 + 9) and sizes (71 + 87 + 173 + 18) also sum to 349.
    int black = 0, white = 0, empty = 0, templates = 0, bold = 0;
    std::map<QString, int> fonts;
    std::map<int, int> sizes;
    for (const BlankRecord& r : blank.records()) {
        if (r.isBlack())
            ++black;
        else if (r.isTemplate())
            ++templates;
        else {
            ++white;
            empty += r.textString().isEmpty() ? 1 : 0;
        }
        ++fonts[r.fontName()];
        ++sizes[r.size];
        bold += r.isBold() ? 1 : 0;
    }
    EXPECT_EQ(black, 26);
    EXPECT_EQ(white, 202);
    EXPECT_EQ(empty, 82);
    EXPECT_EQ(templates, 121);
    EXPECT_EQ(fonts, (std::map<QString, int>{{QStringLiteral("Arial"), 340},
                                             {QStringLiteral("Arial Narrow"), 9}}));
    EXPECT_EQ(sizes, (std::map<int, int>{{8, 71}, {9, 87}, {10, 173}, {11, 18}}));
    EXPECT_EQ(bold, 11);
}

TEST(StandardBlank, EveryElementIsWellFormedAndOnItsPage) {
    const StandardBlank blank;
    for (const BlankRecord& r : blank.records()) {
        const QString text = r.textString();
        SCOPED_TRACE(text.toStdString() + " at " + std::to_string(r.left) + "," +
                     std::to_string(r.top));
        EXPECT_EQ(r.inuse, 1);
        EXPECT_TRUE(r.black == 0 || r.black == 1);
        EXPECT_TRUE(r.kind == 0 || r.kind == 2);
        EXPECT_TRUE(r.bold == 0 || r.bold == 1);
        EXPECT_TRUE(r.fontName() == QStringLiteral("Arial") ||
                    r.fontName() == QStringLiteral("Arial Narrow"));
        EXPECT_GE(r.size, 8);
        EXPECT_LE(r.size, 11);
        if (r.isBlack()) {
            EXPECT_TRUE(text.isEmpty());
        }
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.left + r.width, kPageWidth);
        // Back-page records are measured from kBackTop, so both pages are held to the same
        // kPageHeight.
        const int y = r.top > kBackTop ? r.top - kBackTop : r.top;
        EXPECT_GE(y, 0);
        EXPECT_LE(y + r.height, kPageHeight);
    }
}

TEST(StandardBlank, TemplatesAreCatalogueNames) {
    const StandardBlank blank;
    // The catalogue is built from default-constructed permit data, and only isTemplateName is used
    // here.
    const TemplateValues catalogue(Permit(), FillOptions(), PermitValues(), true);
    int templates = 0;
    for (const BlankRecord& r : blank.records()) {
        if (!r.isTemplate())
            continue;
        ++templates;
        EXPECT_TRUE(catalogue.isTemplateName(r.textString())) << r.textString().toStdString();
    }
    EXPECT_GT(templates, 100);
    // Every numbered family the sections carry is complete.
    const std::pair<const char*, int> families[] = {
        {"БригадаСп", 4}, {"МестСодерж", 3}, {"МерыЭлУст", 15}, {"МерыЧтоГде", 15},
        {"МерыОгорЗ", 15}, {"ОтдУказ", 7},   {"ЧленБр", 7},     {"ЧленБрОР", 7},
        {"ЕжМест", 7}};
    for (const auto& [stem, count] : families)
        for (int i = 1; i <= count; ++i) {
            // The number is zero-padded to two digits and put before the stem. For example, i = 3
            // with "МерыЭлУст" gives "03МерыЭлУст".
            const QString name = QStringLiteral("%1").arg(i, 2, 10, QChar(u'0')) +
                                 QString::fromUtf8(stem);
            EXPECT_NE(blank.find(name), nullptr) << name.toStdString();
        }
}

TEST(StandardBlank, SectionsStandWhereTheFormHasThem) {
    const StandardBlank blank;
    // Each section title is paired with the top at which it must be found.
    const std::map<QString, int> tops = {
        {QStringLiteral("НАРЯД - ДОПУСК №"), 67},
        {QStringLiteral("Ответственному руководителю работ"), 104},
        {QStringLiteral("поручается"), 236},
        {QStringLiteral("Работу начать: "), 313},
        {QStringLiteral("Работу закончить: "), 330},
        {QStringLiteral("Мероприятия по подготовке рабочих мест к выполнению работ"), 348},
        {QStringLiteral("Отдельные указания"), 653},
        {QStringLiteral("Регистрация целевого инструктажа, проводимого выдающим наряд-допуск"), 814},
        {QStringLiteral("Разрешение на подготовку рабочих мест и на допуск к выполнению работ"), 916},
        {QStringLiteral("Рабочие места подготовлены. Под напряжением остались:"), 1129},
        {QStringLiteral("Регистрация целевого инструктажа, проводимого допускающим при первичном "
                        "допуске"),
         1211},
        {QStringLiteral("Ежедневный допуск к работе и время ее окончания"), 1476},
        {QStringLiteral("Регистрация целевого инструктажа, проводимого ответственным "
                        "руководителем работ (производителем работ, наблюдающим)"),
         1685},
        {QStringLiteral("Изменения в составе бригады"), 1959},
        {QStringLiteral("Работа полностью закончена, бригада удалена, заземления, установленные "
                        "бригадой, сняты, сообщено (кому)"),
         2077},
        {QStringLiteral("Ответственный руководитель работ"), 2150},
    };
    for (const auto& [text, top] : tops) {
        const BlankRecord* r = blank.find(text);
        ASSERT_NE(r, nullptr) << text.toStdString();
        EXPECT_EQ(r->top, top) << text.toStdString();
    }
    // "Номер" shares the top of the title line, 67.
    EXPECT_EQ(blank.find(QStringLiteral("Номер"))->top, 67);
}

// The first line of each list starts after its caption, while later lines start at the left
// margin. 01БригадаСп ends at 152 + 599 = 751, and 02БригадаСп at 25 + 726 = 751, so both share
// the right edge.
TEST(StandardBlank, FirstLinesContinueTheirCaptions) {
    const StandardBlank blank;
    const BlankRecord* b1 = blank.find(QStringLiteral("01БригадаСп"));
    const BlankRecord* b2 = blank.find(QStringLiteral("02БригадаСп"));
    ASSERT_TRUE(b1 && b2);
    EXPECT_EQ(b1->left, 152);
    EXPECT_EQ(b1->width, 599);
    EXPECT_EQ(b2->left, 25);
    EXPECT_EQ(b2->width, 726);
    for (const char* stem : {"МестСодерж", "ОтдУказ"}) {
        const BlankRecord* first = blank.find(QStringLiteral("01") + QString::fromUtf8(stem));
        const BlankRecord* later = blank.find(QStringLiteral("02") + QString::fromUtf8(stem));
        ASSERT_TRUE(first && later) << stem;
        EXPECT_GT(first->left, later->left) << stem;
        EXPECT_EQ(first->left + first->width, later->left + later->width) << stem;
    }
}

// The first-admission register lists the brigade once whether or not a responsible manager is
// named: every "ЧленБрОР" lies wholly under the "ЧленБр" of the same number, drawn after it.
TEST(StandardBlank, ManagerBrigadeLiesUnderTheBrigade) {
    const StandardBlank blank;
    const auto records = blank.records();
    for (int i = 1; i <= 7; ++i) {
        const QString nn = QStringLiteral("%1").arg(i, 2, 10, QChar(u'0'));
        // Texts are compared for equality, so "01ЧленБр" never matches a "01ЧленБрОР" record.
        // under ends at the last ЧленБрОР match. over is the first ЧленБр found after a ЧленБрОР
        // has been seen.
        std::ptrdiff_t under = -1, over = -1;
        for (std::size_t k = 0; k < records.size(); ++k) {
            const QString text = records[k].textString();
            if (text == nn + QStringLiteral("ЧленБрОР"))
                under = std::ptrdiff_t(k);
            else if (under >= 0 && over < 0 && text == nn + QStringLiteral("ЧленБр"))
                over = std::ptrdiff_t(k);
        }
        ASSERT_GE(under, 0) << i;
        ASSERT_GT(over, under) << i;
        const BlankRecord& a = records[std::size_t(under)];
        const BlankRecord& b = records[std::size_t(over)];
        // 1211 and 1476 are the tops of the first-admission register and the daily admission
        // section, so the record lies between them.
        EXPECT_GT(a.top, 1211) << i;
        EXPECT_LT(a.top, 1476) << i;
        EXPECT_TRUE(QRect(b.left, b.top, b.width, b.height)
                        .contains(QRect(a.left, a.top, a.width, a.height)))
            << i;
    }
}

// The blank's source in the repository is the dump form with comments: building and dumping
// it gives its element lines back unchanged.
TEST(StandardBlank, DumpGivesTheSourceBack) {
    // The source is found relative to ZVQ_FIXTURES, and cleanPath resolves the ".." steps.
    QFile source(QDir::cleanPath(QStringLiteral(ZVQ_FIXTURES "/../../../../resources/blanks/standard.txt")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QStringList expected;
    // Empty lines and "#" comments are dropped, as build does, leaving the element lines only.
    for (const QString& line : QString::fromUtf8(source.readAll()).split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#'))
            expected << line;

    test::Sandbox box;
    QFile resource(kStandardBlankResource);
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QString path = box.write("standard.zvqb", resource.readAll());
    QProcess zvq;
    // The real executable is run, and its exit is waited for up to 30000 ms.
    zvq.start(QStringLiteral(ZVQ_BIN_DIR "/zvq"), {QStringLiteral("blank"), QStringLiteral("dump"), path});
    ASSERT_TRUE(zvq.waitForFinished(30000));
    EXPECT_EQ(zvq.exitCode(), 0);
    QStringList dumped = QString::fromUtf8(zvq.readAllStandardOutput()).split(u'\n');
    // Splitting on the final newline leaves an empty piece, which is removed along with any other
    // empty line.
    dumped.removeAll(QString());
    EXPECT_EQ(dumped, expected);
}

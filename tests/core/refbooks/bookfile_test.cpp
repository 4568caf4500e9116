#include "core/workspace/firstrun.h"
#include "core/base/cp1251.h"
#include "core/refbooks/bookfile.h"
#include "core/refbooks/completion.h"
#include "core/refbooks/keyboardlayout.h"

#include "support/bookfolders.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zvq;

namespace {

QString fixture(const char* name) {
    return QStringLiteral(ZVQ_FIXTURES "/") + name;
}

// "0:Группа|1:Запись" — each node as level:text, for short expectations.
QString outline(const BookTree& t) {
    QStringList parts;
    for (int i = 0; i < t.size(); ++i)
        parts << QString::number(t.level(i)) + u':' + t.text(i);
    return parts.join(u'|');
}

BookTree treeOf(std::initializer_list<std::pair<int, const char*>> nodes) {
    BookTree t;
    for (const auto& [level, text] : nodes)
        t.append(QString::fromUtf8(text), level);
    return t;
}

BookLoad parse(const char* utf8) {
    return parseBook(cp1251::encode(QString::fromUtf8(utf8)));
}

} // namespace

TEST(BookFile, ReadingRules) {
    struct Case {
        const char* file;
        const char* outline;
        const char* error;
    } cases[] = {
        // depths 0,1,2,1,0: a group whose entry has a child, a second entry, a second group
        {"a\r\n\tb\r\n\t\tc\r\n\td\r\ne\r\n", "0:a|1:b|2:c|1:d|0:e", ""},
        // the first line is top level whatever its depth; the next may go one deeper
        {"\t\tfirst\r\n\tsecond\r\n", "0:first|1:second", ""},
        // a line more than one level deeper stops the reading; the nodes before stay
        {"a\r\n\t\tdeep\r\nnot read\r\n", "0:a", "Invalid level (2) for item \"deep\""},
        {"\t\tx\r\n\t\ty\r\n", "0:x", "Invalid level (2) for item \"y\""},
        // shallower lines go to the ancestor at their depth
        {"a\r\n\tb\r\n\t\tc\r\n\t\t\td\r\n\te\r\n\t\tf\r\ng", "0:a|1:b|2:c|3:d|1:e|2:f|0:g", ""},
        // only tabs count; blanks after them are text, trailing blanks stay
        {"a\r\n\t  b  \r\n \tc\r\n", "0:a|1:  b  |0: \tc", ""},
        // empty lines are empty top-level nodes; a tab-only line is an empty entry
        {"\r\na\r\n\t\r\n\r\n", "0:|0:a|1:|0:", ""},
        // line ends: CR LF, lone CR, lone LF, CR before CR LF; a last line without end
        {"a\rb\nc\r\n\r\r\nd", "0:a|0:b|0:c|0:|0:|0:d", ""},
        {"", "", ""},
        {"\r\n", "0:", ""},
    };
    for (const Case& c : cases) {
        const BookLoad load = parse(c.file);
        EXPECT_EQ(outline(load.tree), QString::fromUtf8(c.outline)) << c.file;
        EXPECT_EQ(load.error, QString::fromUtf8(c.error)) << c.file;
    }
}

TEST(BookFile, FilesOfAnotherProgramLoadAndSaveBackUnchanged) {
    test::Sandbox box;
    const QByteArray canonical = test::readAll(fixture("canonical"));
    ASSERT_FALSE(canonical.isEmpty());
    const BookLoad reference = loadBook(fixture("canonical"));
    ASSERT_TRUE(reference.error.isEmpty());
    EXPECT_EQ(outline(reference.tree),
              QStringLiteral("0:Группа 1|1:Запись 1.1 |2:Подзапись|3:Ещё глубже  |4:Самый низ|"
                             "1:  с пробелами после табуляции|0:|0:Группа 2|1:Запись 2.1|"
                             "0:Latin Group|1:latin entry"));

    // Other line ends and a missing last end give the same tree, saved in our form.
    for (const char* name : {"canonical", "lone_lf", "mixed_endings"}) {
        const BookLoad load = loadBook(fixture(name));
        EXPECT_TRUE(load.error.isEmpty()) << name;
        EXPECT_EQ(load.tree, reference.tree) << name;
        const QString out = box.path() + QStringLiteral("/Sprav_1");
        ASSERT_TRUE(saveBook(out, load.tree));
        EXPECT_EQ(test::readAll(out), canonical) << name;
    }

    const BookLoad broken = loadBook(fixture("level_error"));
    EXPECT_EQ(outline(broken.tree), QStringLiteral("0:Группа|1:Запись"));
    EXPECT_EQ(broken.error, QStringLiteral("Invalid level (3) for item \"Слишком глубоко\""));

    EXPECT_EQ(outline(loadBook(fixture("first_line_deep")).tree),
              QStringLiteral("0:Первая|1:Вторая"));

    // A missing file is an empty book without an error.
    const BookLoad missing = loadBook(box.path() + QStringLiteral("/Sprav_9"));
    EXPECT_TRUE(missing.tree.empty());
    EXPECT_TRUE(missing.error.isEmpty());
}

TEST(BookFile, SavingKeepsTheTreeReadable) {
    // Texts that would break a line or change its depth are written with blanks instead.
    BookTree t = treeOf({{0, "группа"}, {1, ""}, {1, "  два  пробела  "}});
    t.append(QStringLiteral("\tтаб\r\nперевод"), 1);
    t.append(QStringLiteral("символ вне кодировки \u4e2d"), 0);
    const QByteArray bytes = serializeBook(t);
    EXPECT_EQ(cp1251::decode(bytes),
              QStringLiteral("группа\r\n\t\r\n\t  два  пробела  \r\n\t таб  перевод\r\n"
                             "символ вне кодировки ?\r\n"));
    const BookLoad back = parseBook(bytes);
    EXPECT_EQ(back.tree.size(), t.size());
    EXPECT_EQ(outline(back.tree).section(u'|', 0, 2), outline(t).section(u'|', 0, 2));

    EXPECT_TRUE(serializeBook(BookTree()).isEmpty());
    // A save into a folder that does not exist fails and says so.
    EXPECT_FALSE(saveBook(QStringLiteral("/nonexistent-folder/Sprav_1"), t));
}

TEST(BookFile, Utf8WithByteOrderMarkIsRead) {
    const BookLoad load =
        parseBook(QByteArray("\xEF\xBB\xBF") + QStringLiteral("Группа\n\tЗапись").toUtf8());
    EXPECT_EQ(outline(load.tree), QStringLiteral("0:Группа|1:Запись"));
}

TEST(BookFile, OversizedFilesAreReadOnlyInPart) {
    test::Sandbox box;
    const QString many = box.write(QStringLiteral("many"), QByteArray(kMaxBookLines + 100, '\n'));
    EXPECT_EQ(loadBook(many).tree.size(), kMaxBookLines);
    EXPECT_EQ(bookLines(test::readAll(many)).size(), kMaxBookLines);
    const QString huge = box.write(QStringLiteral("huge"), QByteArray(kMaxBookBytes + 4096, 'x'));
    const BookLoad load = loadBook(huge);
    ASSERT_EQ(load.tree.size(), 1);
    EXPECT_EQ(load.tree.text(0).size(), kMaxBookBytes);
}

TEST(BookFile, BooksAndCaptions) {
    EXPECT_EQ(bookPath(QStringLiteral("/data/"), 10), QStringLiteral("/data/Sprav_10"));
    EXPECT_EQ(scratchPath(QStringLiteral("/opts/")), QStringLiteral("/opts/tvtmp"));
    EXPECT_EQ(listCaption(2), QStringLiteral("Справочник: Персонал"));
    EXPECT_EQ(editorCaption(8),
              QStringLiteral(" Справочник: Что должно быть отключено и где заземлено"));
    EXPECT_EQ(listCaption(10),
              QStringLiteral("Справочник: Что должно быть изолировано (ограждено)"));
    EXPECT_TRUE(listCaption(0).isEmpty());
    EXPECT_TRUE(editorCaption(11).isEmpty());
}

TEST(DefaultBooks, ParseIntoTheDescribedTreesAndSaveBackByteForByte) {
    for (int n = 1; n <= 8; ++n) {
        const QByteArray bytes = defaultBook(n);
        ASSERT_FALSE(bytes.isEmpty()) << n;
        const BookLoad load = parseBook(bytes);
        EXPECT_TRUE(load.error.isEmpty()) << n;
        EXPECT_EQ(serializeBook(load.tree), bytes) << n;
    }
    EXPECT_TRUE(defaultBook(9).isEmpty());

    EXPECT_EQ(outline(parseBook(defaultBook(1)).tree),
              QStringLiteral("0:Организация|1:Центральные сети|0:Подразделения|"
                             "1:Подразделение 1|1:Подразделение 2"));

    const BookTree persons = parseBook(defaultBook(2)).tree;
    QStringList groups;
    for (int g : persons.children(-1))
        groups << persons.text(g) + u'/' + QString::number(persons.children(g).size());
    EXPECT_EQ(groups.join(u','), QStringLiteral("Ответственные лица 1/5,Ответственные лица 2/5,"
                                                "Члены бригад 1/10,Члены бригад 2/9,ОДС/4"));
    for (int e : persons.children(persons.children(-1).back()))
        EXPECT_TRUE(persons.text(e).startsWith(QStringLiteral("Диспетчер ОДС")));

    const BookTree specialities = parseBook(defaultBook(3)).tree;
    EXPECT_EQ(specialities.children(-1).size(), 10u);
    EXPECT_EQ(specialities.size(), 10);

    // "пс 110 кв \"п" finds the group of the station "Прекрасная", not its entries.
    const BookTree stations = parseBook(defaultBook(4)).tree;
    const int found = findnode(stations, QStringLiteral("пс 110 кв \"п"));
    EXPECT_EQ(found, 3);
    EXPECT_EQ(stations.text(found), QStringLiteral("ПС 110 кВ \"Прекрасная\""));
    EXPECT_TRUE(stations.hasChildren(found));

    EXPECT_EQ(outline(parseBook(defaultBook(6)).tree),
              QStringLiteral("0:Здесь могут быть типичные указания для разных видов работ"));

    const BookTree places = parseBook(defaultBook(7)).tree;
    EXPECT_EQ(places.text(findnode(places, QStringLiteral("ТП"))),
              QStringLiteral("ТП 100 РУ 10 кВ"));
}

TEST(BookTree, Findnode) {
    const BookTree t = treeOf({{0, "Группа"},
                               {1, "Ёлка Зеленая"},
                               {1, "ёлка синяя"},
                               {0, "Latin GROUP"},
                               {1, "Ї кириллица"}});
    struct Case {
        const char* text;
        int index;
    } cases[] = {
        {"", -1},           {"гРУП", 0}, {"ЁЛКА", 1},          {"ёлка с", 2}, {"latin g", 3},
        {"LATIN group", 3}, {"ї", 4},    {"Группа и ещё", -1}, {"лка", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findnode(t, QString::fromUtf8(c.text)), c.index) << c.text;
    EXPECT_EQ(findnode(BookTree(), QStringLiteral("a")), -1);
}

TEST(BookTree, EditingOperations) {
    const BookTree base = treeOf(
        {{0, "A"}, {1, "a1"}, {1, "a2"}, {2, "a2x"}, {1, "a3"}, {0, "B"}, {1, "b1"}, {0, "C"}});
    struct Move {
        int node, target, result;
        const char* outline;
    } moves[] = {
        // an entry onto an entry: just before it, as its sibling
        {4, 1, 1, "0:A|1:a3|1:a1|1:a2|2:a2x|0:B|1:b1|0:C"},
        {6, 1, 1, "0:A|1:b1|1:a1|1:a2|2:a2x|1:a3|0:B|0:C"},
        // onto a group: its first child, descendants following at their new depth
        {2, 5, 4, "0:A|1:a1|1:a3|0:B|1:a2|2:a2x|1:b1|0:C"},
        {0, 5, 1, "0:B|1:A|2:a1|2:a2|3:a2x|2:a3|1:b1|0:C"},
        // onto a top-level entry: before it at the top level
        {2, 7, 5, "0:A|1:a1|1:a3|0:B|1:b1|0:a2|1:a2x|0:C"},
        {0, 7, 2, "0:B|1:b1|0:A|1:a1|1:a2|2:a2x|1:a3|0:C"},
        {6, 7, 6, "0:A|1:a1|1:a2|2:a2x|1:a3|0:B|0:b1|0:C"},
        // onto itself or its own descendants: refused
        {2, 2, -1, nullptr},
        {2, 3, -1, nullptr},
        {0, 3, -1, nullptr},
    };
    for (const Move& m : moves) {
        BookTree t = base;
        EXPECT_EQ(t.move(m.node, m.target), m.result) << m.node << "->" << m.target;
        EXPECT_EQ(outline(t), m.outline ? QString::fromUtf8(m.outline) : outline(base))
            << m.node << "->" << m.target;
    }

    BookTree t = base;
    EXPECT_EQ(t.addChild(2, QStringLiteral("new")), 4);
    const int top = t.addChild(-1, QStringLiteral("top"));
    EXPECT_EQ(top, t.size() - 1);
    EXPECT_EQ(t.insertFirst(QStringLiteral("first")), 0);
    EXPECT_EQ(outline(t),
              QStringLiteral("0:first|0:A|1:a1|1:a2|2:a2x|2:new|1:a3|0:B|1:b1|0:C|0:top"));
    t.remove(1);
    EXPECT_EQ(outline(t), QStringLiteral("0:first|0:B|1:b1|0:C|0:top"));
    EXPECT_EQ(base.parent(3), 2);
    EXPECT_EQ(base.parent(5), -1);
    EXPECT_EQ(base.children(0), (std::vector<int>{1, 2, 4}));
    // Ids stay with their nodes through a move.
    t = base;
    const quint32 id = t.id(2);
    t.move(2, 5);
    EXPECT_EQ(t.indexOfId(id), 4);
}

TEST(BookTree, Sorting) {
    QCollator collator = bookCollator();
    const BookTree base = treeOf({{0, "яблоки"},
                                  {1, "в"},
                                  {1, "Б"},
                                  {2, "z"},
                                  {2, "a"},
                                  {1, "а"},
                                  {0, "Груши"},
                                  {0, "арбуз"}});
    BookTree one = base;
    one.sortChildren(0, collator); // one level only: the grandchildren keep their order
    EXPECT_EQ(outline(one), QStringLiteral("0:яблоки|1:а|1:Б|2:z|2:a|1:в|0:Груши|0:арбуз"));

    BookTree all = base;
    all.sortAll(collator);
    EXPECT_EQ(outline(all), QStringLiteral("0:арбуз|0:Груши|0:яблоки|1:а|1:Б|2:a|2:z|1:в"));

    BookTree entry = base;
    entry.sortChildren(7, collator); // an entry without children: nothing changes
    EXPECT_EQ(entry, base);
}

TEST(BookTree, EditedText) {
    struct Case {
        const char* typed;
        const char* result;
    } cases[] = {
        {"", " . . . "},
        {"   ", " "},
        {"a  b   c", "a b c"},
        {" края  ", " края "},
        {"без изменений", "без изменений"},
        {"\t", "\t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editedText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.result)) << c.typed;
}

TEST(KeyboardLayout, LatinKeysBecomeTheCyrillicLettersInTheSamePlace) {
    struct Case {
        const char* typed;
        const char* result;
    } cases[] = {
        {"lj", "до"},       {"LJ", "ДО"},   {"ntcn", "тест"}, {"[]", "хъ"},
        {";'", "жэ"},       {",./", "бю."}, {"0.4", "0ю4"},   {"{}:\"<>?", "{}:\"<>?"},
        {"ТП 10", "ТП 10"}, {"`~1", "`~1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(latintocyr(QString::fromUtf8(c.typed)), QString::fromUtf8(c.result)) << c.typed;
}

TEST(Completion, FirstTrimmedLineThatBeginsWithTheTextCaseIgnored) {
    const BookLines lines(QStringList{QStringLiteral("Группа"), QStringLiteral("\t  Доска  "),
                                      QStringLiteral("\tдом"), QStringLiteral("\tДОМ 2"),
                                      QStringLiteral("\tTrailing\t")});
    struct Case {
        const char* search;
        const char* result; // nullptr: no candidate
    } cases[] = {
        {"до", "Доска"},       {"дом", "дом"},      {"ДОМ ", "ДОМ 2"}, {"гр", "Группа"},
        {"trail", "Trailing"}, {"доскаа", nullptr}, {"\t", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> got = lines.complete(QString::fromUtf8(c.search));
        if (c.result)
            EXPECT_EQ(got.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.result))
                << c.search;
        else
            EXPECT_FALSE(got.has_value()) << c.search;
    }
    EXPECT_FALSE(BookLines().complete(QStringLiteral("a")).has_value());
}

// The text as typed is looked for first, and its reading through the Latin layout only
// when no line begins with it: punctuation typed in the Russian layout stays punctuation,
// Latin keys still find Cyrillic lines.
TEST(Completion, TheTextAsTypedComesBeforeItsLatinLayoutReading) {
    const BookLines lines(QStringList{
        QStringLiteral("Дом культуры"),
        QStringLiteral("  ВЛ 0ю4 Ф. 2"),
        QStringLiteral("\tВЛ 0.4 кВ Ф. 1"),
        QStringLiteral("ljv"),
        QStringLiteral("Ф, 2 ВЛ 10 кВ "),
    });
    struct Case {
        const char* typed;
        const char* candidate; // "" for none
    } cases[] = {
        {"ВЛ 0.", "ВЛ 0.4 кВ Ф. 1"}, // not "ВЛ 0ю", though that line comes first
        {"вл 0.4 КВ", "ВЛ 0.4 кВ Ф. 1"},
        {"ВЛ 0ю", "ВЛ 0ю4 Ф. 2"},
        {"Ф, 2", "Ф, 2 ВЛ 10 кВ"},
        {"lj", "ljv"},            // as typed, though "до" begins an earlier line
        {"ljv ", "Дом культуры"}, // nothing begins with it: read as "дом "
        {"LJV RE", "Дом культуры"},
        {"lji", ""},
        {"ВЛ 0,", ""},
    };
    for (const Case& c : cases) {
        const std::optional<QString> found = lines.completeTyped(QString::fromUtf8(c.typed));
        if (*c.candidate)
            EXPECT_EQ(found, std::optional(QString::fromUtf8(c.candidate))) << c.typed;
        else
            EXPECT_EQ(found, std::nullopt) << c.typed;
    }
    EXPECT_EQ(BookLines().completeTyped(QStringLiteral("a")), std::nullopt);
}

#include "core/render/positiongrammar.h"

#include "core/render/cyrillic.h"
#include "core/render/padeg.h"
#include "core/render/wordshape.h"

#include <QSet>

#include <string_view>

namespace zvq::positiongrammar {

using cyrillic::folded;
using cyrillic::isLower;
using cyrillic::isVowel;
using cyrillic::Shape;
using cyrillic::shapeOf;
using cyrillic::vowelCount;
using cyrillic::withEnding;
using valuetokens::Changes;
using valuetokens::Token;

namespace {

// ---------------------------------------------------------------------------------------
// Word parts.

bool isPlainWord(QStringView w) {
    const Shape s = shapeOf(w);
    return s == Shape::Lower || s == Shape::Title;
}

QStringView lastPart(QStringView w) {
    return w.mid(w.lastIndexOf(u'-') + 1);
}

QStringView firstPart(QStringView w) {
    const qsizetype hyphen = w.indexOf(u'-');
    return hyphen < 0 ? w : w.left(hyphen);
}

// Words separated by single blanks.
QSet<QString> wordSet(std::u16string_view words) {
    QSet<QString> out;
    for (QStringView w : QStringView(words.data(), qsizetype(words.size())).split(u' '))
        out.insert(w.toString());
    return out;
}

// ---------------------------------------------------------------------------------------
// The words positions are made of in electrical networks. A position of these words may
// stand alone or before a bare surname; elsewhere (a position before initials or a full
// name) any noun of the right shape is read as the head. They also tell a position word
// in capitals (МАСТЕР) from an abbreviation (ОДС).

const QSet<QString>& positionNouns() {
    static const QSet<QString> set =
        wordSet(u"электромонтер монтер электромонтажник монтажник "
                u"электрослесарь слесарь мастер прораб начальник заместитель "
                u"помощник инженер диспетчер водитель шофер машинист "
                u"стропальщик электросварщик сварщик электрогазосварщик "
                u"газосварщик техник механик электромеханик энергетик электрик "
                u"бригадир руководитель производитель исполнитель персонал "
                u"оператор специалист технолог лаборант кладовщик тракторист "
                u"крановщик экскаваторщик бульдозерист наладчик "
                u"электроналадчик релейщик линейщик кабельщик испытатель "
                u"контролер инспектор ревизор директор член представитель "
                u"председатель работник сотрудник верхолаз такелажник "
                u"изолировщик аккумуляторщик обходчик связист геодезист "
                u"метролог механизатор моторист грузчик охранник сторож "
                u"вальщик дефектоскопист");
    return set;
}

// Adjectives that are a position by themselves ("Дежурный Ильин Т.С.").
const QSet<QString>& positionAdjectiveNouns() {
    static const QSet<QString> set =
        wordSet(u"дежурный рабочий разнорабочий допускающий наблюдающий "
                u"выдающий заведующий управляющий ответственный уполномоченный");
    return set;
}

// Adjectives that lead a position ("старший мастер"), for telling them in capitals.
const QSet<QString>& positionAdjectives() {
    static const QSet<QString> set =
        wordSet(u"старший младший главный ведущий оперативный сменный "
                u"технический первый второй ремонтный выездной линейный "
                u"кабельный участковый районный сетевой командированный "
                u"диспетчерский обслуживающий эксплуатационный "
                u"производственный электротехнический");
    return set;
}

// Abbreviated adjectives before the head noun ("Ст. мастер", "Эл. монтер").
const QSet<QString>& adjectiveAbbreviations() {
    static const QSet<QString> set = wordSet(u"ст. стар. гл. вед. мл. эл. ген. тех. дежурн. опер.");
    return set;
}

// Words of a consonant shape that never head a position.
const QSet<QString>& functionWords() {
    static const QSet<QString> set = wordSet(u"под над без через перед");
    return set;
}

// A part shorter than three letters: a word cut short with a hyphen ("Нач-к", "зам-ль")
// or a word too short to be a position ("по", "Не").
bool hasShortPart(QStringView w) {
    qsizetype start = 0;
    while (true) {
        const qsizetype hyphen = w.indexOf(u'-', start);
        if ((hyphen < 0 ? w.size() : hyphen) - start < 3)
            return true;
        if (hyphen < 0)
            return false;
        start = hyphen + 1;
    }
}

// A word a position may be made of: in small letters or capitalised; in capitals when it
// is a known position word or too long for an abbreviation (ЭКОНОМИСТ, not ОДС or СДТУ).
bool isPositionWord(QStringView w) {
    const Shape s = shapeOf(w);
    if (s == Shape::Other || hasShortPart(w))
        return false;
    return s != Shape::Upper || isKnownNoun(w) || isKnownAdjective(w) ||
           (w.size() >= 6 && vowelCount(w) >= 2);
}

bool isAdjective(QStringView w) {
    if (!isPositionWord(w))
        return false;
    const QStringView last = lastPart(w);
    const QString f = last.toString().toLower();
    return last.size() >= 4 && (f.endsWith(u"ый") || f.endsWith(u"ий") || f.endsWith(u"ой"));
}

// A masculine noun in the nominative: ends in a consonant, -ь, or -й after a vowel
// (adjectives in -ый, -ий, -ой are told apart before).
bool isNounPart(QStringView part) {
    if (part.size() < 3 || functionWords().contains(folded(part)))
        return false;
    const QChar last = part.back().toLower();
    if (last == u'ь')
        return true;
    if (last == u'й')
        return isVowel(part[part.size() - 2]);
    return isLower(last) && !isVowel(last) && last != u'ъ';
}

// Masculine adjective: -ый, -ой → -ому; -ий → -ому after к, г, х, else -ему. In a
// hyphenated adjective only the last part declines (оперативно-выездной →
// оперативно-выездному).
QString adjectiveDative(QStringView w) {
    const QString f = folded(lastPart(w));
    QString ending = QStringLiteral("ому");
    if (f == u"третий") {
        ending = QStringLiteral("ьему");
    } else if (f.endsWith(u"ий")) {
        const QChar stem = f[f.size() - 3];
        if (stem != u'к' && stem != u'г' && stem != u'х')
            ending = QStringLiteral("ему");
    }
    return withEnding(w, 2, ending);
}

// Brackets and quotes: what they hold is kept as written.
class Enclosure {
public:
    // True when the token is inside or touches brackets or quotes.
    bool holds(QStringView token) {
        bool touched = depth_ > 0 || quoted_;
        for (QChar c : token) {
            switch (c.unicode()) {
            case u'(':
            case u'[':
            case u'«':
            case u'„':
            case u'“':
                ++depth_;
                touched = true;
                break;
            case u')':
            case u']':
            case u'»':
            case u'”':
                depth_ = depth_ > 0 ? depth_ - 1 : 0;
                touched = true;
                break;
            case u'"':
                quoted_ = !quoted_;
                touched = true;
                break;
            default:
                break;
            }
        }
        return touched;
    }

private:
    int depth_ = 0;
    bool quoted_ = false;
};

} // namespace

bool isKnownNoun(QStringView w) {
    const QString f = folded(firstPart(w));
    return positionNouns().contains(f) || (f.startsWith(u"электро") && f.size() > 8);
}

bool isKnownAdjective(QStringView w) {
    const QString f = folded(lastPart(w));
    return positionAdjectives().contains(f) || positionAdjectiveNouns().contains(f);
}

bool isHeadNoun(QStringView w) {
    return isPositionWord(w) && isNounPart(firstPart(w));
}

QString nounDative(QStringView w) {
    QString out;
    qsizetype start = 0;
    while (true) {
        const qsizetype hyphen = w.indexOf(u'-', start);
        const QStringView part = w.mid(start, hyphen < 0 ? -1 : hyphen - start);
        out += isNounPart(part) ? padeg::dativeMasculineNoun(part) : part.toString();
        if (hyphen < 0)
            return out;
        out += u'-';
        start = hyphen + 1;
    }
}

std::optional<PositionReading> readPosition(const QList<Token>& tokens, qsizetype end) {
    PositionReading r;
    bool beforeHead = true, sawAdjective = false, sawKept = false, knownAdjective = false;
    Enclosure enclosure;
    for (qsizetype i = 0; i < end; ++i) {
        const Token& t = tokens[i];
        if (enclosure.holds(t.text)) {
            sawKept = true;
            continue;
        }
        if (!beforeHead)
            continue;
        const QStringView w = t.core;
        if (isAdjective(w)) {
            r.changes.append({i, t.withTrail(adjectiveDative(w))});
            sawAdjective = true;
            knownAdjective = positionAdjectiveNouns().contains(folded(lastPart(w)));
            r.strangeAdjective |= shapeOf(w) != Shape::Lower && !isKnownAdjective(w);
            continue;
        }
        if (isHeadNoun(w)) {
            r.changes.append({i, t.withTrail(nounDative(w))});
            r.known = isKnownNoun(w);
            beforeHead = false;
            continue;
        }
        // "Ст.мастер", "эл.слесарь": an abbreviation glued to the head noun.
        const qsizetype dot = w.lastIndexOf(u'.');
        if (dot > 0 && dot + 1 < w.size()) {
            const QStringView tail = w.mid(dot + 1);
            if (shapeOf(tail) == Shape::Lower && isNounPart(firstPart(tail))) {
                r.changes.append({i, t.withTrail(w.left(dot + 1).toString() + nounDative(tail))});
                r.known = isKnownNoun(tail);
                beforeHead = false;
                continue;
            }
        }
        if (adjectiveAbbreviations().contains(folded(w))) {
            sawKept = true;
            continue;
        }
        if (isPlainWord(w) && !hasShortPart(w)) {
            // A complement or a preposition after adjectives or abbreviations ("Дежурный
            // по ПС", "Зам. начальника"); anything else is not a position we can read.
            if (!sawAdjective && !sawKept)
                return std::nullopt;
            beforeHead = false;
            continue;
        }
        // An abbreviation, number, group mark or foreign word. Cut short it stands for the
        // head noun itself ("Зам.", "Нач-к", "И.о."); otherwise (ОДС, 110, IV) the head may
        // still follow.
        sawKept = true;
        if (w.contains(u'.') || (shapeOf(w) != Shape::Other && hasShortPart(w)))
            beforeHead = false;
    }
    if (beforeHead && sawAdjective)
        r.known = knownAdjective;
    return r;
}

std::optional<Changes> crewAlone(const QList<Token>& tokens) {
    static const QSet<QString> crews = wordSet(u"бригада смена");
    Changes changes;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const QStringView w = t.core;
        if (shapeOf(w) == Shape::Other)
            return std::nullopt;
        const auto put = [&](qsizetype cut, const QString& ending) {
            changes.append({i, t.withTrail(withEnding(w, cut, ending))});
        };
        const QString f = folded(lastPart(w));
        if (crews.contains(f)) {
            put(1, QStringLiteral("е"));
            return changes;
        }
        if (f.size() < 4 || !(f.endsWith(u"ая") || f.endsWith(u"яя")))
            return std::nullopt;
        const QChar stem = f[f.size() - 3];
        const bool soft =
            f.endsWith(u"яя") || stem == u'ж' || stem == u'ш' || stem == u'ч' || stem == u'щ';
        put(2, soft ? QStringLiteral("ей") : QStringLiteral("ой"));
    }
    return std::nullopt;
}

} // namespace zvq::positiongrammar

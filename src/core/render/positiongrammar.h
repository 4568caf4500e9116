#pragma once

#include "core/render/valuetokens.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Positions before a name or by themselves ("Старший мастер", "Инженер-электрик",
// "Дежурный по ПС"): which words make one and how it goes into the dative.
namespace zvq::positiongrammar {

// A word of the known positions: a noun (by its first part, so "Мастер-наладчик" counts)
// or an adjective that leads a position or stands for one (by its last part).
bool isKnownNoun(QStringView w);
bool isKnownAdjective(QStringView w);

// A word that can head a position: a masculine noun in the nominative, of a position's
// shape.
bool isHeadNoun(QStringView w);

// Every noun part of a compound declines (инженер-электрик → инженеру-электрику).
QString nounDative(QStringView w);

struct PositionReading {
    valuetokens::Changes changes;
    bool known = false; // the head (or the adjective standing for it) is a known position word
    // A capitalised adjective of no position ("Жуковский мастер"): as likely a surname
    // followed by a position.
    bool strangeAdjective = false;
};

// Reads tokens [0, end) as a position: leading adjectives and the head noun decline, the
// rest of the position stays. Empty when the words do not start like a position (a
// feminine or plural word first: "Бригада Иванова И.И." is someone's brigade).
std::optional<PositionReading> readPosition(const QList<valuetokens::Token>& tokens, qsizetype end);

// A crew rather than a person: "Оперативно-выездная бригада" → "Оперативно-выездной
// бригаде". Feminine adjectives, then the crew noun; the rest stays.
std::optional<valuetokens::Changes> crewAlone(const QList<valuetokens::Token>& tokens);

} // namespace zvq::positiongrammar

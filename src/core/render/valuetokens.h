#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// The value as blank-separated tokens, so that it is rebuilt with its own blanks.
namespace zvq::valuetokens {

struct Token {
    qsizetype start = 0;
    QStringView text;
    QStringView core; // without a trailing comma, semicolon or colon

    QString withTrail(const QString& declinedCore) const {
        return declinedCore + text.mid(core.size()).toString();
    }
};

QList<Token> tokensOf(QStringView value);

using Changes = QList<std::pair<qsizetype, QString>>; // token index → new text

QString rebuilt(QStringView value, const QList<Token>& tokens, Changes changes);

} // namespace zvq::valuetokens

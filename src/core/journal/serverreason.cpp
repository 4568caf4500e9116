/*
 * Turns libpq's error text into a ServerReason. Empty text, and any text holding a Cyrillic
 * character, passes through as `said` with no detail. A missing database or role is named using
 * the quoted name lifted from the text. Otherwise the first entry of a fixed table whose English
 * fragment occurs supplies the program's sentence, and libpq's folded text is kept as the detail.
 */
#include "core/journal/serverreason.h"

#include <QRegularExpression>

namespace zvq {

ServerReason ServerReason::of(const QString& libpqText) {
    // Folding tabs and line breaks into single blanks keeps the detail on one line and lets
    // fragments match across libpq's multi-line messages.
    const QString raw = libpqText.simplified();
    // A sentence of the program's own (a deadline that passed, a step that failed) is said as it is.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    if (raw.isEmpty() || cyrillic.match(raw).hasMatch())
        return {raw, {}};
    static const QRegularExpression database(QStringLiteral("database \"([^\"]*)\" does not exist"));
    static const QRegularExpression role(QStringLiteral("role \"([^\"]*)\" does not exist"));
    // These checks run before the cause table so the user learns which name is missing: 'database
    // "x" does not exist' gives a sentence naming x.
    if (const auto m = database.match(raw); m.hasMatch())
        return {QStringLiteral("базы данных «%1» на сервере нет").arg(m.captured(1)), raw};
    if (const auto m = role.match(raw); m.hasMatch())
        return {QStringLiteral("пользователя «%1» на сервере нет").arg(m.captured(1)), raw};
    static const struct {
        const char* text;
        const char* said;
    } causes[] = {
        {"Connection refused", "сервер не принимает соединения: неверны адрес или порт, или сервер не запущен"},
        {"could not translate host name", "имя сервера не найдено"},
        {"Name or service not known", "имя сервера не найдено"},
        {"Temporary failure in name resolution", "имя сервера не найдено: служба имён не отвечает"},
        {"timeout expired", "сервер не ответил вовремя"},
        {"Connection timed out", "сервер не ответил вовремя"},
        {"password authentication failed", "сервер не принял пароль"},
        {"no password supplied", "сервер требует пароль"},
        {"No route to host", "сервер недоступен по сети"},
        {"Network is unreachable", "сеть до сервера недоступна"},
        {"No such file or directory", "сервер не найден: на этом компьютере нет его сокета"},
        {"server closed the connection unexpectedly", "сервер неожиданно закрыл соединение"},
        {"Connection reset by peer", "соединение с сервером разорвано"},
    };
    // Entries are tried in order and the first one found wins, regardless of case; with no match,
    // libpq's text itself becomes `said` and the detail stays empty.
    for (const auto& c : causes)
        if (raw.contains(QLatin1String(c.text), Qt::CaseInsensitive))
            return {QString::fromUtf8(c.said), raw};
    return {raw, {}};
}

QString ServerReason::text() const {
    // An empty detail means `said` already is libpq's text, so nothing is appended.
    return detail.isEmpty() ? said : said + QStringLiteral("\r\nПодробности: ") + detail;
}

} // namespace zvq

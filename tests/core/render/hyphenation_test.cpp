#include "core/render/hyper.h"

#include <QString>
#include <gtest/gtest.h>

using zvq::mayHyphenateAfter;

namespace {

// The text with a hyphen after every position where it may be broken.
QString marked(const QString& text) {
    QString out;
    for (qsizetype p = 1; p <= text.size(); ++p) {
        out += text[p - 1];
        if (mayHyphenateAfter(text, p))
            out += u'|';
    }
    return out;
}

} // namespace

TEST(Hyper, BreakPoints) {
    const char* cases[] = {
        "элект|ро|ус|та|но|вок",
        "за|зем|лить",
        "под|раз|де|ле|ние",
        "ру|ко|во|ди|тель",
        "бри|га|ды",
        "Элект|ро|ус|та|но|вок",
        "ЗА|ЗЕМ|ЛИТЬ", // a soft sign in capitals does not start a line either
        "подъ|езд",
        "разъ|еди|ни|тель",
        "семья",
        "за|ме|на элект|ро|ус|та|но|вок", // words of one text, scanned from its start
        "на|ряд-до|пуск",
        "ПС-110 кВ",
        "",
    };
    for (const char* c : cases) {
        const QString expected = QString::fromUtf8(c);
        EXPECT_EQ(marked(QString(expected).remove(u'|')).toStdString(), c);
    }
}

TEST(Hyper, PositionsOutsideTheTextAreNeverBreaks) {
    const QString word = QStringLiteral("электроустановок");
    for (qsizetype p : {qsizetype(-1), qsizetype(0), word.size(), word.size() + 1, qsizetype(1000)})
        EXPECT_FALSE(mayHyphenateAfter(word, p)) << p;
    EXPECT_FALSE(mayHyphenateAfter(u"", 1));
}

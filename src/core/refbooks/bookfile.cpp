/*
 * Converts reference book files to and from BookTree. Bytes are decoded as UTF-8 after a byte
 * order mark, and as Windows-1251 otherwise. They are then split into at most kMaxBookLines lines,
 * and each line's leading tabs give the node's depth. parseBook stops at the first line that is
 * more than one level deeper than the line before it, and reports that line. serializeBook writes
 * the reverse, always in Windows-1251 with CR LF, after writableText removes whatever would split
 * a line or change its depth. Paths and captions for books 1..10 are built here too.
 */
#include "core/refbooks/bookfile.h"

#include "core/base/cp1251.h"
#include "core/base/savefile.h"

namespace zvq {
namespace {

const char* const kCaptions[kBookCount] = {
    "Подразделения",
    "Персонал",
    "Специальности",
    "Электроустановки",
    "Виды работ",
    "Отдельные указания",
    "Где нужны меры безопасности",
    "Что должно быть отключено и где заземлено",
    "Категории работ",
    "Что должно быть изолировано (ограждено)",
};

QString decodeBook(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    return cp1251::decode(bytes);
}

// Calls `line` for each line of the text, at most kMaxBookLines times; stops early when
// `line` returns false.
template <typename F> void forEachLine(QStringView text, F line) {
    qsizetype start = 0;
    int count = 0;
    const qsizetype n = text.size();
    while (start < n && count < kMaxBookLines) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        ++count;
        if (!line(text.mid(start, end - start)))
            return;
        // CR LF counts as one break, while a lone CR or LF each ends a line: "a\r\nb" gives "a"
        // and "b", and "a\r\rb" has an empty middle line. A trailing break adds no empty last
        // line, because start then reaches n.
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

// Characters that would split a node's line or change its depth in the file.
QString writableText(const QString& text) {
    QString out = text;
    out.replace(u'\r', u' ').replace(u'\n', u' ');
    // Only the leading run of tabs is turned into blanks, since only that run is read back as
    // depth; inner tabs stay.
    for (qsizetype i = 0; i < out.size() && out[i] == u'\t'; ++i)
        out[i] = u' ';
    return out;
}

} // namespace

QString bookPath(const QString& datapath, int n) {
    return datapath + QStringLiteral("Sprav_") + QString::number(n);
}

QString scratchPath(const QString& optspath) {
    return optspath + QStringLiteral("tvtmp");
}

QString listCaption(int n) {
    if (n < 1 || n > kBookCount)
        return {};
    return QStringLiteral("Справочник: ") + QString::fromUtf8(kCaptions[n - 1]);
}

QString editorCaption(int n) {
    const QString c = listCaption(n);
    return c.isEmpty() ? c : u' ' + c;
}

BookLoad parseBook(QByteArrayView bytes) {
    BookLoad out;
    const QString text = decodeBook(bytes);
    forEachLine(text, [&](QStringView line) {
        qsizetype depth = 0;
        while (depth < line.size() && line[depth] == u'\t')
            ++depth;
        const QString nodeText = line.mid(depth).toString();
        // The first node is always at level 0, whatever tabs its line starts with.
        if (out.tree.empty()) {
            out.tree.append(nodeText, 0);
            return true;
        }
        // For example, levels 0 then 2 stop the read with "Invalid level (2) for item …". The
        // nodes read before that line are kept in the result.
        if (depth > out.tree.level(out.tree.size() - 1) + 1) {
            out.error = QStringLiteral("Invalid level (%1) for item \"%2\"")
                            .arg(QString::number(depth), nodeText);
            return false;
        }
        out.tree.append(nodeText, int(depth));
        return true;
    });
    return out;
}

QByteArray serializeBook(const BookTree& tree) {
    QString text;
    for (int i = 0; i < tree.size(); ++i) {
        text.append(QString(tree.level(i), u'\t'));
        text.append(writableText(tree.text(i)));
        text.append(u"\r\n");
    }
    return cp1251::encode(text);
}

BookLoad loadBook(const QString& path) {
    return parseBook(readFileBounded(path, kMaxBookBytes).data);
}

SaveResult saveBook(const QString& path, const BookTree& tree) {
    return saveFileAtomically(path, serializeBook(tree));
}

QStringList bookLines(QByteArrayView bytes) {
    QStringList out;
    forEachLine(decodeBook(bytes), [&](QStringView line) {
        out.append(line.toString());
        return true;
    });
    return out;
}

} // namespace zvq

#pragma once

// What the journal grid and its painted header draw alike: one-pixel outlined boxes and
// word-wrapped text in the grid's font.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace zvq {

// The grid's font: Arial 10; the header's is its bold.
inline QFont journalFont() {
    return QFont(QStringLiteral("Arial"), 10);
}

inline QFont journalBoldFont() {
    QFont f = journalFont();
    f.setBold(true);
    return f;
}

inline constexpr int kJournalTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The height of a text word-wrapped in the given width.
inline int wrappedHeight(const QFontMetrics& fm, int width, const QString& text) {
    return fm.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), kJournalTextFlags, text)
        .height();
}

// A filled rectangle with a one-pixel outline, from (x1, y1) to (x2, y2) exclusive.
inline void outlinedRect(QPainter& p, int x1, int y1, int x2, int y2, const QColor& line,
                         const QColor& fill) {
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), line);
    p.fillRect(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), fill);
}

} // namespace zvq

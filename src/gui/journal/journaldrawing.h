#pragma once

// What the journal grid and its painted header draw alike: one-pixel outlined boxes and
// word-wrapped text in the grid's font.
#include "core/journal/journalcolumns.h"

#include <QPainter>

#include <algorithm>

namespace zvq {

// The header's font: the grid's, bold.
inline QFont journalBoldFont() {
    QFont f = journalFont();
    f.setBold(true);
    return f;
}

inline constexpr int kJournalTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// A filled rectangle with a one-pixel outline, from (x1, y1) to (x2, y2) exclusive.
inline void outlinedRect(QPainter& p, int x1, int y1, int x2, int y2, const QColor& line,
                         const QColor& fill) {
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), line);
    p.fillRect(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), fill);
}

} // namespace zvq

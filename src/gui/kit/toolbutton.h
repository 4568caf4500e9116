#pragma once

#include <QSize>
#include <QString>

class QToolButton;
class QWidget;

namespace zvq {

// A flat toolbar button with a themed 24 px icon (its symbolic variant where the theme
// has only that) and a hint.
QToolButton* toolButton(QWidget* parent, const char* objectName, const QString& hint,
                        const QString& icon, QSize size = QSize(50, 37));

} // namespace zvq

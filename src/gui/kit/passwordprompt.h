#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace zvq {

// Asks for a password in a small modal dialog centred over `parent`, the typed characters
// hidden. nullopt when the user cancels. Tests answer it through DialogScript (the label
// is recorded as the dialog's start, an empty answer cancels).
std::optional<QString> askPassword(QWidget* parent, const QString& caption, const QString& label);

} // namespace zvq

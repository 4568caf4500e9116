/*
 * Wraps the file dialog's model. For the display role only, it rewrites the size of files, the
 * type of folders and the date of every entry. All other roles and columns, and any source that is
 * not a QFileSystemModel, pass through to the base proxy unchanged.
 */
#include "gui/kit/filedialogcolumns.h"

#include <QFileSystemModel>
#include <QLocale>

#include <array>

namespace zvq {
namespace {

// The columns of QFileSystemModel.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// The function-local static is built once, on first use.
const QLocale& russian() {
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

} // namespace

QString FileDialogColumns::dataSize(qint64 bytes) {
    if (bytes < 1024) {
        // "байт" after 0, 1, 5..20, 21, 25…; "байта" after 2..4, 22..24, … but not 12..14.
        const qint64 last = bytes % 10;
        // Examples: 23 gives last 3 and lastTwo 23, so "23 байта"; 13 gives lastTwo 13, so "13
        // байт"; 104 gives last 4 and lastTwo 4, so "104 байта".
        const qint64 lastTwo = bytes % 100;
        const bool few = last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14);
        return QString::number(bytes) + (few ? QStringLiteral(" байта") : QStringLiteral(" байт"));
    }
    static const std::array<QString, 6> units = {QStringLiteral("КБ"), QStringLiteral("МБ"),
                                                 QStringLiteral("ГБ"), QStringLiteral("ТБ"),
                                                 QStringLiteral("ПБ"), QStringLiteral("ЭБ")};
    // The value starts in КБ and is divided by 1024 until it is under 1024, stopping at ЭБ.
    // Example: 123456 gives 120.5625, shown as "120,56 КБ"; 1048576 gives 1024, which becomes 1
    // МБ, shown as "1,00 МБ".
    double value = double(bytes) / 1024;
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < units.size()) {
        value /= 1024;
        ++unit;
    }
    return russian().toString(value, 'f', 2) + u' ' + units[unit];
}

QVariant FileDialogColumns::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
    case kSizeColumn:
        // Folders keep whatever size text the source model gives them.
        if (!files->isDir(source))
            return dataSize(files->size(source));
        break;
    case kTypeColumn:
        if (files->isDir(source))
            return QStringLiteral("Папка");
        break;
    case kDateColumn:
        // The date is rewritten for files and folders alike.
        return russian().toString(files->lastModified(source), QLocale::ShortFormat);
    default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace zvq

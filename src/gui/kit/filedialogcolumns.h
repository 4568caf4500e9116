#pragma once

#include <QIdentityProxyModel>
#include <QString>

namespace zvq {

// The file list of the program's file dialogs in Russian. Qt's file system model writes
// sizes and dates in the machine's locale, which is often "C" ("92 bytes", "13 Dec 2026"),
// even when the program's own locale is Russian, and names every folder "Folder"; this
// proxy over it writes them as a Russian desktop does. Everything else passes through.
class FileDialogColumns : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // "0 байт", "92 байта", "1 байт"; from 1024 bytes on in КБ, МБ, ГБ… (powers of 1024,
    // two decimals, the Russian decimal comma): "120,56 КБ".
    static QString dataSize(qint64 bytes);
};

} // namespace zvq

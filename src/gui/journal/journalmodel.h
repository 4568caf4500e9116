#pragma once

#include "core/journal/journalview.h"

#include <QAbstractTableModel>

#include <array>
#include <vector>

namespace zvq {

class JournalSession;

// The rows of the session's view: row r shows record view[r]; seven columns of cell text.
class JournalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit JournalModel(const JournalSession& session, QObject* parent = nullptr);

    // The session rebuilt its view.
    void reset();
    // While the session works on the file the table behind the view may be replaced: rows
    // first..last keep the text they have now until thaw() or reset(), the others show
    // nothing.
    void freeze(int first, int last);
    void thaw();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QString cell(int row, int column) const;

    const JournalSession& session_;
    int rows_ = 0; // the view's length at the last reset
    bool frozen_ = false;
    int frozenFirst_ = 0;
    std::vector<std::array<QString, kJournalColumns>> frozenRows_;
};

} // namespace zvq

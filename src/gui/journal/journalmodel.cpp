/*
 * Exposes a JournalSession's view as a table model with kJournalColumns columns. The row count is
 * read only in reset(), and data() returns display text only. freeze() copies the current text of
 * a range of rows, and until thaw() or reset() data() answers from that copy and returns nothing
 * for other rows.
 */
#include "gui/journal/journalmodel.h"

#include "core/journal/journalsession.h"

namespace zvq {

JournalModel::JournalModel(const JournalSession& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session) {}

void JournalModel::reset() {
    beginResetModel();
    // rows_ changes only here, so rowCount stays fixed between resets.
    rows_ = int(session_.view().size());
    thaw();
    endResetModel();
}

void JournalModel::freeze(int first, int last) {
    frozenRows_.clear();
    // If first is greater than last, the copy is empty and every row reads as empty while frozen.
    for (int r = first; r <= last; ++r) {
        auto& texts = frozenRows_.emplace_back();
        for (int c = 0; c < kJournalColumns; ++c)
            texts[size_t(c)] = cell(r, c);
    }
    frozenFirst_ = first;
    frozen_ = true;
}

void JournalModel::thaw() {
    frozen_ = false;
    frozenRows_.clear();
}

QString JournalModel::cell(int row, int column) const {
    const qsizetype i = session_.recordAt(row);
    // A row with no record, where recordAt is negative, shows empty text.
    return i < 0 ? QString() : journalCellText(session_.table(), column, i);
}

int JournalModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int JournalModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kJournalColumns;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (frozen_) {
        const int k = index.row() - frozenFirst_;
        // Rows outside the frozen range return an empty QVariant.
        if (k < 0 || size_t(k) >= frozenRows_.size())
            return {};
        return frozenRows_[size_t(k)][size_t(index.column())];
    }
    return cell(index.row(), index.column());
}

} // namespace zvq

#pragma once

#include "core/journal/journalbackend.h"

namespace zvq {

// The journal in "Journal.dat" of the working folder, through the store `Journal`.
class FileJournal : public JournalBackend {
public:
    explicit FileJournal(Journal& journal) : journal_(journal) {}

    const JournalTable& table() const override { return journal_.table(); }
    quint64 revision() const override { return journal_.revision(); }
    JournalResult open() override { return journal_.convertlog(); }
    JournalResult reload() override { return journal_.reload(); }
    JournalResult add(JournalRecord& record) override;
    JournalResult edit(const QString& id, const RecordEdit& edited, const RecordEdit& shown,
                       bool* found) override;
    JournalResult remove(const QString& id) override;
    QString faultText() const override { return journalTimeoutText(); }

private:
    Journal& journal_;
};

} // namespace zvq

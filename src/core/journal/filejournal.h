#pragma once

#include "core/journal/journalbackend.h"

namespace zvq {

// The journal in "Journal.dat" of the working folder, through the store `Journal`.
class FileJournal : public JournalBackend {
public:
    explicit FileJournal(Journal& journal) : journal_(journal) {}

    const JournalTable& table() const override { return journal_.table(); }
    quint64 revision() const override { return journal_.revision(); }
    JournalAnswer open() override { return answer(journal_.convertlog()); }
    JournalAnswer reload() override { return answer(journal_.reload()); }
    JournalAnswer add(JournalRecord& record) override;
    JournalAnswer edit(const QString& id, const RecordEdit& edited, const RecordEdit& shown) override;
    JournalAnswer remove(const QString& id) override;

private:
    // A Done or Unchanged answer carries the journal's notice, if it has one.
    JournalAnswer answer(JournalResult r) const;
    Journal& journal_;
};

} // namespace zvq

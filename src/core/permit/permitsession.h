#pragma once

#include "core/permit/permitfile.h"

#include <QObject>
#include <QString>

namespace zvq {

inline const QString kProductTitle = QStringLiteral(" Зольвеко QZ");
inline const QString kNewPermitName = QStringLiteral("Новый наряд");
inline const QString kJournalPermitName = QStringLiteral("Наряд из журнала");

// The permit document on screen: which file it came from, its name, and whether it has
// changes nobody saved. Every way of replacing the permit goes through here and ends in
// `replaced`, which the input pages follow; the session never shows anything itself.
class PermitSession : public QObject {
    Q_OBJECT
public:
    explicit PermitSession(QObject* parent = nullptr);

    const QString& docpath() const { return docpath_; } // empty while the permit has no file
    const QString& docname() const { return docname_; }
    bool modified() const { return modified_; }          // changed since new, load or save
    bool pristine() const { return pristine_; }          // a new permit nobody has touched yet
    // The identifier of the journal record the permit was taken from; empty for any other.
    const QString& journalRecordId() const { return journalRecordId_; }

    // " name  [path] -  Зольвеко QZ", or " name -  Зольвеко QZ" without a file.
    QString title() const;

    // A field of the permit changed. The changes the fields report while they are being
    // filled with a replacement do not count.
    void markChanged();
    // The user chose not to keep the changes.
    void discardChanges() { modified_ = false; }

    // A new, empty permit dated `today`.
    void newPermit(QDate today = QDate::currentDate());
    // Reads a permit file. Any error leaves the permit on screen and the document
    // exactly as they were: a failed read must never pass for an empty permit that one Save
    // would write over the file.
    PermitFileError open(const QString& path, QDate today = QDate::currentDate());
    // A permit taken from the journal record with this identifier: no file, the name
    // "Наряд из журнала".
    void takeFromJournal(const Permit& permit, const QString& recordId = {});
    // Writes the permit; on success the document is that file and unmodified. A failed
    // write keeps the old file whole, the document as it was and the changes marked, and
    // says why.
    SaveResult save(const QString& path, const Permit& permit);

signals:
    // The permit on screen is to be replaced by this one; the document state already
    // describes it.
    void replaced(const zvq::Permit& permit);
    // The name or the file changed.
    void documentChanged();

private:
    void replace(const Permit& permit, const QString& path, const QString& name, bool pristine,
                 const QString& journalRecordId = {});

    QString docpath_;
    QString docname_ = kNewPermitName;
    bool modified_ = false;
    bool pristine_ = true;
    bool replacing_ = false;
    QString journalRecordId_;
};

// The document name of a permit file: its file name without the last extension.
QString permitDocName(const QString& path);

} // namespace zvq

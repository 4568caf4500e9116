/*
 * Holds the state of the permit document on screen: its path, name, journal record and whether it
 * is modified or pristine. Every replacement goes through replace, which sets that state, emits
 * `replaced` while `replacing_` is set, and then emits documentChanged. The flag makes markChanged
 * ignore the change reports the input pages raise while they are being filled. save changes only
 * the path, name and modified flag.
 */
#include "core/permit/permitsession.h"

#include <QFileInfo>

namespace zvq {

PermitSession::PermitSession(QObject* parent) : QObject(parent) {}

QString PermitSession::title() const {
    if (docpath_.isEmpty())
        return u' ' + docname_ + QStringLiteral(" - ") + kProductTitle;
    return u' ' + docname_ + QStringLiteral("  [") + docpath_ + QStringLiteral("] - ") + kProductTitle;
}

void PermitSession::markChanged() {
    if (replacing_)
        return;
    modified_ = true;
    pristine_ = false;
}

void PermitSession::replace(const Permit& permit, const QString& path, const QString& name,
                            bool pristine, const QString& journalRecordId) {
    docpath_ = path;
    docname_ = name;
    pristine_ = pristine;
    modified_ = false;
    journalRecordId_ = journalRecordId;
    // Handlers on direct connections run inside the emit, so their markChanged calls see the flag
    // and are ignored.
    replacing_ = true;
    emit replaced(permit);
    replacing_ = false;
    emit documentChanged();
}

void PermitSession::newPermit(QDate today) { replace(Permit(today), QString(), kNewPermitName, true); }

PermitFileError PermitSession::open(const QString& path, QDate today) {
    const PermitRead r = readPermitFile(path, today);
    // Only a successful read replaces anything; on error the session and the screen are left
    // untouched.
    if (r.ok())
        replace(r.permit, path, permitDocName(path), false);
    return r.error;
}

void PermitSession::takeFromJournal(const Permit& permit, const QString& recordId) {
    replace(permit, QString(), kJournalPermitName, false, recordId);
}

// The pristine flag and the journal record id are left as they were; only a successful write
// changes path, name and the modified flag.
SaveResult PermitSession::save(const QString& path, const Permit& permit) {
    const SaveResult saved = savepermit(path, permit);
    if (!saved)
        return saved;
    docpath_ = path;
    docname_ = permitDocName(path);
    modified_ = false;
    emit documentChanged();
    return saved;
}

QString permitDocName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Requiring dot > 0 keeps a name whose only dot is its first character, such as ".zvqp",
    // whole; "a.b.zvqp" gives "a.b".
    return dot > 0 ? name.left(dot) : name;
}

} // namespace zvq

#pragma once

#include <QString>
#include <QStringList>

namespace zvq {

// A protected blank's list caption starts with this mark: it sorts first and is drawn
// with the protected icon.
inline const QString kProtectedMark = QStringLiteral("!!!");

// A blank whose name begins with the standard blank's name and whose file is read-only.
bool isprotected(const QString& datapath, const QString& name);
// The blank name of a list caption: the protected mark dropped.
QString blankname(const QString& caption);
// The caption starts with the mark of a protected blank.
bool protectedCaption(const QString& caption);
// A name the rename dialog and the file system accept: not blank, none of * / : < > ? \ { | }.
bool forbiddenInBlankName(QChar c);
// The forbidden characters of a pasted text replaced by "_".
QString cleanBlankName(const QString& text);

// The blanks of the working folder as the manager lists them: protected ones first, then
// the rest case-insensitively in the user's locale order; the copy, rename and delete
// rules work on this list and its in-use position.
class BlankFolder {
public:
    enum class Outcome {
        done,
        protectedBlank, // the standard blank is neither renamed nor deleted nor edited
        taken,          // another blank has this name (letter case not counting)
        failed,         // the file operation failed; nothing changed
        missing,        // the blank's file is gone
    };

    explicit BlankFolder(const QString& datapath = {});
    void setDatapath(const QString& datapath) { datapath_ = datapath; }
    const QString& datapath() const { return datapath_; }

    // Reads the folder again; the in-use position is the blank named `nameInUse`, or 0.
    void list(const QString& nameInUse);

    const QStringList& captions() const { return captions_; }
    int size() const { return int(captions_.size()); }
    QString nameAt(int index) const { return blankname(captions_[index]); }
    QString pathOf(const QString& name) const;
    int inUse() const { return inUse_; }
    void setInUse(int index) { inUse_ = index; }

    // The name a copy of `name` gets: "Копия " + name, or "Копия (k) " + name with the first
    // k from 2 on whose file does not exist.
    QString copyName(const QString& name) const;

    struct Copied {
        Outcome outcome = Outcome::failed;
        int index = -1; // the new item, at the end of the list
    };
    // A writable copy of the blank at `index`, appended to the list.
    Copied copy(int index);

    // A blank of that name exists, letter case not counting.
    bool taken(const QString& name) const;
    // Renames the blank at `index` to the trimmed name; the caption follows. Returns
    // `taken` also for the same name in other letters.
    Outcome rename(int index, const QString& newName);

    struct Deleted {
        Outcome outcome = Outcome::failed;
        int select = -1;          // the item to select afterwards
        bool inUseGone = false; // the item at inUse() is not the blank in use: apply it
    };
    Deleted remove(int index, const QString& nameInUse);

    // May the blank at `index` be edited? `protectedBlank`, `missing` or `done`.
    Outcome editable(int index) const;

private:
    QString datapath_;
    QStringList captions_;
    int inUse_ = 0;
};

} // namespace zvq

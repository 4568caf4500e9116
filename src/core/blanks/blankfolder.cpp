/*
 * Keeps the working folder's blank files as a list of captions, each a file name without its
 * extension, with the protected mark in front of protected ones. list() rebuilds the captions and
 * the in-use position from the folder. copy, rename and remove work on files by index into that
 * list and then change captions_ in place without reading the folder again, so the indices the
 * caller shows stay valid. A blank is protected only when its name starts with the standard
 * blank's name and its file exists without the owner's write bit.
 */
#include "core/blanks/blankfolder.h"

#include "core/blanks/blankfile.h"
#include "core/blanks/standardblank.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace zvq {
namespace {

constexpr int kNameMax = 120;

} // namespace

bool isprotected(const QString& datapath, const QString& name) {
    // The name test comes first, so only standard-named blanks cost a file lookup; a missing file
    // counts as unprotected.
    if (!name.startsWith(kStandardBlankName))
        return false;
    const QFileInfo file(blankpath(datapath, name));
    return file.exists() && !(file.permissions() & QFile::WriteOwner);
}

bool protectedCaption(const QString& caption) {
    return caption.startsWith(kProtectedMark + kStandardBlankName);
}

QString blankname(const QString& caption) {
    return protectedCaption(caption) ? caption.mid(kProtectedMark.size()) : caption;
}

bool forbiddenInBlankName(QChar c) {
    return QStringView(u"*/:<>?\\{|}").contains(c);
}

QString cleanBlankName(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (forbiddenInBlankName(c))
            c = u'_';
    return out;
}

BlankFolder::BlankFolder(const QString& datapath) : datapath_(datapath) {}

QString BlankFolder::pathOf(const QString& name) const { return blankpath(datapath_, name); }

void BlankFolder::list(const QString& nameInUse) {
    // The extension is the only mark of a blank, in these letters: any other spelling would
    // name a file that blankpath does not reach.
    QDir dir(datapath_);
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    dir.setNameFilters({QStringLiteral("*") + kBlankExtension});
    dir.setSorting(QDir::Unsorted);
    QStringList protectedOnes, others;
    for (const QString& file : dir.entryList()) {
        // The name filter is a pattern, so endsWith checks again before chopped cuts the extension
        // off.
        if (!file.endsWith(kBlankExtension))
            continue;
        const QString name = file.chopped(kBlankExtension.size());
        // Every protected caption shares the same mark, so sorting the marked captions orders them
        // by their names.
        if (isprotected(datapath_, name))
            protectedOnes << kProtectedMark + name;
        else
            others << name;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto less = [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; };
    std::sort(protectedOnes.begin(), protectedOnes.end(), less);
    std::sort(others.begin(), others.end(), less);
    // Protected blanks come first whatever the collator would say about the mark.
    captions_ = protectedOnes + others;
    // If no caption names nameInUse the position falls back to 0, even in an empty folder where 0
    // indexes nothing.
    inUse_ = 0;
    for (int i = 0; i < captions_.size(); ++i)
        if (blankname(captions_[i]) == nameInUse) {
            inUse_ = i;
            break;
        }
}

QString BlankFolder::copyName(const QString& name) const {
    QString candidate = QStringLiteral("Копия ") + name;
    // If "Копия X" exists, "Копия (2) X" is tried, then "Копия (3) X", until a file is free; this
    // test is exact in letter case, unlike taken().
    for (int k = 2; QFileInfo::exists(pathOf(candidate)); ++k)
        candidate = QStringLiteral("Копия (%1) ").arg(k) + name;
    return candidate;
}

BlankFolder::Copied BlankFolder::copy(int index) {
    if (index < 0 || index >= size())
        return {};
    const QString source = pathOf(nameAt(index));
    const QString name = copyName(nameAt(index));
    const QString target = pathOf(name);
    // Qt's QFile::copy does not overwrite an existing file, and copyName chose a name with no
    // file.
    if (!QFile::copy(source, target))
        return {};
    // A copy of the read-only standard blank is the user's to change.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
    // The copy is appended unsorted, so its index is the last one.
    captions_ << name;
    return {Outcome::done, int(captions_.size()) - 1};
}

bool BlankFolder::taken(const QString& name) const {
    if (QFileInfo::exists(pathOf(name)))
        return true;
    // The folder may lie on a file system that tells letter cases apart; the blanks'
    // names do not.
    QDir dir(datapath_);
    dir.setFilter(QDir::Files | QDir::Hidden);
    const QString file = name + kBlankExtension;
    const QStringList entries = dir.entryList();
    // Every file is compared case-insensitively, so "Blank" and "blank" count as the same name.
    return std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
        return entry.compare(file, Qt::CaseInsensitive) == 0;
    });
}

BlankFolder::Outcome BlankFolder::rename(int index, const QString& newName) {
    if (index < 0 || index >= size())
        return Outcome::failed;
    const QString old = nameAt(index);
    // Protection is checked before the new name, so a protected blank reports protectedBlank even
    // for an invalid name.
    if (isprotected(datapath_, old))
        return Outcome::protectedBlank;
    const QString name = newName.trimmed();
    // The limit applies to the trimmed name, in QChar units.
    if (name.isEmpty() || name.size() > kNameMax ||
        std::any_of(name.begin(), name.end(), forbiddenInBlankName))
        return Outcome::failed;
    // taken() also finds the blank's own file, so renaming to the same name or to a change of case
    // alone returns taken.
    if (taken(name))
        return Outcome::taken;
    if (!QFile::rename(pathOf(old), pathOf(name)))
        return Outcome::failed;
    captions_[index] = name;
    return Outcome::done;
}

BlankFolder::Deleted BlankFolder::remove(int index, const QString& nameInUse) {
    Deleted result;
    if (index < 0 || index >= size())
        return result;
    const QString name = nameAt(index);
    if (isprotected(datapath_, name)) {
        result.outcome = Outcome::protectedBlank;
        return result;
    }
    if (!QFile::remove(pathOf(name)))
        return result;
    // Example: five items with inUse_ 3. Deleting item 1 moves inUse_ to 2, still the same blank.
    // Deleting item 3 leaves inUse_ at 3, now the next blank, so inUseGone is true. Deleting item
    // 4 while it is in use clamps inUse_ to 3.
    captions_.removeAt(index);
    if (index < inUse_)
        --inUse_;
    if (inUse_ > size() - 1)
        inUse_ = std::max(0, size() - 1);
    result.outcome = Outcome::done;
    // The same index is selected again, or the last item; -1 when the list is now empty.
    result.select = index < size() ? index : size() - 1;
    result.inUseGone = size() > 0 && nameAt(inUse_) != nameInUse;
    return result;
}

BlankFolder::Outcome BlankFolder::editable(int index) const {
    // An index outside the list is reported as missing before protection is checked, and
    // protection comes before the file test.
    if (index < 0 || index >= size())
        return Outcome::missing;
    const QString name = nameAt(index);
    if (isprotected(datapath_, name))
        return Outcome::protectedBlank;
    if (!QFileInfo(pathOf(name)).isFile())
        return Outcome::missing;
    return Outcome::done;
}

} // namespace zvq

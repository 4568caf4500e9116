/*
 * Tests the model proxy that the file dialogs list folders through: its size text with Russian
 * plural forms and units, a real folder read through it where size, type and date become Russian
 * texts while names and other roles come from the source unchanged, and each file dialog helper
 * using it as its proxy model. The folder test must wait for directoryLoaded before reading rows,
 * because QFileSystemModel fills itself in the background after setRootPath.
 */
#include "gui/kit/dialogs.h"
#include "gui/kit/filedialogcolumns.h"

#include "support/gui.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace zvq;

TEST(FileDialogColumns, SizesInRussianWords) {
    // The word form follows the last two digits: 1 and 21 give "байт", 2, 4, 22, 92 and 1023 give
    // "байта", 5 and 11 to 14 (also 112) give "байт". From 1024 on, units with two decimals and a
    // comma: 123456 / 1024 = 120.5625 gives "120,56 КБ", and the largest qint64, one short of 2^63
    // bytes, rounds to "8,00 ЭБ".
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 байт"},          {1, "1 байт"},
        {2, "2 байта"},         {4, "4 байта"},
        {5, "5 байт"},          {11, "11 байт"},
        {12, "12 байт"},        {14, "14 байт"},
        {21, "21 байт"},        {22, "22 байта"},
        {92, "92 байта"},       {112, "112 байт"},
        {1011, "1011 байт"},    {1023, "1023 байта"},
        {1024, "1,00 КБ"},      {123456, "120,56 КБ"},
        {5LL << 30, "5,00 ГБ"}, {std::numeric_limits<qint64>::max(), "8,00 ЭБ"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FileDialogColumns::dataSize(bytes), QString::fromUtf8(text)) << bytes;
}

// The list of a folder as the dialogs show it: sizes, types and dates in Russian, however
// the machine's locale is set.
TEST(FileDialogColumns, TheListOfAFolderSpeaksRussian) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Акты")));
    QFile file(dir.path() + QStringLiteral("/Наряд.zvqp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 92 bytes so the size column must choose the "байта" form.
    file.write(QByteArray(92, 'x'));
    file.flush();
    const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 7));
    // A fixed modification time makes the date column's text known in advance.
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();

    QFileSystemModel files;
    QSignalSpy loaded(&files, &QFileSystemModel::directoryLoaded);
    files.setRootPath(dir.path());
    FileDialogColumns columns;
    columns.setSourceModel(&files);
    ASSERT_TRUE(loaded.wait(10000));
    // Rows are counted and addressed in the proxy's coordinates, so the folder's index is mapped
    // from the source first.
    const QModelIndex root = columns.mapFromSource(files.index(dir.path()));
    ASSERT_EQ(columns.rowCount(root), 2);
    auto row = [&](const QString& name) {
        QStringList cells;
        const QModelIndex source = files.index(dir.path() + u'/' + name);
        // Columns 1 to 3 are size, type and date, so value(0), value(1) and value(2) below are
        // those three.
        for (int c = 1; c < 4; ++c)
            cells << columns.index(columns.mapFromSource(source).row(), c, root).data().toString();
        return cells;
    };
    EXPECT_EQ(row(QStringLiteral("Наряд.zvqp")).value(0), QStringLiteral("92 байта"));
    EXPECT_EQ(row(QStringLiteral("Наряд.zvqp")).value(2), QStringLiteral("05.03.2024 14:07"));
    const QStringList folder = row(QStringLiteral("Акты"));
    // A folder has no size text; its date is not fixed by the test, so only the absence of Latin
    // letters is checked.
    EXPECT_EQ(folder.value(0), QString());
    EXPECT_EQ(folder.value(1), QStringLiteral("Папка"));
    EXPECT_FALSE(folder.value(2).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
        << folder.value(2).toStdString();
    // Names and everything but the display texts pass through.
    EXPECT_EQ(columns.index(0, 0, root).data().toString(),
              files.index(0, 0, files.index(dir.path())).data().toString());
    // FilePathRole is compared as a whole QVariant, not only its display string.
    EXPECT_EQ(columns.index(0, 0, root).data(QFileSystemModel::FilePathRole),
              files.index(0, 0, files.index(dir.path())).data(QFileSystemModel::FilePathRole));
}

// Every file dialog of the program shows its list through those columns.
TEST(FileDialogs, ShowTheirListInRussian) {
    QTemporaryDir dir;
    // Each helper opens with no owner and the temporary folder as its start.
    const std::function<QString()> dialogs[] = {
        [&] { return openFileDialog(nullptr, QStringLiteral("Открыть"), dir.path(), {}); },
        [&] {
            return saveFileDialog(nullptr, QStringLiteral("Сохранить"), dir.path(), {},
                                  QStringLiteral("zvqp"));
        },
        [&] { return chooseFolder(nullptr, QStringLiteral("Папка"), dir.path()); },
    };
    for (const auto& run : dialogs) {
        bool russian = false;
        // The callback runs on the dialog while it is modal, records its proxy model and rejects
        // it so the helper returns.
        test::whenModal<QFileDialog>([&](QFileDialog* d) {
            russian = qobject_cast<FileDialogColumns*>(d->proxyModel()) != nullptr;
            d->reject();
        });
        // A rejected dialog gives an empty path.
        EXPECT_EQ(run(), QString());
        EXPECT_TRUE(russian);
    }
}

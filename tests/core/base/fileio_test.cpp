// What stands where a file of ours should be is not always a file: a FIFO would block the
// open until some writer came, a directory or a device is nothing to read as one.
#include "core/base/fileio.h"
#include "core/base/savefile.h"
#include "core/permit/permitfile.h"

#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zvq;

TEST(FileIo, OnlyARegularFileIsOpenedAndNothingElseIsWaitedFor) {
    test::Sandbox box;
    const QString fifo = box.path() + QStringLiteral("/Наряд.zvqp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = box.path() + QStringLiteral("/Папка.zvqp");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = box.write(QStringLiteral("Журнал.txt"), "строки");

    for (const QString& path : {fifo, folder, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        for (const int flags : {O_RDONLY, O_RDWR}) {
            errno = 0;
            EXPECT_EQ(openRegularFile(QFile::encodeName(path), flags), -1);
            EXPECT_TRUE(errno == EINVAL || errno == EISDIR) << errno;
        }
        EXPECT_FALSE(readFileBounded(path, 1024).ok);
    }
    EXPECT_EQ(readPermitFile(fifo, QDate(2026, 12, 13)).error, PermitFileError::Unreadable);

    const int fd = openRegularFile(QFile::encodeName(file), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
    const FileBytes read = readFileBounded(file, 1024);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.data, QByteArray("строки"));
}

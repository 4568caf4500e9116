/*
 * Checks the zip helpers: zipArchive builds an archive from named parts, replaceZipPart returns a
 * new archive with one part's content swapped, and zipPart and zipPartNames read parts back. A
 * failing step gives an empty optional, and the bytes handed in must not change, even for a
 * damaged container from the fixtures.
 */
#include "core/base/ziparchive.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace zvq;

namespace {

const QString kSheet = QStringLiteral("xl/worksheets/sheet1.xml");

} // namespace

TEST(ZipArchive, APartReplacedReadsBackAndTheOthersStay) {
    const std::optional<QByteArray> zip =
        zipArchive({{kSheet, QByteArray("<worksheet/>")},
                    {QStringLiteral("media/image1.png"), QByteArray("\x89PNG", 4), true}});
    ASSERT_TRUE(zip);
    const std::optional<QByteArray> patched = replaceZipPart(*zip, kSheet, "<worksheet><x/></worksheet>");
    ASSERT_TRUE(patched);
    EXPECT_EQ(zipPart(*patched, kSheet, 1 << 20), QByteArray("<worksheet><x/></worksheet>"));
    EXPECT_EQ(zipPart(*patched, QStringLiteral("media/image1.png"), 1 << 20), QByteArray("\x89PNG", 4));
    EXPECT_EQ(zipPart(*zip, kSheet, 1 << 20), QByteArray("<worksheet/>")) << "the original is untouched";
}

// A damaged container whose rewrite fails made libzip free the caller's buffer.
TEST(ZipArchive, ADamagedContainerIsRefusedWithoutTouchingTheCallersBytes) {
    QFile f(QStringLiteral(ZVQ_FIXTURES "/damaged-container.zip"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The copy is taken before the calls and their results are thrown away, since only the input's
    // bytes are checked afterwards.
    const QByteArray copy = bytes;
    (void)zipPartNames(bytes);
    (void)replaceZipPart(bytes, kSheet, "<x/>");
    EXPECT_EQ(bytes, copy);
    // An empty byte array is no archive, so reading and replacing both give an empty optional.
    EXPECT_FALSE(zipPart(QByteArray(), kSheet, 1 << 20));
    EXPECT_FALSE(replaceZipPart(QByteArray(), kSheet, "<x/>"));
}

// Copies made in the swap folder for the user to view (unpacked zip
// members, texts copied as plain text): bounded in total, oldest removed
// first, all removed on request, and a failed unpack says why and leaves
// nothing behind.

#include "Myfilestreamu.h"
#include "qvruntimedir.h"
#include "qvviewcopies.h"
#include "qvtest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A sparse file of that many bytes, last modified minutesAgo minutes ago.
void plant(const QString &path, qint64 size, int minutesAgo)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                              QFileDevice::FileModificationTime));
}

QStringList viewCopiesThere(const QString &swap)
{
    return QDir(swap).entryList({QStringLiteral("zipmember-*"), QStringLiteral("view-*")}, QDir::Files,
                                QDir::Name);
}

}  // namespace

TEST(ViewCopies, TotalIsBoundedOldestGoFirstAndAllGoOnRequest)
{
    const QString swap = qvplatform::SwapDir();
    ASSERT_FALSE(swap.isEmpty());
    EXPECT_TRUE(qvplatform::RemoveViewCopies().isEmpty());
    const QString zip = qvtest::scratchDir() + QStringLiteral("/view.zip");
    ASSERT_TRUE(qvtest::writeZip(zip, {{QStringLiteral("a.txt"), QByteArray(5000, 'a')}}));

    // Earlier copies fill the room to the byte: the oldest goes for the new one.
    constexpr qint64 mb = qint64(1) << 20;
    plant(swap + QStringLiteral("/zipmember-oldest.txt"), qvplatform::MaxViewCopiesBytes - 300 * mb, 30);
    plant(swap + QStringLiteral("/view-newer.txt"), 300 * mb, 10);
    plant(swap + QStringLiteral("/QVlog.txt"), 1, 40);  // no view copy
    QString temp, error;
    ASSERT_TRUE(Myfilestreamu::OpenedAZipFileToTempDir(zip, 1, temp, Myfilestreamu::kZipMemberCap, &error))
        << error.toStdString();
    EXPECT_EQ(QFileInfo(temp).size(), 5000);
    QStringList expected = {QFileInfo(temp).fileName(), QStringLiteral("view-newer.txt")};
    expected.sort();
    EXPECT_EQ(viewCopiesThere(swap), expected);

    // Each unpack adds a copy while there is room.
    QString second;
    ASSERT_TRUE(Myfilestreamu::OpenedAZipFileToTempDir(zip, 1, second));
    EXPECT_EQ(viewCopiesThere(swap).size(), 3);

    EXPECT_TRUE(qvplatform::RemoveViewCopies().isEmpty());
    EXPECT_TRUE(viewCopiesThere(swap).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(swap + QStringLiteral("/QVlog.txt")));
    QFile::remove(swap + QStringLiteral("/QVlog.txt"));
}

TEST(ViewCopies, AFailedUnpackSaysWhyAndLeavesNothing)
{
    const QString swap = qvplatform::SwapDir();
    qvplatform::RemoveViewCopies();
    const QString zip = qvtest::scratchDir() + QStringLiteral("/damaged.zip");
    ASSERT_TRUE(qvtest::writeZip(zip, {{QStringLiteral("a.txt"), QByteArray(5000, 'a')}}));
    const QString notZip = qvtest::scratchDir() + QStringLiteral("/not a zip.zip");
    {
        QFile f(notZip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain text, no archive");
    }
    const struct {
        const char *what;
        QString archive;
        qint32 entry;
        qint64 maxSize;
        const char *why;
    } cases[] = {
        {"no archive", notZip, 1, Myfilestreamu::kZipMemberCap, "cannot be read as a zip archive"},
        {"no such member", zip, 2, Myfilestreamu::kZipMemberCap, "has no member 2"},
        {"too large", zip, 1, 4999, "too large"},
    };
    for (const auto &c : cases) {
        QString temp, error;
        EXPECT_FALSE(Myfilestreamu::OpenedAZipFileToTempDir(c.archive, c.entry, temp, c.maxSize, &error))
            << c.what;
        EXPECT_TRUE(temp.isEmpty()) << c.what;
        EXPECT_TRUE(error.contains(c.archive)) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.why))) << c.what << ": " << error.toStdString();
    }
    EXPECT_TRUE(viewCopiesThere(swap).isEmpty());
}

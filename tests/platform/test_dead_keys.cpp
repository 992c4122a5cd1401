// The dead-key list's file: what our save writes reads back, and what is
// not such a file leaves the list as it was without being read for long.

#include "qvdeadkeys.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using qvplatform::TElDeadChar;
using qvplatform::TElDeadCharList;

TEST(DeadKeys, SavedListReadsBack)
{
    const QString name = qvtest::scratchDir() + QStringLiteral("/dead_keys.txt");
    TElDeadCharList saved;
    saved.Assign({TElDeadChar(U'`', U'a', 0xE0), TElDeadChar(0x00A8, U'y', 0xFF)});
    ASSERT_TRUE(saved.SaveToFile(name));
    TElDeadCharList read;
    ASSERT_TRUE(read.ReadFromFile(name));
    EXPECT_EQ(read.Items(), saved.Items());
}

TEST(DeadKeys, WhatIsNoListFileIsRefusedAndTheListKept)
{
    const QString folder = qvtest::scratchDir() + QStringLiteral("/dead-keys");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Past the limit, though every line is well formed (blank lines are
    // passed over): refused before it is read.
    const QString large = folder + QStringLiteral("/large.txt");
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# quorvane dead keys 1\nU+0060 U+0061 U+00E0\n");
        f.write(QByteArray(TElDeadCharList::MaxFileBytes, '\n'));
    }
    const QString pipe = folder + QStringLiteral("/pipe.txt");  // would block an open for reading
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString &name : QStringList{large, pipe, folder, folder + QStringLiteral("/missing.txt")}) {
        TElDeadCharList list;
        EXPECT_FALSE(list.ReadFromFile(name)) << name.toStdString();
        EXPECT_EQ(list.Items(), TElDeadCharList::BuiltIn()) << name.toStdString();
    }
}

/*
 * Checks three helpers against known input: the Unicode block list in its keyed and numeric
 * orders, loading and saving a standard string list file, and memory figures read from the system
 * or from a meminfo-style file.
 */
#include "Int64Memory.h"
#include "My_string_functions.h"
#include "standard_stringlists.h"
#include "qvtest.h"
#include "unicode_name_ranges.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace unicode_name_ranges;

TEST(UnicodeBlocks, KeyOrderThenCodeOrder)
{
    TUnicodeBlockList list;
    for (const TUnicodeBlock &b : UnicodeBlockTable())
        list.Add(b);
    // Keys are compared without case, so the key with a leading blank sorts first.
    ASSERT_EQ(list.Count(), 154);
    EXPECT_EQ(list.KeyAt(0), QStringLiteral(" Basic Latin 0000-007F"));
    EXPECT_TRUE(list.Keys().contains(QStringLiteral("Cyrillic 0400-04FF")));
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LE(list.KeyAt(i - 1).compare(list.KeyAt(i), Qt::CaseInsensitive), 0);
    // An index outside the list gives 0 rather than failing.
    EXPECT_EQ(list.StartCodeAt(-1), 0);
    EXPECT_EQ(list.StopCodeAt(list.Count()), 0);

    list.SortNumerically();
    // Numeric ordering clears the sorted-by-key flag, so keyed lookups no longer assume key order.
    EXPECT_FALSE(list.Sorted());
    EXPECT_EQ(list.StartCodeAt(0), 0);
    EXPECT_EQ(list.KeyAt(153), QStringLiteral("Supplementary Private Use Area-B 100000-10FFFF"));
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_GT(list.StartCodeAt(i), list.StopCodeAt(i - 1));
}

TEST(StandardList, CommentsDroppedHeaderWritten)
{
    const QString file = qvtest::scratchDir() + QStringLiteral("/std.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Comment lines, the blank line and the bracketed section line are dropped on load, and
        // the single byte 0xE9 loads as U+00E9.
        f.write("; comment\r\nfirst\r\n\r\n[section]\r\nsecond caf\xE9\r\n; last comment");
    }
    standard_stringlists::TStandardStringlist list;
    list.LoadFromFile(file);
    EXPECT_EQ(list, QStringList({QStringLiteral("first"), QStringLiteral("second caf\u00E9")}));

    list.Header = QStringLiteral("; MY HEADER");
    ASSERT_TRUE(list.SaveToFile(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Saving writes a fixed banner line before Header, uses CRLF endings and writes U+00E9 back as
    // one byte.
    EXPECT_EQ(f.readAll(), QByteArray("; QUORVANE TOOLS\r\n; MY HEADER\r\nfirst\r\nsecond caf\xE9\r\n"));
    f.close();

    standard_stringlists::TStandardStringlist empty;
    EXPECT_TRUE(empty.SaveToFile(file));  // writes nothing: the old file stays
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("; QUORVANE TOOLS"));

    list.LoadFromFile(file + QStringLiteral(".missing"));  // changes nothing
    EXPECT_EQ(list.size(), 2);
    EXPECT_FALSE(list.SaveToFile(qvtest::scratchDir() + QStringLiteral("/no/such/folder/x.txt")));
}

TEST(MemoryStatus, FiguresAreSane)
{
    Int64Memory::TMemoryStatusEx status;
    ASSERT_TRUE(Int64Memory::GetMemoryStatus64(status));
    EXPECT_GT(status.ullTotalPhys, 0u);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    Int64Memory::TMemoryStatusEx small;
    small.dwLength = 32;
    // A dwLength smaller than the structure makes the call fail.
    EXPECT_FALSE(Int64Memory::GetMemoryStatus64(small));
    // Available is what the system says a program can have (free memory and
    // the caches it can drop), not free memory and buffers.
    const QString meminfo = qvtest::scratchDir() + QStringLiteral("/meminfo");
    QFile f(meminfo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "MemTotal:       16000000 kB\nMemFree:         6400000 kB\n"
        "MemAvailable:   12960000 kB\nBuffers:          800000 kB\n"
        "Cached:          6000000 kB\nSwapTotal:       2000000 kB\nSwapFree:        1000000 kB\n");
    f.close();
    Int64Memory::TMemoryStatusEx fixed;
    ASSERT_TRUE(Int64Memory::GetMemoryStatus64(fixed, meminfo));
    EXPECT_EQ(fixed.ullTotalPhys, 16000000ULL * 1024);
    EXPECT_EQ(fixed.ullAvailPhys, 12960000ULL * 1024);
    // Load is used over total: (16000000 - 12960000) / 16000000 = 0.19, so 19.
    EXPECT_EQ(fixed.dwMemoryLoad, 19u);
    // Available page file is MemAvailable plus SwapFree, both in kB times 1024.
    EXPECT_EQ(fixed.ullAvailPageFile, (12960000ULL + 1000000) * 1024);
    EXPECT_EQ(My_string_functions::ValueToByteStr(512), QStringLiteral("512 bytes"));
    // 1536 bytes is 1536 / 1024 = 1.5 KB, shown with one decimal place.
    EXPECT_EQ(My_string_functions::ValueToByteStr(1536), QStringLiteral("1.5 KB"));
    EXPECT_EQ(My_string_functions::ValueToByteStr(3ULL << 30), QStringLiteral("3.0 GB"));
}

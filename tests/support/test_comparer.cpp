// Comparing two files, judged by cmp.

#include "Mykpsmall.h"
#include "file_comparer.h"
#include "helper_files.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <utility>

using namespace file_comparer;

// The percentage, the flag and the verdict agree: 100 and "matches" for the
// same contents (byte for byte as cmp says, or the same text when line ends
// are ignored), below 100 and "doesn't match" otherwise.
TEST(FileComparer, PercentageFlagAndVerdictAgree)
{
    // The lines take 11, 12 and 11 bytes, 34 in all, or 37 with CR LF. The first difference is at
    // offset 10, where "\n" meets "\r", which gives the 10 of 37 in the third row.
    const QByteArray lf("first line\nsecond line\nthird line\n");
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    const QByteArray big(250'000, 'q');  // several blocks
    QByteArray bigLate = big;
    bigLate[200'000] = 'r';
    QByteArray bigLonger = big;
    bigLonger.append('q');  // one byte more than a long prefix
    // In the rows that compare byte for byte, the percentage is the common leading bytes over the
    // longer file's size: 3 of 6 gives 50, 200,000 of 250,000 gives 80, and 250,000 of 250,001
    // gives 99.9996.
    const struct {
        const char *what; QByteArray one, two; bool ignoreLineEnds;
        float percent; bool sizesMatch; bool lineEndPass;
    } cases[] = {
        {"equal", lf, lf, true, 100.0f, true, false},
        {"LF against CR LF, line ends ignored", lf, crlf, true, 100.0f, false, true},
        {"LF against CR LF", lf, crlf, false, 100.0f * 10 / crlf.size(), false, false},
        {"first byte differs", "abc", "xbc", false, 0.0f, true, false},
        {"prefix of the longer", "abc", "abcdef", false, 50.0f, false, false},
        {"prefix of the longer, line ends ignored", "abc\n", "abc\r\ndef", true, 50.0f, false, true},
        {"longer than its prefix", "abcdef", "abc", true, 50.0f, false, true},
        {"one byte short of a long file", big, bigLonger, false, 99.9996f, false, false},
        {"differs in a later block", big, bigLate, false, 80.0f, true, false},
        {"line ends only on one side, then a difference", "a\nb\nc", "a\r\nb\r\nX", true, 200.0f / 3, false, true},
        {"two empty files", "", "", true, 100.0f, true, false},
        {"empty and non-empty", "", "abc", true, 0.0f, false, false},
    };
    // n numbers the scratch files so every case writes a pair of its own.
    int n = 0;
    for (const auto &c : cases) {
        // A new comparer for each case, so the flags left by one comparison cannot carry into the
        // next.
        TFileComparer cmp;
        QStringList verdicts;
        // OnMessage collects each verdict text and answers mrOK, as a dialog would.
        cmp.OnMessage = [&](const QString &text, const QString &, unsigned) {
            verdicts << text;
            return int(Mykpsmall::mrOK);
        };
        cmp.File1 = filetest::scratchFile(QStringLiteral("one%1").arg(n), c.one);
        cmp.File2 = filetest::scratchFile(QStringLiteral("two%1").arg(n++), c.two);
        const float percent = cmp.PercentMatching(c.ignoreLineEnds);
        EXPECT_FLOAT_EQ(percent, c.percent) << c.what;
        EXPECT_EQ(cmp.SizesMatch(), c.sizesMatch) << c.what;
        EXPECT_EQ(cmp.CRLFs_were_ignored, c.lineEndPass) << c.what;
        // ContentsMatch must hold exactly when the percentage is 100.
        EXPECT_EQ(cmp.ContentsMatch(), percent == 100.0f) << c.what;
        const QString verdict = cmp.ContentsMatch() ? QStringLiteral(" matches ") : QStringLiteral(" doesn't match ");
        // Each comparison produces exactly one message, made of File1, the verdict and File2.
        EXPECT_EQ(verdicts, QStringList{cmp.File1 + verdict + cmp.File2}) << c.what;
        if (!c.ignoreLineEnds) {
            // cmp -s prints nothing and exits with 0 only for identical files; it is used only for
            // the rows that compare byte for byte.
            const bool cmpSays = qvtest::runProgram(QStringLiteral("cmp"), {"-s", cmp.File1, cmp.File2}) == 0;
            EXPECT_EQ(cmp.ContentsMatch(), cmpSays) << c.what;
        }
    }
}

// The verdict goes to the owner's event; the comparer shows no box itself.
TEST(FileComparer, FlagsVerdictAndProgress)
{
    int boxes = 0;
    // Counts any message box shown; the count must still be 0 at the end of the test.
    Mykpsmall::MsgDlgHook = [&](const QString &, const QString &, unsigned) {
        ++boxes;
        return int(Mykpsmall::mrOK);
    };
    QStringList shown;
    const QByteArray data(300'000, 'z');
    TFileComparer cmp;
    cmp.OnMessage = [&](const QString &text, const QString &caption, unsigned flags) {
        shown << QStringLiteral("%1|%2|%3").arg(caption, text, QString::number(flags, 16));
        return int(Mykpsmall::mrOK);
    };
    cmp.File1 = filetest::scratchFile(QStringLiteral("same1"), data);
    cmp.File2 = filetest::scratchFile(QStringLiteral("same2"), data);
    {
        // File1's modification time is copied onto File2, so DatesMatch holds even though the two
        // files were written at different moments.
        QFile f(cmp.File2);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QFileInfo(cmp.File1).lastModified(), QFileDevice::FileModificationTime);
    }
    QList<int> progress;
    cmp.OnCheckProgress = [&](int p) { progress << p; };
    EXPECT_FLOAT_EQ(cmp.PercentMatching(), 100.0f);
    EXPECT_TRUE(cmp.AttributesMatch() && cmp.DatesMatch() && cmp.SizesMatch() && cmp.ContentsMatch());
    EXPECT_EQ(progress, (QList<int>{0, 34, 68}));
    // The message carries the caption, the text and the flags in hex; the flags differ between a
    // match here and a mismatch below.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Comparison|") + cmp.File1 + " matches " + cmp.File2 + "|40"});

    shown.clear();
    cmp.File2 = filetest::scratchFile(QStringLiteral("other"), "different");
    // File2 is made owner-read-only, so its permissions differ from File1's and AttributesMatch
    // fails.
    QFile::setPermissions(cmp.File2, QFileDevice::ReadOwner);
    cmp.PercentMatching();
    EXPECT_FALSE(cmp.AttributesMatch() || cmp.SizesMatch() || cmp.ContentsMatch());
    EXPECT_EQ(shown, QStringList{QStringLiteral("Comparison|") + cmp.File1 + " doesn't match " + cmp.File2 + "|30"});

    // A missing file gives 0 without a message.
    shown.clear();
    // A path inside the scratch folder that is never created.
    cmp.File2 = QDir(qvtest::scratchDir()).filePath(QStringLiteral("missing"));
    EXPECT_FLOAT_EQ(cmp.PercentMatching(), 0.0f);
    EXPECT_FALSE(cmp.ContentsMatch());
    EXPECT_TRUE(shown.isEmpty());

    // Silent, or with nobody to tell, the verdict goes nowhere.
    cmp.File2 = cmp.File1;
    // Neither a silent comparison nor a null OnMessage reports the verdict; shown staying empty
    // and boxes staying 0 show that neither falls back to a dialog box.
    cmp.SilentComparison = true;
    EXPECT_FLOAT_EQ(cmp.PercentMatching(), 100.0f);
    cmp.SilentComparison = false;
    cmp.OnMessage = nullptr;
    EXPECT_FLOAT_EQ(cmp.PercentMatching(), 100.0f);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(boxes, 0);
    // The global hook is cleared so later tests do not call a lambda that refers to this test's
    // local boxes.
    Mykpsmall::MsgDlgHook = nullptr;
}

// A comparison asked for from the progress handler while one runs returns 0
// at once and leaves the running one's result alone.
TEST(FileComparer, ComparisonFromItsOwnHandlerIsTurnedAway)
{
    const QByteArray data(300'000, 'q');
    TFileComparer cmp;
    // Silent, so no OnMessage is needed for either the outer or the nested call.
    cmp.SilentComparison = true;
    cmp.File1 = filetest::scratchFile(QStringLiteral("nested1"), data);
    cmp.File2 = filetest::scratchFile(QStringLiteral("nested2"), data);
    float nested = -1.0f;
    bool asked = false;  // once: without the guard the call would recurse
    cmp.OnCheckProgress = [&](int) {
        // std::exchange returns the old value and sets asked to true, so only the first progress
        // call makes the nested request.
        if (!std::exchange(asked, true))
            nested = cmp.PercentMatching();
    };
    // The outer comparison still ends at 100 with ContentsMatch true, even though the nested call
    // returned 0 partway through it.
    EXPECT_FLOAT_EQ(cmp.PercentMatching(), 100.0f);
    EXPECT_FLOAT_EQ(nested, 0.0f);
    EXPECT_TRUE(cmp.ContentsMatch());
}

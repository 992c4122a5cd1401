// Which tool a dropped or listed file goes to, by its kind.

#include "ShellMainOpeners.h"
#include "My_types_mini.h"
#include "qvtest.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace ShellMainNewest;
using namespace My_types_mini;

namespace {
QString write(const QString &name, const QByteArray &bytes = "x")
{
    const QString path = qvtest::scratchDir() + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}
}  // namespace

TEST(FileOpeners, EachKindOfFileGoesToItsTool)
{
    const QString zipOfConcordances = qvtest::scratchDir() + QStringLiteral("/batch c.zip");
    ASSERT_TRUE(qvtest::writeZip(zipOfConcordances, {{QStringLiteral("1/a.cnc"), "a"},
                                                     {QStringLiteral("2/b.CNC"), "b"}}));
    const QString zipOfWordLists = qvtest::scratchDir() + QStringLiteral("/lists.ZIP");
    ASSERT_TRUE(qvtest::writeZip(zipOfWordLists, {{QStringLiteral("a.lst"), "a"}}));
    const QString mixedZip = qvtest::scratchDir() + QStringLiteral("/mixed.zip");
    ASSERT_TRUE(qvtest::writeZip(mixedZip, {{QStringLiteral("a.lst"), "a"}, {QStringLiteral("b.kws"), "b"}}));
    const QString zipOfTexts = qvtest::scratchDir() + QStringLiteral("/texts.zip");
    ASSERT_TRUE(qvtest::writeZip(zipOfTexts, {{QStringLiteral("a.txt"), "a"}}));

    const TFileOpener none{}, viewer{TFileOpener::Launch, tt_viewer_aligner};
    const struct {
        QString file;
        TFileOpener opener;
    } cases[] = {
        {write(QStringLiteral("words.lst")), {TFileOpener::PressButton, tt_tallyset}},
        {write(QStringLiteral("KEYS.KWS")), {TFileOpener::PressButton, tt_prominor}},
        {write(QStringLiteral("a b.cnc")), {TFileOpener::PressButton, tt_siftline}},
        // Plain text in any of its kinds goes to the Viewer & Aligner.
        {write(QStringLiteral("story.txt")), viewer},
        {write(QStringLiteral("STORY.TXT")), viewer},
        {write(QStringLiteral("table.csv")), viewer},
        {write(QStringLiteral("README")), viewer},  // a text by its name
        // Batch zips press the button of the tool whose results they hold.
        {zipOfConcordances, {TFileOpener::PressButton, tt_siftline}},
        {zipOfWordLists, {TFileOpener::PressButton, tt_tallyset}},
        // Other zips, and a "zip" that is none, open nothing.
        {mixedZip, none},
        {zipOfTexts, none},
        {write(QStringLiteral("broken.zip"), "not a zip"), none},
        // Kinds no tool opens, and names without an extension.
        {write(QStringLiteral("paper.pdf"), "%PDF-1.4"), none},
        {write(QStringLiteral("blob")), none},
        {qvtest::scratchDir() + QStringLiteral("/missing.xyz"), none},
    };
    for (const auto &c : cases) {
        const TFileOpener got = FileOpenerFor(c.file);
        EXPECT_EQ(got.action, c.opener.action) << qPrintable(c.file);
        EXPECT_EQ(got.tool, c.opener.tool) << qPrintable(c.file);
    }
}

// The test programs' own start: a case that cannot run on a machine is
// named as skipped and hides nothing else, so its program still passes or
// fails on its other cases.

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// What the two probe cases below do in a run of this program started by
// the test: "skip" skips one, "fail" also fails the other.
QByteArray probe() { return qgetenv("QV_SKIP_PROBE"); }

}  // namespace

TEST(SkipProbe, Skips)
{
    if (!probe().isEmpty())
        GTEST_SKIP() << "asked to by the test";
}

TEST(SkipProbe, PassesOrFails)
{
    EXPECT_NE(probe(), "fail");
}

TEST(SkippedCases, ProgramEndsOnItsOtherCasesAndNamesTheSkippedOne)
{
    if (!probe().isEmpty())
        return;  // the run under test
    const struct {
        const char *probe;
        int exitCode;
    } cases[] = {{"skip", 0}, {"fail", 1}};
    for (const auto &c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_SKIP_PROBE"), QString::fromLatin1(c.probe));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SkipProbe.*")});
        ASSERT_TRUE(p.waitForFinished(60000)) << c.probe;
        const QByteArray out = p.readAll();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.probe;
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.probe << "\n" << out.toStdString();
        EXPECT_TRUE(out.contains("[  SKIPPED ] SkipProbe.Skips")) << c.probe << "\n" << out.toStdString();
    }
}

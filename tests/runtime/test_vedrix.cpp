// The shared state: attaching, refusing damaged files, defaults, settings
// and the window registry.

#include "VEDRIX5.h"
#include "qvmessages.h"
#include "qvtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives the test a run-time folder of its own, so that it attaches to a
// state no other test has touched.
class FreshRuntime {
public:
    FreshRuntime()
    {
        VEDRIX5::CloseVedrixSharing();
        saved_ = qgetenv("XDG_RUNTIME_DIR");
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
    }
    ~FreshRuntime()
    {
        VEDRIX5::CloseVedrixSharing();
        qputenv("XDG_RUNTIME_DIR", saved_);
    }

private:
    QByteArray saved_;
    QTemporaryDir dir_;
};

}  // namespace

TEST(SharedState, DamagedOrForeignFilesAreRefused)
{
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> spoil;
    };
    const Case cases[] = {
        {"wrong magic", [](QByteArray &b) { b[0] = 'X'; }},
        {"wrong version", [](QByteArray &b) { b[8] = char(b[8] + 1); }},
        {"wrong size", [](QByteArray &b) { b.chop(1); }},
        {"larger", [](QByteArray &b) { b.append(16, '\0'); }},
        {"text", [](QByteArray &b) { b = "hello"; }},
    };
    QByteArray good;
    {
        FreshRuntime rt;
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3)) << qPrintable(VEDRIX5::LastError());
        QFile f(VEDRIX5::StateFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    for (const Case &c : cases) {
        FreshRuntime rt;
        QByteArray bytes = good;
        c.spoil(bytes);
        const QString path = VEDRIX5::StateFilePath();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_FALSE(VEDRIX5::SetupVedrixSharing(3)) << c.what;
        EXPECT_TRUE(VEDRIX5::LastError().contains(path)) << qPrintable(VEDRIX5::LastError());
        EXPECT_FALSE(VEDRIX5::IsAttached());
        // Nothing was changed in the refused file.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes) << c.what;
    }
}

TEST(SharedState, FileIsPrivateAndStartsFromDefaultsWhenNobodyIsLeft)
{
    FreshRuntime rt;
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3));
    EXPECT_EQ(QFile::permissions(VEDRIX5::StateFilePath()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_FALSE(VEDRIX5::GetModified());
    EXPECT_TRUE(VEDRIX5::GetLogFilename().endsWith(QStringLiteral("/swap/QVlog.txt")));
    VEDRIX5::SetModified(true);
    VEDRIX5::SetTempFilename(QStringLiteral("a"));
    // Attached again while this program is still there: the state is kept.
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3));
    EXPECT_TRUE(VEDRIX5::GetModified());
    // Once every program has gone the next one starts afresh.
    VEDRIX5::CloseVedrixSharing();
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3));
    EXPECT_FALSE(VEDRIX5::GetModified());
    EXPECT_TRUE(VEDRIX5::GetTempFilename().isEmpty());
}

TEST(SharedState, SettingsRoundTripAndAreCutToTheirFields)
{
    FreshRuntime rt;
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3));
    VEDRIX5::SetUserReadWriteDir(QStringLiteral("/home/ü/qvane5"));
    EXPECT_EQ(VEDRIX5::GetUserReadWriteDir(), QStringLiteral("/home/ü/qvane5"));
    VEDRIX5::SetDefaultTextSpecs(QString(300, u'x'));
    EXPECT_EQ(VEDRIX5::GetDefaultTextSpecs().size(), 255);
    VEDRIX5::SetDefaultDir(2, QStringLiteral("/texts"));
    EXPECT_EQ(VEDRIX5::GetDefaultDir(2), QStringLiteral("/texts"));
    EXPECT_TRUE(VEDRIX5::GetDefaultDir(1).isEmpty());
    EXPECT_TRUE(VEDRIX5::GetDefaultDir(22).isEmpty());
    VEDRIX5::SetDefaultDir(200, QStringLiteral("ignored"));

    VEDRIX5::SetCustomMenuAction(9, QString(40, u'a'));
    EXPECT_EQ(VEDRIX5::GetCustomMenuAction(9).size(), 30);
    EXPECT_TRUE(VEDRIX5::GetCustomMenuAction(10).isEmpty());

    Wdef_mini::tProgressParams p{};
    p.kind = 2;
    p.SetMessage(QString(300, u'm'));
    VEDRIX5::SetProgressParams(p);
    EXPECT_EQ(VEDRIX5::GetProgressParams().kind, 2);
    EXPECT_EQ(VEDRIX5::GetProgressParams().Message().size(), 200);

    VEDRIX5::SetAllDefaults();
    EXPECT_TRUE(VEDRIX5::GetUserReadWriteDir().isEmpty());
    EXPECT_EQ(VEDRIX5::GetLangDetails().windows_codepage, 1252);
    EXPECT_EQ(VEDRIX5::GetDefaultColoursAndTypefaces().colours[0][1], 0xFFFFFFu);
}

TEST(SharedState, WindowRegistryKnowsProcessAndTool)
{
    FreshRuntime rt;
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(13));
    QObject owner;
    const qvplatform::HWND w = qvplatform::RegisterWindow(&owner, [](qvplatform::TMessage &) {});
    ASSERT_GE(w, qvplatform::FirstWindowHandle);
    EXPECT_EQ(VEDRIX5::WindowProcess(w), QCoreApplication::applicationPid());
    EXPECT_EQ(VEDRIX5::WindowTool(w), 13);
    EXPECT_TRUE(VEDRIX5::WindowAlive(w));
    VEDRIX5::SetShellWnd(w);
    EXPECT_EQ(VEDRIX5::GetShellWnd(), w);
    VEDRIX5::SetActiveChildToolWindow(13, w);
    EXPECT_EQ(VEDRIX5::GetActiveChildToolWindow(13), w);
    qvplatform::UnregisterWindow(w);
    EXPECT_EQ(VEDRIX5::WindowTool(w), -1);
    EXPECT_EQ(VEDRIX5::GetShellWnd(), 0u) << "a window that has gone counts as closed";
    EXPECT_EQ(VEDRIX5::GetActiveChildToolWindow(13), 0u);
}

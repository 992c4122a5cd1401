// Start-up checks of the controller that need no second process: how a
// state that cannot be used is reported, and the hand-over exchange files
// as the controller finds them.

#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "controller_startup.h"
#include "qvruntimedir.h"
#include "qvtest.h"
#include "second_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

// A run-time folder of the test's own and the message boxes it shows.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        VEDRIX5::CloseVedrixSharing();
        saved = qgetenv("XDG_RUNTIME_DIR");
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
        Mykpsmall::MsgDlgHook = [this](const QString &text, const QString &, unsigned flags) {
            said << text;
            icons << (flags & 0xF0);
            return int(Mykpsmall::mrOK);
        };
    }
    void TearDown() override
    {
        Mykpsmall::MsgDlgHook = nullptr;
        VEDRIX5::CloseVedrixSharing();
        qputenv("XDG_RUNTIME_DIR", saved);
    }

    QTemporaryDir dir;
    QByteArray saved;
    QStringList said;
    QList<unsigned> icons;
};

TEST_F(Startup, DamagedStateIsShownInAMessageBox)
{
    const QString state = VEDRIX5::StateFilePath();
    QFile f(state);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, '\0'));  // left by a crash while it was being made
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    // Held by a running program: it cannot be mended, the controller stops.
    QFile holder(state);
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(holder.handle(), LOCK_SH), 0);
    EXPECT_FALSE(controller_startup::AttachSharedState());
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(state)) << qPrintable(said[0]);
    EXPECT_EQ(icons[0], unsigned(Mykpsmall::MB_ICONHAND));

    // Nobody holds it: moved aside, made afresh, and said so.
    holder.close();
    EXPECT_TRUE(controller_startup::AttachSharedState());
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[1].contains(state + QStringLiteral(".damaged"))) << qPrintable(said[1]);
}

TEST_F(Startup, HandOverIsWithdrawnWhenNobodyTakesItAndTakenOnlyOnceWhenFresh)
{
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(13));
    const QString swap = qvplatform::SwapDir();
    QString error;
    EXPECT_FALSE(second_instance::HandOverFile(QStringLiteral("/data/ünï.cnc"), 300, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/data/ünï.cnc"))) << qPrintable(error);
    EXPECT_TRUE(QDir(swap).entryList(QDir::Files).isEmpty()) << "the hand-over was withdrawn";

    auto plant = [&](const QString &name, const QByteArray &text) {
        QFile f(swap + u'/' + name);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    };
    plant(QStringLiteral("1.handover"), "/data/Ελληνικά.cnc");
    plant(QStringLiteral("2.handover"), "");  // a start with no file
    const QString old = plant(QStringLiteral("3.handover"), "/data/killed start.cnc");
    const utimbuf longAgo{::time(nullptr) - 60, ::time(nullptr) - 60};
    ::utime(QFile::encodeName(old).constData(), &longAgo);
    QFile::link(QStringLiteral("/etc/hostname"), swap + QStringLiteral("/4.handover"));

    second_instance::AcceptHandOvers();
    EXPECT_EQ(second_instance::TakeAcceptedFiles(), QStringList(QStringLiteral("/data/Ελληνικά.cnc")));
    EXPECT_TRUE(QDir(swap).entryList(QDir::Files | QDir::System).isEmpty()) << "each one taken away";
    second_instance::AcceptHandOvers();
    EXPECT_TRUE(second_instance::TakeAcceptedFiles().isEmpty());
}

}  // namespace

// Start-up checks of the controller that need no second process: how a
// state that cannot be used is reported, the hand-over exchange files as
// the controller finds them, and the names it is given that it cannot use.

#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "application_utilities.h"
#include "controller_startup.h"
#include "qvnamedmutex.h"
#include "qvruntimedir.h"
#include "qvtest.h"
#include "second_instance.h"
#include "Shellvar.h"
#include "user_folder_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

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
    EXPECT_FALSE(application_utilities::AttachSharedState(My_types_mini::tt_controller));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(state)) << qPrintable(said[0]);
    EXPECT_EQ(icons[0], unsigned(Mykpsmall::MB_ICONHAND));

    // Nobody holds it: moved aside, made afresh, and said so.
    holder.close();
    EXPECT_TRUE(application_utilities::AttachSharedState(My_types_mini::tt_controller));
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[1].contains(state + QStringLiteral(".damaged"))) << qPrintable(said[1]);
}

TEST_F(Startup, HandOverIsWithdrawnWhenNobodyTakesItAndTakenOnlyOnceWhenFresh)
{
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(13));
    const QString swap = qvplatform::SwapDir();
    QString error;
    EXPECT_EQ(second_instance::HandOverFile(QStringLiteral("/data/ünï.cnc"), 300, &error),
              second_instance::THandOver::NotTaken);
    EXPECT_TRUE(error.contains(QStringLiteral("/data/ünï.cnc"))) << qPrintable(error);
    EXPECT_TRUE(QDir(swap).entryList(QDir::Files).isEmpty()) << "the hand-over was withdrawn";

    // With no controller holding the suite's lock, a start that may take it
    // does, withdraws its hand-over and goes on as the controller; another
    // start meanwhile finds the lock held and waits on it, in vain here.
    qvplatform::NamedMutex lock(qvplatform::SuiteMutexName), other(qvplatform::SuiteMutexName);
    EXPECT_EQ(second_instance::HandOverFile(QStringLiteral("/data/a.cnc"), 10000, &error, &lock),
              second_instance::THandOver::ControllerGone);
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(QDir(swap).entryList(QDir::Files).isEmpty()) << "the hand-over was withdrawn";
    EXPECT_EQ(second_instance::HandOverFile(QStringLiteral("/data/b.cnc"), 300, &error, &other),
              second_instance::THandOver::NotTaken);
    EXPECT_FALSE(other.Held());
    EXPECT_TRUE(QDir(swap).entryList(QDir::Files).isEmpty()) << "the hand-over was withdrawn";
    lock.Release();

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

// The user folder's name must fit in the shared state whole: a chosen folder
// too long is named with the limit and the default serves; a default folder
// too long (a long home folder) stops the start, naming it and the limit.
TEST_F(Startup, AUserFolderLongerThanTheSharedStateHoldsIsRefused)
{
    const QByteArray home = qgetenv("HOME");
    // A folder name of exactly length characters below the scratch folder.
    const auto nameOfLength = [](qsizetype length) {
        QString name = qvtest::scratchDir() + QStringLiteral("/long");
        while (name.size() < length)
            name += u'/' + QString(std::min<qsizetype>(200, length - name.size() - 1), u'd');
        return name;
    };
    const struct {
        bool home;  // the home folder (else a chosen folder) has the length
        qsizetype length;
        bool used;
    } cases[] = {{false, 1024, true}, {false, 1025, false}, {true, 1024, false}, {true, 4048, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE((c.home ? "home folder of " : "chosen folder of ") + std::to_string(c.length));
        said.clear();
        VEDRIX5::SetUserReadWriteDir(QString());
        const QString name = nameOfLength(c.length);
        ASSERT_EQ(name.size(), c.length);
        if (c.home) {
            qputenv("HOME", QFile::encodeName(name));
            const QString folder = name + QStringLiteral("/Documents/qvane5");
            try {
                user_folder_utils::EstablishUserFolder();
                ADD_FAILURE() << "the folder was used";
            } catch (const std::runtime_error &e) {
                const QString text = QString::fromUtf8(e.what());
                EXPECT_TRUE(text.contains(folder) && text.contains(QStringLiteral("1024"))) << e.what();
            }
            qputenv("HOME", home);
            EXPECT_TRUE(VEDRIX5::GetUserReadWriteDir().isEmpty());
            continue;
        }
        ASSERT_TRUE(Shellvar::WriteSettingsFolderFile(name));
        const QString used = c.used ? name : user_folder_utils::DefaultUserFolder();
        EXPECT_EQ(user_folder_utils::EstablishUserFolder(), used);
        EXPECT_EQ(VEDRIX5::GetUserReadWriteDir(), used);
        EXPECT_EQ(Shellvar::SettingsIniFileName(), user_folder_utils::SettingsIniFileIn(used));
        EXPECT_EQ(said.size(), c.used ? 0 : 1) << said.join(u'|').toStdString();
        if (!c.used) {
            EXPECT_TRUE(said.value(0).contains(name) && said.value(0).contains(QStringLiteral("1024")))
                << said.value(0).toStdString();
        }
    }
    QFile::remove(user_folder_utils::SettingsFolderFileName());
}

// A name whose bytes are not valid UTF-8 has no name that leads back to
// it: a file on the command line is named and not handed on (a file name
// of several arguments as a whole; an option after it is not part of it),
// and a home folder so named stops the start instead of making the user
// folder beside it.
TEST_F(Startup, NamesThatAreNotUtf8AreNamedNotChanged)
{
    const struct {
        std::vector<QByteArray> args;
        bool whole;  // the file name they make can be named
        int taken;   // the arguments that make it (after "/log")
    } cases[] = {
        {{"caf\xC3\xA9.cnc"}, true, 1},
        {{"caf\xE9.cnc"}, false, 1},
        {{"/data/my", "caf\xE9.cnc"}, false, 2},
        {{"/log", "h\xE9me"}, false, 1},
        {{"/log", "\xE2\x82"}, false, 1},  // a sequence cut short
        {{"caf\xC3\xA9.cnc", "-x\xE9"}, true, 1},
        {{"/log", "my", "caf\xC3\xA9.cnc", "/x\xE9", "caf\xE9"}, true, 2},
        {{"caf\xE9.cnc", "-x"}, false, 1},
    };
    for (const auto &c : cases) {
        std::vector<QByteArray> argv = {"quorvane"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::vector<char *> raw;
        QByteArray trace;
        for (QByteArray &a : argv) {
            raw.push_back(a.data());
            trace += a + ' ';
        }
        SCOPED_TRACE(trace.toStdString());
        QStringList decoded;
        for (const QByteArray &a : c.args)
            decoded << QString::fromUtf8(a);
        const bool log = decoded[0] == u"/log";
        QString unusable;
        const QStringList args = controller_startup::CommandLineArguments(int(raw.size()), raw.data(), &unusable);
        if (c.whole) {
            EXPECT_EQ(args, decoded);
            EXPECT_TRUE(unusable.isEmpty());
        } else {
            EXPECT_EQ(args, log ? QStringList{decoded[0]} : QStringList());
            EXPECT_EQ(unusable, decoded.mid(log ? 1 : 0, c.taken).join(u' '));
        }
    }

    // The same bytes as the home folder's name.
    const struct {
        QByteArray name;
        bool whole;
    } homes[] = {
        {"caf\xC3\xA9.cnc", true},
        {"caf\xE9.cnc", false},
        {"h\xE9me", false},
        {"\xE2\x82", false},
    };
    const QByteArray home = qgetenv("HOME");
    for (const auto &h : homes) {
        SCOPED_TRACE(h.name.toStdString());
        const QByteArray name = QFile::encodeName(qvtest::scratchDir()) + '/' + h.name;
        qputenv("HOME", name);
        const QString folder = QString::fromUtf8(name) + QStringLiteral("/Documents/qvane5");
        try {
            EXPECT_EQ(user_folder_utils::DefaultUserFolder(), folder);
            EXPECT_TRUE(h.whole);
        } catch (const std::runtime_error &e) {
            EXPECT_FALSE(h.whole) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("not valid UTF-8"))) << e.what();
        }
        qputenv("HOME", home);
    }
}

}  // namespace

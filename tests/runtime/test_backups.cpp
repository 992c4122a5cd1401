// Saves that keep a backup, killed at any moment: the previous backup stays
// until the new one is in place, and what a stopped save leaves beside the
// file is recognised and removed.

#include "File_utils.h"
#include "Inifileu2.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

using Inifileu2::TMyMemIniFile;

namespace {

const QString kSection = QStringLiteral("A");
const QString kKey = QStringLiteral("n");

// Saves the ini with its backup, again and again, telling the pipe after
// each whole save; never returns.
[[noreturn]] void saveForever(const QString &path, int tell)
{
    TMyMemIniFile ini(path);
    for (int n = 1;; ++n) {
        ini.WriteString(kSection, kKey, QString::number(n));
        ini.WriteString(kSection, QStringLiteral("pad"), QString(4096, u'x'));
        if (!ini.SaveABackup() || !ini.UpdateFile() || ::write(tell, "s", 1) != 1)
            ::_exit(1);
    }
}

}  // namespace

TEST(Backups, SaveKilledAtAnyMomentLeavesTheFileAndABackup)
{
    const QString folder = qvtest::scratchDir() + QStringLiteral("/killed");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/settings.ini");
    const QString backup = path + QStringLiteral(".bak");
    {
        TMyMemIniFile ini(path);
        ini.WriteString(kSection, kKey, QStringLiteral("0"));
        ASSERT_TRUE(ini.UpdateFile());
        ASSERT_TRUE(ini.SaveABackup());
    }

    // The child is killed right after one to three whole saves, so the kill
    // lands at a different step of the next save each time.
    constexpr int kKills = 60;
    for (int kill = 0; kill < kKills; ++kill) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            saveForever(path, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        char saved = 0;
        bool savedAll = true;
        for (int i = 0; i <= kill % 3; ++i)
            savedAll = savedAll && ::read(pipeEnds[0], &saved, 1) == 1;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeEnds[0]);
        ASSERT_TRUE(savedAll) << "the saving child failed before kill " << kill;

        ASSERT_TRUE(QFileInfo(backup).isFile()) << "no backup after kill " << kill;
        EXPECT_TRUE(TMyMemIniFile(backup).ValueExists(kSection, kKey)) << "kill " << kill;
        EXPECT_TRUE(TMyMemIniFile(path).ValueExists(kSection, kKey)) << "kill " << kill;
        // Whatever temporary the kill left is removed; nothing else is.
        File_utils::RemoveSaveTemporaries(folder);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("settings.ini"), QStringLiteral("settings.ini.bak")}))
            << "kill " << kill;
    }
}

TEST(Backups, TemporariesOfStoppedSavesAreToldFromTheUsersFiles)
{
    const struct {
        const char *name;
        bool temporary;
    } cases[] = {
        {"quorvane.ini.QwErTy", true}, {"quorvane.ini.aBCDEF", true},
        {"quorvane.ini.backup", false}, {"quorvane.ini.BACKUP", false},
        {"quorvane.ini.AbCdE", false},  {"quorvane.ini.AbCdEfG", false},
        {"quorvane.ini.AbC1Ef", false}, {"quorvane.iniXAbCdEf", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(File_utils::IsSaveTemporaryOf(QString::fromLatin1(c.name),
                                                QStringLiteral("quorvane.ini")),
                  c.temporary)
            << c.name;

    // In a folder: only beside a file that is there, or one named.
    const QString folder = qvtest::scratchDir() + QStringLiteral("/stale");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *name : {"a.ini", "a.ini.XyZabc", "gone.ini.XyZabc", "b.ini.XyZabc"})
        ASSERT_TRUE(QFile(folder + u'/' + QLatin1String(name)).open(QIODevice::WriteOnly));
    EXPECT_EQ(File_utils::RemoveSaveTemporaries(folder), 1);
    EXPECT_EQ(File_utils::RemoveSaveTemporaries(folder, {QStringLiteral("b.ini")}), 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList({QStringLiteral("a.ini"), QStringLiteral("gone.ini.XyZabc")}));
}

TEST(Backups, AFailedBackupLeavesTheOldOneAndNoTemporary)
{
    const QString folder = qvtest::scratchDir() + QStringLiteral("/blocked");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/f.txt.bak/inside")));
    QFile f(folder + QStringLiteral("/f.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("text");
    f.close();
    for (File_utils::TBackupBy by : {File_utils::TBackupBy::Link, File_utils::TBackupBy::Copy})
        EXPECT_FALSE(File_utils::KeepBackup(f.fileName(), f.fileName() + QStringLiteral(".bak"), by));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("f.txt")}));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/f.txt.bak/inside")).isDir());
}

TEST(Backups, SavesInTheUserFolderReplaceALinkNeverWriteThroughIt)
{
    // Another user's file behind a link planted at the name of a settings
    // file or a list: the save replaces the link, the file stays as it was.
    const QString dir = qvtest::scratchDir() + QStringLiteral("/planted");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString precious = dir + QStringLiteral("/precious.txt");
    const struct {
        const char *name;
        std::function<bool(const QString &)> save;
    } savers[] = {
        {"history_list.txt",
         [](const QString &f) { return File_utils::SaveTextLines(f, {QStringLiteral("mine")}); }},
        {"quorvane.ini",
         [](const QString &f) {
             TMyMemIniFile ini(f);
             ini.WriteString(kSection, kKey, QStringLiteral("mine"));
             return ini.SaveABackup() && ini.UpdateFile();
         }},
    };
    for (const auto &s : savers) {
        SCOPED_TRACE(s.name);
        {
            QFile f(precious);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("precious");
        }
        const QString name = dir + u'/' + QLatin1String(s.name);
        ASSERT_TRUE(QFile::link(precious, name));
        EXPECT_TRUE(s.save(name));
        QFile f(precious);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("precious"));
        EXPECT_FALSE(QFileInfo(name).isSymLink());
    }
}

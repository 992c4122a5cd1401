// The user folder, its pointer file and the settings ini name.

#include "Mykpsmall.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "qvtest.h"
#include "user_folder_utils.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace user_folder_utils;

namespace {

QString documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

void removePointerFile() { QFile::remove(SettingsFolderFileName()); }

}  // namespace

TEST(UserFolder, DefaultIsQvane5InTheDocumentsFolder)
{
    EXPECT_EQ(DefaultUserFolder(), documents() + QStringLiteral("/qvane5"));
    EXPECT_EQ(SettingsFolderFileName(), documents() + QStringLiteral("/qvane5/settings_folder.txt"));
    removePointerFile();
    EXPECT_TRUE(ReadChosenUserFolder().isEmpty());
    EXPECT_EQ(Shellvar::SettingsIniFileName(), documents() + QStringLiteral("/qvane5/quorvane.ini"));
}

TEST(UserFolder, PointerFileRecordsTheChosenFolder)
{
    const QString chosen = qvtest::scratchDir() + QStringLiteral("/my settings/ü");
    EXPECT_TRUE(Shellvar::WriteSettingsFolderFile(chosen));
    EXPECT_TRUE(QDir(chosen).exists()) << "the chosen folder is created";
    EXPECT_EQ(ReadChosenUserFolder(), chosen);
    EXPECT_EQ(Shellvar::SettingsIniFileName(), chosen + QStringLiteral("/quorvane.ini"));

    QFile f(SettingsFolderFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[Settings]")));
    EXPECT_TRUE(text.contains(QStringLiteral("folder=")));

    EXPECT_EQ(EstablishUserFolder(), chosen);
    EXPECT_EQ(VEDRIX5::GetUserReadWriteDir(), chosen);
    removePointerFile();
}

TEST(UserFolder, PointerToAMissingFolderFallsBackToTheDefault)
{
    const QString gone = qvtest::scratchDir() + QStringLiteral("/gone");
    ASSERT_TRUE(Shellvar::WriteSettingsFolderFile(gone));
    ASSERT_TRUE(QDir(gone).removeRecursively());
    EXPECT_EQ(EstablishUserFolder(), DefaultUserFolder());
    EXPECT_EQ(ReadChosenUserFolder(), DefaultUserFolder()) << "the pointer file is rewritten";
    EXPECT_TRUE(QDir(DefaultUserFolder()).exists());
    removePointerFile();
}

TEST(UserFolder, AFailedWriteIsReportedAndReturnsFalse)
{
    // A folder below a plain file can never be made.
    const QString blocker = qvtest::scratchDir() + QStringLiteral("/plain file");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList shown;
    Mykpsmall::MsgDlgHook = [&](const QString &text, const QString &, unsigned) {
        shown << text;
        return 1;
    };
    EXPECT_FALSE(Shellvar::WriteSettingsFolderFile(blocker + QStringLiteral("/sub")));
    Mykpsmall::MsgDlgHook = nullptr;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(blocker + QStringLiteral("/sub")));
    removePointerFile();
}

TEST(UserFolder, AFolderItMakesIsItsOwnersAlone)
{
    // Settings and history are the user's own, whatever the umask says; the
    // folders above follow the umask.
    const QString parent = qvtest::scratchDir() + QStringLiteral("/shared parent");
    const QString chosen = parent + QStringLiteral("/settings");
    const mode_t umask = ::umask(022);
    const bool written = Shellvar::WriteSettingsFolderFile(chosen);
    ::umask(umask);
    ASSERT_TRUE(written);
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(chosen).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(parent).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    removePointerFile();
}

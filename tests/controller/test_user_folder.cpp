// The user folder, its pointer file and the settings ini name.

#include "File_utils.h"
#include "Mykpsmall.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "helper_boxes.h"
#include "qvtest.h"
#include "user_folder_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <functional>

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

TEST(UserFolder, PointerToAMissingFolderAsksAndKeepsThePointerUnlessTheUserMoves)
{
    const QString gone = qvtest::scratchDir() + QStringLiteral("/unplugged disk/settings");
    const QString ownIni = DefaultUserFolder() + QStringLiteral("/quorvane.ini");
    ASSERT_TRUE(QDir().mkpath(DefaultUserFolder()));
    {
        QFile f(ownIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[MINE]\r\nkept=1\r\n");
    }
    const struct {
        const char *what;
        int answer;
        QString folder, pointer;
    } cases[] = {
        {"Yes: the default for this session", Mykpsmall::mrYes, DefaultUserFolder(), gone},
        {"Cancel: stop", Mykpsmall::mrCancel, QString(), gone},
        {"No: the default from now on", Mykpsmall::mrNo, DefaultUserFolder(), DefaultUserFolder()},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(Shellvar::WriteSettingsFolderFile(gone));
        ASSERT_TRUE(QDir(gone).removeRecursively());
        TBoxes boxes(c.answer);
        EXPECT_EQ(EstablishUserFolder(), c.folder) << c.what;
        ASSERT_EQ(boxes.texts.size(), 1) << c.what << ": " << boxes.texts.join(u'|').toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(gone)) << c.what;
        EXPECT_EQ(ReadChosenUserFolder(), c.pointer) << c.what;
        if (!c.folder.isEmpty()) {
            EXPECT_EQ(Shellvar::SettingsIniFileName(), ownIni) << c.what;
        }
        QFile f(ownIni);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.what;
        EXPECT_EQ(f.readAll(), QByteArray("[MINE]\r\nkept=1\r\n")) << c.what;
    }
    removePointerFile();
}

TEST(UserFolder, PointerFileThatCannotBeReadIsNamedAndLeftAsItIs)
{
    const QString pointer = SettingsFolderFileName();
    const struct {
        const char *what;
        std::function<bool()> plant;
    } cases[] = {
        {"a folder", [&] { return QDir().mkpath(pointer); }},
        {"larger than a settings file may be", [&] {
             QFile f(pointer);
             return f.open(QIODevice::WriteOnly) &&
                    f.write("[Settings]\r\nfolder=/nowhere\r\n") > 0 &&
                    f.resize(File_utils::SettingsFileMaxBytes + 1);
         }},
    };
    for (const auto &c : cases) {
        removePointerFile();
        ASSERT_TRUE(c.plant()) << c.what;
        const qint64 size = QFileInfo(pointer).size();
        TBoxes boxes(Mykpsmall::mrOK);
        EXPECT_EQ(EstablishUserFolder(), DefaultUserFolder()) << c.what;
        ASSERT_EQ(boxes.texts.size(), 1) << c.what;
        EXPECT_TRUE(boxes.texts[0].contains(pointer)) << c.what;
        EXPECT_EQ(QFileInfo(pointer).size(), size) << c.what;
        QDir(pointer).removeRecursively();
    }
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

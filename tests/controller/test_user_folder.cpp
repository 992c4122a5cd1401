// The user folder, its pointer file and the settings ini name.

#include "File_utils.h"
#include "Folder_settingsU.h"
#include "Inifileu2.h"
#include "Mykpsmall.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "helper_boxes.h"
#include "qvane_minimal.h"
#include "qvpaths.h"
#include "qvtest.h"
#include "settings_name_edits.h"
#include "user_folder_utils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>

#include <functional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

    // Whatever a folder's name holds, the platform's ini reader, with which
    // every version reads the file, takes it back as it was written.
    for (const QString &name :
         {QStringLiteral("a,b;c=d#e [x]"), QStringLiteral(" spaces around "), QStringLiteral("quote\"back\\slash"),
          QStringLiteral("@at"), QStringLiteral("tab\tline\nend\x01" "abc"), QStringLiteral("\U0001F600 %1")}) {
        const QString folder = qvtest::scratchDir() + QStringLiteral("/names/") + name;
        ASSERT_TRUE(Shellvar::WriteSettingsFolderFile(folder)) << name.toStdString();
        EXPECT_EQ(QSettings(SettingsFolderFileName(), QSettings::IniFormat).value(QStringLiteral("Settings/folder")),
                  folder);
    }
    removePointerFile();
}

// Under umask 002 a user's new files are open to their group, which on many
// systems has other members. The pointer file is its owner's alone whatever
// the umask, and one an older version left open to the group is used while
// it lies in the user's own folder, which nobody else can enter; once others
// can enter that folder it is refused.
TEST(UserFolder, APointerFileUnderAnOpenUmaskIsUsedWhereNobodyElseReachesIt)
{
    // The user's primary group has another member: one listed for the
    // starts, or one of the machine's own.
    QString why;
    const auto shared = qvtest::SharePrimaryGroup(&why);
    if (!shared)
        GTEST_SKIP() << why.toStdString();
    removePointerFile();
    QDir(DefaultUserFolder()).removeRecursively();
    const QByteArray pointer = QFile::encodeName(SettingsFolderFileName());
    const QByteArray seen = shared->Run([&]() -> QByteArray {
        ::umask(002);
        QStringList starts;
        const auto start = [&] {
            TBoxes boxes(Mykpsmall::mrOK);
            const QString folder = EstablishUserFolder();
            struct stat st{};
            ::stat(pointer.constData(), &st);
            starts << QStringLiteral("%1 %2 %3").arg(folder, QString::number(st.st_mode & 0777, 8),
                                                     boxes.texts.join(u'|'));
        };
        start();  // the first: the pointer file is written
        start();  // the second finds it
        ::chmod(pointer.constData(), 0664);  // as an older version wrote it
        start();
        ::chmod(QFile::encodeName(DefaultUserFolder()).constData(), 0755);  // others can enter
        start();
        return starts.join(u'\n').toUtf8();
    });
    const QStringList starts = QString::fromUtf8(seen).split(u'\n');
    ASSERT_EQ(starts.size(), 4) << seen.toStdString();
    const auto used = [](const char *mode) { return QString(DefaultUserFolder() + u' ' + QLatin1String(mode)); };
    EXPECT_EQ(starts[0].toStdString(), used("600 ").toStdString());
    EXPECT_EQ(starts[1].toStdString(), used("600 ").toStdString()) << "used at the next start, without a word";
    EXPECT_EQ(starts[2].toStdString(), used("664 ").toStdString()) << "nobody else reaches it";
    EXPECT_TRUE(starts[3].startsWith(used("664 ")) &&
                starts[3].contains(QString::fromUtf8(pointer)) &&
                starts[3].contains(QStringLiteral("its group %1 (other members: ").arg(QString::fromLocal8Bit(shared->group))) &&
                starts[3].contains(QString::fromLocal8Bit(shared->other)))
        << starts[3].toStdString();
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
    // A pointer file another user may have written names a folder of the
    // user's own: followed, it would lead the user's files where they chose.
    const QString own = qvtest::scratchDir() + QStringLiteral("/own private folder");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
    const auto naming = [&](mode_t mode, uid_t owner) {
        QFile f(pointer);
        return f.open(QIODevice::WriteOnly) &&
               f.write(QStringLiteral("[Settings]\r\nfolder=%1\r\n").arg(own).toUtf8()) > 0 &&
               ::fchmod(f.handle(), mode) == 0 && (owner == ::getuid() || ::fchown(f.handle(), owner, owner) == 0);
    };
    struct Case {
        const char *what;
        std::function<bool()> plant;
        const char *why = "";
    };
    std::vector<Case> cases = {
        {"a folder", [&] { return QDir().mkpath(pointer); }},
        {"larger than a settings file may be", [&] {
             QFile f(pointer);
             return f.open(QIODevice::WriteOnly) &&
                    f.write("[Settings]\r\nfolder=/nowhere\r\n") > 0 &&
                    f.resize(File_utils::SettingsFileMaxBytes + 1);
         }},
        {"writable by every user, in a folder every user may enter", [&] {
             return naming(0666, ::getuid()) &&
                    ::chmod(QFile::encodeName(DefaultUserFolder()).constData(), 0755) == 0;
         }, "other users can write to it"},
    };
    if (::geteuid() == 0)
        cases.push_back({"another user's", [&] { return naming(0644, 65534); }, "belongs to another user (nobody)"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        removePointerFile();
        ASSERT_TRUE(c.plant()) << c.what;
        const qint64 size = QFileInfo(pointer).size();
        TBoxes boxes(Mykpsmall::mrOK);
        EXPECT_EQ(EstablishUserFolder(), DefaultUserFolder()) << c.what;
        ASSERT_EQ(boxes.texts.size(), 1) << c.what;
        EXPECT_TRUE(boxes.texts[0].contains(pointer)) << c.what;
        EXPECT_TRUE(boxes.texts[0].contains(QLatin1String(c.why))) << boxes.texts[0].toStdString();
        EXPECT_EQ(QFileInfo(pointer).size(), size) << c.what;
        EXPECT_TRUE(ReadChosenUserFolder().isEmpty()) << "nor is it read later";
        EXPECT_TRUE(QDir(own).isEmpty()) << "nothing is written where it leads";
        QDir(pointer).removeRecursively();
        removePointerFile();
    }
    removePointerFile();
}

TEST(UserFolder, PointerFileThatNamesNoFolderIsNamedNotTakenForAFirstStart)
{
    // Not a first start: the pointer file stays as it is, and nothing of
    // the user's in the default folder is asked about or replaced.
    const QString pointer = SettingsFolderFileName();
    const QString ownIni = DefaultUserFolder() + QStringLiteral("/quorvane.ini");
    ASSERT_TRUE(QDir().mkpath(DefaultUserFolder()));
    {
        QFile f(ownIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[MINE]\r\nkept=1\r\n");
    }
    QByteArray noise(65536, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    const struct {
        const char *what;
        QByteArray bytes;
        const char *fault;
    } cases[] = {
        {"empty", {}, "empty"},
        {"random bytes", noise, "not text"},
        {"UTF-16", qvtest::Utf16Bytes(QStringLiteral("[Settings]\r\nfolder=/somewhere\r\n"), true),
         "names no folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        removePointerFile();
        {
            QFile f(pointer);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        TBoxes boxes(Mykpsmall::mrYes);
        EXPECT_EQ(EstablishUserFolder(), DefaultUserFolder());
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'|').toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(pointer)) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(QLatin1String(c.fault))) << boxes.texts[0].toStdString();
        QFile f(pointer);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
        QFile own(ownIni);
        ASSERT_TRUE(own.open(QIODevice::ReadOnly));
        EXPECT_EQ(own.readAll(), QByteArray("[MINE]\r\nkept=1\r\n"));
    }
    removePointerFile();
}

TEST(UserFolder, AChosenFolderOthersCanWriteToOrOwnIsRefusedAndItsLinksLeftAlone)
{
    // Another user may have planted a link among the files of a folder they
    // own or can write to: such a folder is named and never used; the
    // default folder serves, and the link and what it points to stay.
    const QString shared = qvtest::scratchDir() + QStringLiteral("/shared settings");
    const QString precious = qvtest::scratchDir() + QStringLiteral("/precious.txt");
    struct Case {
        const char *what;
        std::function<void()> open;
        const char *why;
    };
    std::vector<Case> cases = {
        {"writable by others", [&] { ::chmod(QFile::encodeName(shared).constData(), 0777); }, "can write"},
    };
    // The folder is the user's own, but the name reaches it through a link
    // another user may point elsewhere after the check.
    const QString real = shared + QStringLiteral(".real");
    if (::geteuid() == 0) {
        // A group that is not the owner's alone ("nogroup", not named as root).
        cases.push_back({"writable by a group of other users", [&] {
                             ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 0, 65534), 0);
                             ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0770), 0);
                         }, "can write"});
        cases.push_back({"another user's",
                         [&] { ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 65534, 65534), 0); },
                         "belongs to another user"});
        cases.push_back({"reached through another user's link", [&] {
                             ASSERT_TRUE(QDir().rename(shared, real));
                             ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0700), 0);
                             ASSERT_TRUE(QFile::link(real, shared));
                             ASSERT_EQ(::lchown(QFile::encodeName(shared).constData(), 65534, 65534), 0);
                         }, "link"});
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(shared);
        QDir(real).removeRecursively();
        QDir(shared).removeRecursively();
        ASSERT_TRUE(Shellvar::WriteSettingsFolderFile(shared));
        {
            QFile f(precious);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("precious");
        }
        ASSERT_TRUE(QFile::link(precious, shared + QStringLiteral("/history_list.txt")));
        c.open();
        TBoxes boxes(Mykpsmall::mrOK);
        EXPECT_EQ(EstablishUserFolder(), DefaultUserFolder());
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'|').toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(shared)) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(QLatin1String(c.why))) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(DefaultUserFolder())) << boxes.texts[0].toStdString();
        EXPECT_EQ(VEDRIX5::GetUserReadWriteDir(), DefaultUserFolder());
        EXPECT_EQ(Shellvar::SettingsIniFileName(), DefaultUserFolder() + QStringLiteral("/quorvane.ini"));
        EXPECT_EQ(ReadChosenUserFolder(), shared) << "the pointer file is the user's to change";
        EXPECT_TRUE(QFileInfo(shared + QStringLiteral("/history_list.txt")).isSymLink());
        QFile f(precious);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("precious"));
    }
    QFile::remove(shared);
    QDir(real).removeRecursively();
    QDir(shared).removeRecursively();

    // The default folder is the user's own: one others can write to (made
    // under an open umask by an older version) is closed to them, silently.
    ASSERT_TRUE(Shellvar::WriteSettingsFolderFile(DefaultUserFolder()));
    ASSERT_EQ(::chmod(QFile::encodeName(DefaultUserFolder()).constData(), 0777), 0);
    TBoxes boxes(Mykpsmall::mrOK);
    EXPECT_EQ(EstablishUserFolder(), DefaultUserFolder());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(DefaultUserFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0022, 0u);
    removePointerFile();
}

TEST(UserFolder, TheDefaultFolderIsJudgedLikeAnyOtherAndOneRefusedIsNeverUsed)
{
    // The documents folder as umask 002 leaves it (writable by the user's
    // own group) serves; one others can write to is named and never used,
    // on the first start and once a pointer file names it.
    const QByteArray parent = QFile::encodeName(documents());
    struct Case {
        const char *what;
        mode_t mode;
        gid_t group;
        const char *why;      // empty: the default folder serves
        bool theirs = false;  // another user made the default folder first
    };
    std::vector<Case> cases = {{"every user may write", 0777, ::getgid(), "other users can write to"},
                               {"every user may write, sticky", 01777, ::getgid(), ""}};
    // The group cases give the folder a known group, which needs root:
    // root's own group (named root, no other member, nobody else's primary
    // group) and "nogroup".
    const bool root = ::geteuid() == 0;
    if (root) {
        cases.push_back({"root's own group may write", 0775, 0, ""});
        cases.push_back({"a group of other users may write", 0775, 65534, "other users can write to"});
        // Refused for being theirs, not blamed on the folder that holds it.
        cases.push_back({"every user may write, sticky, and another user made the folder", 01777, ::getgid(),
                         "cannot be used: it belongs to another user (nobody).", true});
    }
    // What a pointer file another user plants names: a folder of the
    // user's own, which must not be written to.
    const QString own = qvtest::scratchDir() + QStringLiteral("/own private folder");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
    const QByteArray folder = QFile::encodeName(DefaultUserFolder());
    const QString ini = DefaultUserFolder() + QStringLiteral("/quorvane.ini");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(DefaultUserFolder()).removeRecursively();
        ASSERT_EQ(::chown(parent.constData(), uid_t(-1), c.group), 0);
        ASSERT_EQ(::chmod(parent.constData(), c.mode), 0);
        if (c.theirs) {
            ASSERT_TRUE(QDir().mkpath(DefaultUserFolder()));
            ASSERT_EQ(::chown(folder.constData(), 65534, 65534), 0);
        }
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            VEDRIX5::SetUserReadWriteDir(QString());
            TBoxes boxes(Mykpsmall::mrOK);
            if (!*c.why) {
                if (start == 3)
                    continue;
                EXPECT_EQ(EstablishUserFolder(), DefaultUserFolder());
                EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
                EXPECT_EQ(ReadChosenUserFolder(), DefaultUserFolder());
                EXPECT_TRUE(QFileInfo::exists(ini));
                continue;
            }
            // The second start finds the folder recorded, as a start made
            // before the documents folder was opened would have left it.
            // The third finds a pointer file another user planted.
            if (start >= 2) {
                ASSERT_TRUE(QDir().mkpath(DefaultUserFolder()));
                QFile::remove(SettingsFolderFileName());
                QSettings(SettingsFolderFileName(), QSettings::IniFormat)
                    .setValue(QStringLiteral("Settings/folder"), start == 2 ? DefaultUserFolder() : own);
            }
            if (start == 3 && root) {
                ASSERT_EQ(::chown(QFile::encodeName(SettingsFolderFileName()).constData(), 65534, 65534), 0);
            }
            try {
                EstablishUserFolder();
                ADD_FAILURE() << "the refused default folder was used";
            } catch (const std::runtime_error &e) {
                const QString said = QString::fromUtf8(e.what());
                EXPECT_TRUE(said.contains(DefaultUserFolder() + QStringLiteral(" cannot be used"))) << e.what();
                EXPECT_TRUE(said.contains(QLatin1String(c.why))) << e.what();
            }
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
            EXPECT_TRUE(VEDRIX5::GetUserReadWriteDir().isEmpty());
            EXPECT_EQ(QFileInfo::exists(DefaultUserFolder()), start >= 2 || c.theirs) << "nothing is made";
            EXPECT_FALSE(QFileInfo::exists(ini)) << "nothing is copied into it";
            EXPECT_EQ(QFileInfo::exists(SettingsFolderFileName()), start >= 2) << "nothing is recorded in it";
            EXPECT_TRUE(QDir(own).isEmpty()) << "nothing is written where a planted pointer leads";
        }
        QDir(DefaultUserFolder()).removeRecursively();
    }
    ASSERT_EQ(::chown(parent.constData(), uid_t(-1), ::getgid()), 0);
    ASSERT_EQ(::chmod(parent.constData(), 0755), 0);
    removePointerFile();
    if (!root)
        GTEST_SKIP() << "the cases of a folder its group may write to need root (to give it a known group)";
}

// Where other users can write into the documents folder, one of them can
// put a link at the default folder's name, to a folder the user shares
// with a group: the controller's start and a tool's refuse it and leave the
// permissions of what it leads to as they were.
TEST(UserFolder, ALinkPlantedAtTheDefaultFolderLeavesWhatItLeadsToAsItWas)
{
    const QByteArray docs = QFile::encodeName(documents());
    const QString shared = qvtest::scratchDir() + QStringLiteral("/shared with a team");
    const QByteArray sharedName = QFile::encodeName(shared);
    ASSERT_TRUE(QDir().mkpath(shared));
    const struct {
        const char *what;
        std::function<QString(QString *)> start;  // the folder used, or why none
    } starts[] = {
        {"the controller", [](QString *why) {
             try {
                 return EstablishUserFolder();
             } catch (const std::runtime_error &e) {
                 *why = QString::fromUtf8(e.what());
             }
             return QString();
         }},
        {"a tool", [](QString *why) { return qvane_minimal::ToolUserFolder(why); }},
    };
    for (const auto &s : starts) {
        SCOPED_TRACE(s.what);
        QDir(DefaultUserFolder()).removeRecursively();
        QFile::remove(DefaultUserFolder());
        ASSERT_EQ(::chmod(sharedName.constData(), 02775), 0);
        ASSERT_EQ(::chmod(docs.constData(), 0777), 0);
        ASSERT_TRUE(QFile::link(shared, DefaultUserFolder()));
        VEDRIX5::SetUserReadWriteDir(QString());
        TBoxes boxes(Mykpsmall::mrOK);
        QString why;
        EXPECT_TRUE(s.start(&why).isEmpty());
        EXPECT_TRUE(why.contains(QStringLiteral("other users can write to"))) << why.toStdString();
        struct stat st{};
        ASSERT_EQ(::stat(sharedName.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 02775u) << "the group keeps writing to its folder";
        EXPECT_TRUE(QDir(shared).isEmpty());
        QFile::remove(DefaultUserFolder());
    }
    ASSERT_EQ(::chmod(docs.constData(), 0755), 0);
}

// Under umask 002, with a primary group other users share, what a first
// start makes on the way to the user folder is its owner's alone, so the
// start goes on rather than refusing a folder it has just made; and every
// file written in the user folder then (the settings copied in) and later
// (the lists and inis the programs save, one an older version left open
// too) is its owner's alone, so the group cannot change what the next start
// reads.
TEST(UserFolder, WhatAFirstStartMakesAndWritesUnderAnOpenUmaskIsItsOwnersAlone)
{
    // The user's primary group has another member: one listed for the
    // start, or one of the machine's own.
    QString why;
    const auto shared = qvtest::SharePrimaryGroup(&why);
    if (!shared)
        GTEST_SKIP() << why.toStdString();
    const QString docs = documents();
    const QString home = QFileInfo(docs).path();
    const QString setting = qvplatform::DocumentsFolderSetting();
    const struct {
        const char *what;
        const char *documents;  // the documents folder the user's setting names, or empty: none
        bool userMadeOpen;      // the user made the documents and user folders 0755 first
    } cases[] = {
        {"no documents folder", "", false},
        {"a documents folder named in the user's setting, not made yet", "Not made yet", false},
        {"a user folder the user made, others may enter", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = *c.documents ? home + u'/' + QLatin1String(c.documents) : docs;
        QDir(docs).removeRecursively();
        QDir(root).removeRecursively();
        QFile::remove(setting);
        ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0755), 0);
        if (*c.documents) {
            QFile f(setting);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("XDG_DOCUMENTS_DIR=\"$HOME/" + QByteArray(c.documents) + "\"\n");
        }
        const QByteArray seen = shared->Run([&]() -> QByteArray {
            ::umask(002);
            const QString folder = DefaultUserFolder();
            if (c.userMadeOpen) {
                QDir().mkpath(folder);
                ::chmod(QFile::encodeName(root).constData(), 0755);
                ::chmod(QFile::encodeName(folder).constData(), 0755);
                // As an older version left them: the settings file is
                // replaced (asked, and kept as a backup).
                for (const char *name : {"/history_list.txt", "/quorvane.ini"}) {
                    QFile old(folder + QLatin1String(name));
                    old.open(QIODevice::WriteOnly);
                }
            }
            VEDRIX5::SetUserReadWriteDir(QString());
            TBoxes boxes(Mykpsmall::mrOK);
            QString answer;
            try {
                answer = EstablishUserFolder();
            } catch (const std::runtime_error &e) {
                answer = QString::fromUtf8(e.what());
            }
            if (answer != folder)
                return QStringLiteral("refused: %1").arg(answer).toUtf8();
            // What the programs save there later.
            File_utils::SaveTextLines(folder + QStringLiteral("/history_list.txt"), {QStringLiteral("a text")});
            Inifileu2::TMyMemIniFile ini(folder + QStringLiteral("/glyphtally.ini"));
            ini.WriteString(QStringLiteral("Form"), QStringLiteral("Left"), QStringLiteral("10"));
            ini.UpdateFile();
            QStringList modes{boxes.texts.join(u'|')};
            for (QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDirIterator::Subdirectories);
                 it.hasNext();) {
                struct stat st{};
                ::lstat(QFile::encodeName(it.next()).constData(), &st);
                modes << QStringLiteral("%1 %2").arg(it.filePath().mid(root.size()), QString::number(st.st_mode & 07777, 8));
            }
            struct stat st{};
            ::lstat(QFile::encodeName(root).constData(), &st);
            modes << QStringLiteral("/ %1").arg(st.st_mode & 07777, 0, 8);
            return modes.join(u'\n').toUtf8();
        });
        QStringList lines = QString::fromUtf8(seen).split(u'\n');
        if (lines.size() <= 4) {
            ADD_FAILURE() << seen.toStdString();
            continue;
        }
        EXPECT_EQ(lines.takeFirst().isEmpty(), !c.userMadeOpen) << "no box but the question: " << seen.toStdString();
        const QString userFolder = QStringLiteral("/qvane5");
        for (const QString &line : lines) {
            const QString name = line.section(u' ', 0, -2), mode = line.section(u' ', -1);
            const bool folder = QFileInfo(root + name).isDir();
            const bool madeByTheUser = c.userMadeOpen && (name == u"/" || name == userFolder);
            EXPECT_EQ(mode.toStdString(), madeByTheUser ? "755" : folder ? "700" : "600") << line.toStdString();
        }
        EXPECT_TRUE(lines.contains(userFolder + QStringLiteral("/quorvane.ini 600"))) << seen.toStdString();
        EXPECT_TRUE(lines.contains(userFolder + QStringLiteral("/glyphtally.ini 600"))) << seen.toStdString();
        EXPECT_EQ(lines.contains(userFolder + QStringLiteral("/quorvane.bak 600")), c.userMadeOpen) << seen.toStdString();
        QDir(root).removeRecursively();
    }
    QFile::remove(setting);
    ASSERT_TRUE(QDir().mkpath(docs));
    ASSERT_EQ(::chmod(QFile::encodeName(docs).constData(), 0755), 0);
    removePointerFile();
}

// A refused folder or pointer file names the ways out, and each makes the
// next start work: the commands that close every folder at fault to others,
// run as the message gives them, or another documents folder. So does a
// chosen folder refused at start or on the Folders page, and a pointer file
// others can write to.
TEST(UserFolder, ARefusedDefaultFolderNamesTheWaysOutAndEachWorks)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::Setfacl));
    const auto shell = [](const QString &command) {
        QString out;
        EXPECT_EQ(qvtest::runProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, &out), 0)
            << command.toStdString() << ": " << out.toStdString();
    };
    const QString docs = documents();
    const QString home = QFileInfo(docs).path();
    const QString shared = qvtest::scratchDir() + QStringLiteral("/shared");
    const QString chosen = shared + QStringLiteral("/chosen settings");
    const QString setting = qvplatform::DocumentsFolderSetting();
    // Where the refusal comes from, what it says, and whether all went well
    // (no refusal, no box, the folder meant in use).
    enum TWhere { DefaultFolder, ChosenFolder, PointerFile, FoldersPage };
    const auto attempt = [&](TWhere where, bool *worked) {
        TBoxes boxes(Mykpsmall::mrOK);
        QString said, used;
        try {
            if (where == FoldersPage) {
                Folder_settingsU::TFormFolderSettings page;
                page.ElFolderNameEditUserDir->setText(chosen);
                page.EffectChanges();
                used = VEDRIX5::GetUserReadWriteDir();
            } else {
                used = EstablishUserFolder();
            }
        } catch (const std::runtime_error &e) {
            said = QString::fromUtf8(e.what());
        }
        said += boxes.texts.join(u'|');
        *worked = said.isEmpty() && used == (where == ChosenFolder || where == FoldersPage ? chosen : DefaultUserFolder());
        return said;
    };
    const struct {
        const char *what;
        TWhere where;
        // %1 the documents folder, %2 the home folder, %3 the chosen folder,
        // %4 the pointer file, %5 the folder that holds the chosen folder
        const char *open;
        std::vector<const char *> ways;  // the commands named, or none: another documents folder
        bool needsRoot = false;          // a group of other users takes root to give
    } cases[] = {
        {"every user may write to it", DefaultFolder, "chmod 0777 %1", {"chmod go-w %1"}},
        {"its access list lets another user write to it", DefaultFolder, "setfacl -m u:nobody:rwx %1",
         {"setfacl -x u:nobody %1"}},
        {"a group of other users may write to it", DefaultFolder, "chgrp nogroup %1 && chmod 0775 %1",
         {"chmod go-w %1"}, true},
        {"every user may write to it, another documents folder chosen", DefaultFolder, "chmod 0777 %1", {}},
        {"every user may write to the home folder and to the documents folder", DefaultFolder,
         "chmod 0777 %2 %1", {"chmod go-w %2", "chmod go-w %1"}},
        {"a chosen folder every user may write to, in a folder every user may write to", ChosenFolder,
         "chmod 0777 %3 %5", {"chmod go-w %5", "chmod go-w %3"}},
        {"a folder every user may write to, chosen on the Folders page", FoldersPage, "chmod 0777 %3",
         {"chmod go-w %3"}},
        {"a pointer file every user may write to, in a folder another user may search", PointerFile,
         "setfacl -m u:nobody:x \"$(dirname %4)\" && chmod 0666 %4", {"chmod go-w %4"}},
    };
    const auto quoted = [](const QString &name) -> QString { return u'\'' + name + u'\''; };
    const auto named = [&](const char *text) {
        return QString::fromLatin1(text)
            .replace(QStringLiteral("%1"), quoted(docs))
            .replace(QStringLiteral("%2"), quoted(home))
            .replace(QStringLiteral("%3"), quoted(chosen))
            .replace(QStringLiteral("%4"), quoted(SettingsFolderFileName()))
            .replace(QStringLiteral("%5"), quoted(shared));
    };
    const auto reset = [&] {
        removePointerFile();
        QDir(DefaultUserFolder()).removeRecursively();
        QDir(shared).removeRecursively();
        VEDRIX5::SetUserReadWriteDir(QString());
        shell(QStringLiteral("chgrp %1 %2 %3 && chmod 0755 %2 %3 && setfacl -b %2 %3")
                  .arg(::getgid())
                  .arg(quoted(home), quoted(docs)));
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        reset();
        if (c.where == ChosenFolder) {
            ASSERT_TRUE(Shellvar::WriteSettingsFolderFile(chosen));
        }
        if (c.where == FoldersPage) {
            ASSERT_TRUE(QDir().mkpath(chosen));
        }
        if (c.where == PointerFile) {
            ASSERT_TRUE(Shellvar::WriteSettingsFolderFile(DefaultUserFolder()));
        }
        shell(named(c.open));
        bool worked = false;
        const QString said = attempt(c.where, &worked);
        ASSERT_FALSE(worked) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("cannot be used"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("XDG_DOCUMENTS_DIR in ") + setting)) << said.toStdString();
        if (!c.ways.empty()) {
            QStringList commands;
            for (const char *way : c.ways)
                commands << named(way);
            const QStringList lines = said.split(u'\r');
            const qsizetype first = lines.indexOf(commands[0]);
            EXPECT_EQ(lines.mid(first, commands.size()), commands) << said.toStdString();
            for (const QString &command : commands)
                shell(command);
        } else {
            QFile f(setting);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("XDG_DOCUMENTS_DIR=\"$HOME/Private documents\"\n");
        }
        const QString again = attempt(c.where, &worked);
        EXPECT_TRUE(worked) << "the next start works: " << again.toStdString();
        EXPECT_EQ(DefaultUserFolder().startsWith(docs + u'/'), !c.ways.empty()) << DefaultUserFolder().toStdString();
        QFile::remove(setting);
    }
    QDir(home + QStringLiteral("/Private documents")).removeRecursively();
    reset();
    if (::geteuid() != 0)
        GTEST_SKIP() << "the case of a group of other users needs root (to give the folder that group)";
}

TEST(UserFolder, ADanglingLinkForTheSettingsFileIsNamedAndNothingIsCopiedThroughIt)
{
    const QString folder = qvtest::scratchDir() + QStringLiteral("/dangling settings");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString ini = folder + QStringLiteral("/quorvane.ini");
    const QString target = qvtest::scratchDir() + QStringLiteral("/not made.ini");
    ASSERT_TRUE(QFile::link(target, ini));
    TBoxes boxes(Mykpsmall::mrYes);
    EXPECT_EQ(CheckSettingsFile(ini), TSettingsFileState::Broken);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(ini)) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("link to nothing"))) << boxes.texts[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(ini).isSymLink());
    boxes.texts.clear();
    EXPECT_EQ(CheckSettingsFile(folder + QStringLiteral("/none.ini")), TSettingsFileState::Missing);
    EXPECT_TRUE(boxes.texts.isEmpty());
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
    // Settings and history are the user's own, whatever the umask says, and
    // so is every folder made on the way to them.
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
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    removePointerFile();
}

// In a home others can write to (umask 002 and a primary group another
// user shares), one of them can put a link at the documents folder's name,
// to a folder where the user keeps a default folder shared with a team, or
// move such a folder of the user's there: the controller's start and a
// tool's refuse the default folder and leave the permissions of the team's
// folder as they were.
TEST(UserFolder, ALinkOrFolderPutInTheWayAboveTheDefaultFolderLeavesTheTeamsFolderAsItWas)
{
    const QString docs = documents();
    const QString home = QFileInfo(docs).path();
    const QString team = home + QStringLiteral("/team");
    const QString elsewhere = home + QStringLiteral("/Documents of before");
    const auto mode = [](const QString &path) {
        struct stat st{};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    const struct {
        const char *what;
        std::function<void()> put;  // what stands at the documents folder's name
        const char *why;
        bool needsRoot = false;
    } cases[] = {
        {"a link of the user's own, in a home every user may write to",
         [&] {
             ASSERT_TRUE(QFile::link(team, docs));
             ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0777), 0);
         },
         "other users can write to"},
        {"the team's folder itself, moved there in a home every user may write to",
         [&] {
             ASSERT_TRUE(QDir().rename(team, docs));
             ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0777), 0);
         },
         "other users can write to"},
        {"another user's link", [&] {
             ASSERT_TRUE(QFile::link(team, docs));
             ASSERT_EQ(::lchown(QFile::encodeName(docs).constData(), 65534, 65534), 0);
         },
         "link", true},
    };
    // A tool's start or the controller's: the folder used, or why none.
    const auto start = [](bool tool, QString *why) {
        if (tool)
            return qvane_minimal::ToolUserFolder(why);
        try {
            return EstablishUserFolder();
        } catch (const std::runtime_error &e) {
            *why = QString::fromUtf8(e.what());
        }
        return QString();
    };
    removePointerFile();
    QDir(DefaultUserFolder()).removeRecursively();
    ASSERT_TRUE(QDir().rename(docs, elsewhere));
    // The home as the test found it, however the test ends.
    const auto restore = qScopeGuard([&] {
        ::chmod(QFile::encodeName(home).constData(), 0755);
        if (!QFile::remove(docs))
            QDir(docs).removeRecursively();
        QDir(team).removeRecursively();
        QDir().rename(elsewhere, docs);
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        for (const bool tool : {false, true}) {
            SCOPED_TRACE(tool ? "a tool" : "the controller");
            QDir(team).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(team + QStringLiteral("/qvane5")));
            ASSERT_EQ(::chmod(QFile::encodeName(team).constData(), 0755), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(team + QStringLiteral("/qvane5")).constData(), 02775), 0);
            c.put();
            // Where the team's folder is now, whichever way it is reached.
            const QString teams = QFileInfo(docs).isSymLink() ? team + QStringLiteral("/qvane5") : DefaultUserFolder();
            VEDRIX5::SetUserReadWriteDir(QString());
            TBoxes boxes(Mykpsmall::mrOK);
            QString why;
            EXPECT_TRUE(start(tool, &why).isEmpty());
            EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
            EXPECT_EQ(mode(teams), 02775u) << "the team keeps writing to its folder";
            EXPECT_TRUE(QDir(teams).isEmpty());
            ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0755), 0);
            if (!QFile::remove(docs))
                QDir(docs).removeRecursively();
        }
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "the case of another user's link needs root (to give it that user)";
}

// An older version under an open umask left the files of the user folder
// open to others, in a folder others may enter: the start closes the
// user's own files there (those of its interfaces folder too) as it closes
// the folder, so that what the next start reads is the user's alone; a
// link there and what it leads to are left as they are, and so is the
// pointer file, which is named with the command that closes it.
TEST(UserFolder, FilesAnOlderVersionLeftOpenAreClosedAsTheirFolderIs)
{
    const QString chosen = qvtest::scratchDir() + QStringLiteral("/chosen, left open");
    const QString outside = qvtest::scratchDir() + QStringLiteral("/outside the user folder.txt");
    const auto mode = [](const QString &path) {
        struct stat st{};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    const QStringList files = {QStringLiteral("quorvane.ini"), QStringLiteral("history_list.txt"),
                               QStringLiteral("language_choices.ini"), QStringLiteral("glyphtally.ini"),
                               QStringLiteral("interfaces/quorvane.fra.lng")};
    // As an older version left it: the folder and its interfaces folder
    // open to be entered (the latter to be written to), every file open to
    // be written to.
    const auto leaveOpen = [&](const QString &folder) {
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/interfaces")));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder + QStringLiteral("/interfaces")).constData(), 0777), 0);
        for (const QString &name : files + QStringList{outside}) {
            const QString file = name == outside ? outside : folder + u'/' + name;
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[OLDER]\r\nkept=1\r\n");
            ASSERT_EQ(::fchmod(f.handle(), 0666), 0);
        }
        ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/linked.txt")));
    };
    const auto stillOpen = [&](const QString &folder) {
        QStringList open;
        for (const QString &name : files + QStringList{QStringLiteral("interfaces")})
            if (mode(folder + u'/' + name) & 0022)
                open << name;
        return open.join(u' ');
    };

    // The default folder, whose pointer file is judged on its own.
    removePointerFile();
    leaveOpen(DefaultUserFolder());
    ASSERT_TRUE(Shellvar::WriteSettingsFolderFile(DefaultUserFolder()));
    const QString pointer = SettingsFolderFileName();
    ASSERT_EQ(::chmod(QFile::encodeName(pointer).constData(), 0666), 0);
    {
        TBoxes boxes(Mykpsmall::mrOK);
        EXPECT_EQ(EstablishUserFolder(), DefaultUserFolder());
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'|').toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("chmod go-w '%1'").arg(pointer))) << boxes.texts[0].toStdString();
    }
    EXPECT_EQ(stillOpen(DefaultUserFolder()).toStdString(), "") << "closed at the start that names the pointer file";
    EXPECT_EQ(mode(pointer), 0666u) << "left as it is";
    EXPECT_EQ(mode(outside), 0666u) << "what a link in the folder leads to";
    ASSERT_EQ(::chmod(QFile::encodeName(pointer).constData(), 0644), 0);  // the command named
    {
        TBoxes boxes(Mykpsmall::mrOK);
        EXPECT_EQ(EstablishUserFolder(), DefaultUserFolder());
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    }

    // A chosen folder.
    leaveOpen(chosen);
    ASSERT_TRUE(Shellvar::WriteSettingsFolderFile(chosen));
    {
        TBoxes boxes(Mykpsmall::mrOK);
        EXPECT_EQ(EstablishUserFolder(), chosen);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    }
    EXPECT_EQ(stillOpen(chosen).toStdString(), "");
    EXPECT_EQ(mode(chosen + QStringLiteral("/quorvane.ini")), 0644u);
    EXPECT_EQ(mode(outside), 0666u) << "what a link in the folder leads to";
    QFile f(chosen + QStringLiteral("/quorvane.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[OLDER]\r\nkept=1\r\n")) << "only its permissions change";
    f.close();

    QDir(chosen).removeRecursively();
    QDir(DefaultUserFolder()).removeRecursively();
    QFile::remove(outside);
    removePointerFile();
}

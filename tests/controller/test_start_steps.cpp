// Steps of the controller's start: the interface language chosen last time,
// and an installation on a network drive, where at its first idle moment it
// asks for settings of its own when every user would write into the
// program's folder and reminds that work over a network is slow.

#include "../framework/testtool/testtool_harness.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "ShellMainNewest.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "Wdef.h"
#include "helper_boxes.h"
#include "inifileU.h"
#include "qvane_minimal.h"
#include "qvlocalizer.h"
#include "tool_data_module.h"
#include "qvane_error_dlgs_3.h"
#include "qvtest.h"
#include "user_folder_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <utility>

#include <gtest/gtest.h>

TEST(StartSteps, FirstIdleStepAsksForNetworkSettingsAndCancelCloses)
{
    My_types::SetCurrentTool(My_types_mini::tt_controller);
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller)) << VEDRIX5::LastError().toStdString();
    user_folder_utils::EstablishUserFolder();
    Shellvar::CreateToolWindowLists();
    // The program's folder (the build's) stands in for the user folder
    // below: what the windows save there goes again.
    const QString saved = QCoreApplication::applicationDirPath() + QStringLiteral("/history_list.txt");
    const auto removeSaved = qScopeGuard([saved, there = QFileInfo::exists(saved)] {
        if (!there)
            QFile::remove(saved);
    });
    Wdef::Network_Copy = true;
    {
        TBoxes boxes(Mykpsmall::mrCancel);
        ShellMainNewest::TFormMain form;
        // Every user of the installation would keep settings in its folder.
        VEDRIX5::SetUserReadWriteDir(QCoreApplication::applicationDirPath() + u'/');
        form.show();
        ASSERT_TRUE(testtool::Harness::WaitFor([&] { return VEDRIX5::GetQShellInitialised(); }, 15000));
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Adjust Settings for network. CLICK HELP HERE!")});
        EXPECT_TRUE(testtool::Harness::WaitFor([&] { return !form.isVisible(); }, 15000)) << "Cancel closes";
        ASSERT_NE(qvane_error_dlgs_3::OpenNetworkReminder(), nullptr) << "the slow-network reminder";
        delete qvane_error_dlgs_3::OpenNetworkReminder();
    }
    Wdef::Network_Copy = false;
    VEDRIX5::SetQShellInitialised(false);
    {
        TBoxes boxes(Mykpsmall::mrCancel);
        ShellMainNewest::TFormMain form;
        VEDRIX5::SetUserReadWriteDir(QCoreApplication::applicationDirPath());
        form.show();
        ASSERT_TRUE(testtool::Harness::WaitFor([&] { return VEDRIX5::GetQShellInitialised(); }, 15000));
        EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_EQ(qvane_error_dlgs_3::OpenNetworkReminder(), nullptr);
    }
}

TEST(StartSteps, TheControllerStartsInTheInterfaceLanguageChosenLastTime)
{
    My_types::SetCurrentTool(My_types_mini::tt_controller);
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller)) << VEDRIX5::LastError().toStdString();
    user_folder_utils::EstablishUserFolder();
    Shellvar::CreateToolWindowLists();
    QDir().mkpath(qvane_minimal::InterfacesFolder());
    const QString native = qvane_minimal::NativeLanguageFileName();
    // The native language is built in: its file is only looked for. An
    // empty French file would be refused.
    for (const auto &[name, text] :
         {std::pair{native, ""},
          std::pair{QString(native).replace(QStringLiteral(".ntv."), QStringLiteral(".fra.")),
                    "[FormMain]\n"}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // French was chosen in the last session and saved with the settings.
    VEDRIX5::SetChosenLanguageInterface(1036);
    Shellvar::settings_ini_name = Shellvar::SettingsIniFileName();
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(Shellvar::settings_ini_name, inifileU::ModeWrite));
    VEDRIX5::SetChosenLanguageInterface(0);
    qvlocalizer::Localizer().SwitchToLocale(1033);
    if (!tool_data_module::DataModule2())
        new tool_data_module::TDataModule2(QCoreApplication::instance());
    {
        TBoxes boxes;
        ShellMainNewest::TFormMain form;
        EXPECT_EQ(VEDRIX5::GetChosenLanguageInterface(), 1036);
        EXPECT_EQ(qvlocalizer::Localizer().CurrentLocale(), 1036);
    }
}

TEST(StartSteps, ANetworkInstallationReadsItsInstructionsFolderFromTheSettings)
{
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller)) << VEDRIX5::LastError().toStdString();
    const QString folder = qvtest::scratchDir() + QStringLiteral("/network-settings");
    QDir().mkpath(folder);
    const QString ini = folder + QStringLiteral("/quorvane.ini");
    const QString text = QStringLiteral("[NETWORK]\r\ninstructions folder=/srv/qv/instructions\r\n"
                                        "network-read/write folder=") + folder + QStringLiteral("\r\n");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xff\xfe");
    f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    f.close();
    TBoxes boxes;
    for (bool network : {false, true}) {
        Wdef::Network_Copy = network;
        VEDRIX5::SetInstructionsDir(QStringLiteral("/before"));
        QString name = ini;
        inifileU::ReadWriteAllSettings(name, inifileU::ModeRead);
        EXPECT_EQ(VEDRIX5::GetInstructionsDir(), network ? QStringLiteral("/srv/qv/instructions") : QStringLiteral("/before"));
    }
    Wdef::Network_Copy = false;
}

// The pointer file names a folder that holds no settings: each start uses
// the default folder, which already holds the settings a first start
// copied there (one of them changed since by the user), and asks nothing
// about them nor replaces them.
TEST(StartSteps, AChosenFolderWithoutSettingsAsksNothingAtEachStart)
{
    My_types::SetCurrentTool(My_types_mini::tt_controller);
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller)) << VEDRIX5::LastError().toStdString();
    Shellvar::CreateToolWindowLists();
    if (!tool_data_module::DataModule2())
        new tool_data_module::TDataModule2(QCoreApplication::instance());
    const QString defaultFolder = user_folder_utils::DefaultUserFolder();
    QDir(defaultFolder).removeRecursively();
    {
        TBoxes boxes;
        ASSERT_EQ(user_folder_utils::EstablishUserFolder(), defaultFolder);  // the first start fills it
    }
    const QString own = user_folder_utils::SettingsIniFileIn(defaultFolder);
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("[MINE]\r\nkept=1\r\n");
    }
    QFile f(own);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray mine = f.readAll();
    f.close();
    const QString chosen = qvtest::scratchDir() + QStringLiteral("/chosen without settings");
    ASSERT_TRUE(Shellvar::WriteSettingsFolderFile(chosen));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        TBoxes boxes(Mykpsmall::mrYes);
        ASSERT_EQ(user_folder_utils::EstablishUserFolder(), chosen);
        {
            ShellMainNewest::TFormMain form;
            EXPECT_EQ(VEDRIX5::GetUserReadWriteDir(), defaultFolder);
        }
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), mine);
        f.close();
        EXPECT_FALSE(QFileInfo::exists(defaultFolder + QStringLiteral("/quorvane.bak")));
    }
    QFile::remove(user_folder_utils::SettingsFolderFileName());
    QDir(chosen).removeRecursively();
}

#include "AboutU.h"
#include "Mykpsmall.h"
#include "help_pages.h"
#include "qvdocuments.h"
#include "qvane_Splash.h"
#include "qvane_error_dlgs_2.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(AboutBox, UpdateSuggestedAfterSixtyDays)
{
    QStringList said;
    Mykpsmall::MsgDlgHook = [&](const QString &t, const QString &, unsigned) {
        said << t;
        return int(Mykpsmall::mrOK);
    };
    for (const int age : {60, 61}) {
        said.clear();
        AboutU::TAboutBox box;
        box.today = AboutU::CompilationDate().addDays(age);
        box.show();
        EXPECT_EQ(said.size(), age > 60 ? 1 : 0) << age;
        EXPECT_TRUE(box.LabelRamValue->text().startsWith(QStringLiteral("RAM: ")));
        EXPECT_TRUE(box.LabelUsedValue->text().endsWith(u'%'));
        EXPECT_TRUE(box.Version->text().contains(AboutU::RunningVersion()));
    }
    Mykpsmall::MsgDlgHook = nullptr;
}

TEST(ControllerDialogs, SlowStopListWarningIsNotReentered)
{
    int shown = 0;
    bool inner = true;
    Mykpsmall::MsgDlgHook = [&](const QString &, const QString &, unsigned) {
        ++shown;
        inner = qvane_error_dlgs_2::WarnContinuousStopListSlow();  // while the first is open
        return int(Mykpsmall::mrOK);
    };
    EXPECT_TRUE(qvane_error_dlgs_2::WarnContinuousStopListSlow());
    EXPECT_FALSE(inner);
    EXPECT_EQ(shown, 1);
    qvane_error_dlgs_2::SetStopListSlowSilenced(true);
    EXPECT_FALSE(qvane_error_dlgs_2::WarnContinuousStopListSlow());
    EXPECT_EQ(shown, 1);
    qvane_error_dlgs_2::SetStopListSlowSilenced(false);

    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) { return int(Mykpsmall::mrNo); };
    EXPECT_FALSE(qvane_error_dlgs_2::AskAboutNewerVersion(QStringLiteral("6"), QStringLiteral("5")));
    Mykpsmall::MsgDlgHook = nullptr;
}

TEST(Splash, LinesAreNumbered)
{
    qvane_Splash::TSplashForm splash;
    splash.AddString(QStringLiteral("Main form"));
    splash.AddString(QStringLiteral("Settings"));
    EXPECT_EQ(splash.Label1->text(), QStringLiteral("1:Main form   2:Settings   "));
}

// Help > Contents on a desktop where nothing can show a page: the user is
// told, not left waiting.
TEST(ControllerDialogs, HelpThatCannotBeShownSaysSo)
{
    QStringList said;
    Mykpsmall::MsgDlgHook = [&](const QString &text, const QString &, unsigned) {
        said << text;
        return int(Mykpsmall::mrOK);
    };
    const auto opener = qvplatform::OpenUrlProc;
    qvplatform::OpenUrlProc = [](const QUrl &) { return false; };
    help_pages::InstallHelp();
    Mykpsmall::ShowHelpContextProc(0);
    qvplatform::OpenUrlProc = opener;
    Mykpsmall::MsgDlgHook = nullptr;
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(QStringLiteral("help"))) << said[0].toStdString();
}

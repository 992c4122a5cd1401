#include "AboutU.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "ShellMainNewest.h"
#include "VEDRIX5.h"
#include "application_utilities.h"
#include "help_pages.h"
#include "helper_controller_alone.h"
#include "qvane_Splash.h"
#include "qvane_error_dlgs_2.h"
#include "qvdocuments.h"
#include "qvtest.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QUrl>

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

// The title bar shows the box's title and then the program's name: the box
// is wide enough for both, also once the title is translated.
TEST(AboutBox, WideEnoughForItsWholeTitle)
{
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvane Tools"));
    AboutU::TAboutBox box;
    box.today = AboutU::CompilationDate();
    box.show();
    const QString translated = QStringLiteral("Version und Arbeitsspeicher");
    for (const QString &title : {box.windowTitle(), translated}) {
        box.setWindowTitle(title);
        box.adjustSize();
        QFont bold = box.font();
        bold.setBold(true);
        const QString shown = title + QStringLiteral(" \u2014 Quorvane Tools");
        EXPECT_GT(box.width(), QFontMetrics(bold).horizontalAdvance(shown) + 100)
            << title.toStdString();
    }
    QGuiApplication::setApplicationDisplayName(program);
}

TEST(ControllerDialogs, SlowStopListWarningOnceAtATimeUntilToldToStop)
{
    // The warning is a dialog of its own: answered from the event loop.
    int shown = 0;
    bool inner = true;
    const auto answer = [&](bool dontTellAgain) {
        QTimer::singleShot(0, [&, dontTellAgain] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ++shown;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Stop List"));
            inner = qvane_error_dlgs_2::WarnContinuousStopListSlow();  // while the first is open
            dialog->findChild<QCheckBox *>(QStringLiteral("DontTellCheckBox"))->setChecked(dontTellAgain);
            dialog->accept();
        });
    };
    answer(false);
    EXPECT_TRUE(qvane_error_dlgs_2::WarnContinuousStopListSlow());
    EXPECT_FALSE(inner);
    EXPECT_FALSE(qvane_error_dlgs_2::StopListSlowSilenced());
    answer(true);
    EXPECT_TRUE(qvane_error_dlgs_2::WarnContinuousStopListSlow());
    EXPECT_TRUE(qvane_error_dlgs_2::StopListSlowSilenced()) << "don't tell me again";
    EXPECT_FALSE(qvane_error_dlgs_2::WarnContinuousStopListSlow());
    EXPECT_EQ(shown, 2);
    qvane_error_dlgs_2::SetStopListSlowSilenced(false);

    // The boxes about z scores and file types have Help.
    QList<unsigned> flags;
    Mykpsmall::MsgDlgHook = [&](const QString &, const QString &, unsigned f) {
        flags << f;
        return int(Mykpsmall::mrNo);
    };
    EXPECT_FALSE(qvane_error_dlgs_2::AskAboutNewerVersion(QStringLiteral("6"), QStringLiteral("5")));
    qvane_error_dlgs_2::ZScoreNotForDatabase();
    qvane_error_dlgs_2::FailedToAlterRegistry();
    qvane_error_dlgs_2::ConfirmRegisterFileTypes(QStringLiteral(".lst"));
    qvane_error_dlgs_2::ConfirmUnregisterFileTypes(QStringLiteral(".lst"));
    Mykpsmall::MsgDlgHook = nullptr;
    ASSERT_EQ(flags.size(), 5);
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(flags[i] & Mykpsmall::MB_HELP) << i;
}

TEST(Splash, LinesAreNumbered)
{
    qvane_Splash::TSplashForm splash;
    splash.AddString(QStringLiteral("Main form"));
    splash.AddString(QStringLiteral("Settings"));
    EXPECT_EQ(splash.Label1->text(), QStringLiteral("1:Main form   2:Settings   "));
}

// The splash stays above every other window: a box shown while the program
// starts would open under it and wait unseen. The splash is hidden while the
// box is open, answered by a hook or by the user, and comes back after.
TEST(Splash, StepsAsideWhileAStartUpBoxIsOpen)
{
    qvane_Splash::TSplashForm splash;
    splash.show();
    QList<bool> splashShown;
    Mykpsmall::MsgDlgHook = [&](const QString &, const QString &, unsigned) {
        splashShown << splash.isVisible();
        return int(Mykpsmall::mrOK);
    };
    application_utilities::ReportStartupProblem(QStringLiteral("a start-up problem"),
                                                Mykpsmall::MB_ICONEXCLAMATION);
    Mykpsmall::MsgDlgHook = nullptr;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        splashShown << splash.isVisible();
        box->close();
    });
    application_utilities::ReportStartupProblem(QStringLiteral("a start-up problem"),
                                                Mykpsmall::MB_ICONEXCLAMATION);
    EXPECT_EQ(splashShown, (QList<bool>{false, false}));
    EXPECT_TRUE(splash.isVisible());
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

// Help > Index opens the index of subjects, Help > Contents the contents.
TEST(ControllerDialogs, HelpIndexIsNotTheContents)
{
    const auto alone = controller_alone::StartWithoutPrograms();
    ASSERT_TRUE(alone.started);
    QStringList opened;
    const auto opener = qvplatform::OpenUrlProc;
    qvplatform::OpenUrlProc = [&](const QUrl &url) {
        opened << url.fileName();
        return true;
    };
    {
        ShellMainNewest::TFormMain form;
        for (const char *item : {"MIContents", "Index1"})
            form.MenuItem(QLatin1String(item))->trigger();
    }
    qvplatform::OpenUrlProc = opener;
    EXPECT_EQ(opened, (QStringList{QStringLiteral("index.html"), QStringLiteral("keywords.html")}));
}

// A short message under a long caption: the box is wide enough for the
// whole caption in its title bar.
TEST(ControllerDialogs, MessageBoxesAreWideEnoughForTheirCaption)
{
    Mykpsmall::MsgDlgHook = nullptr;
    const QString caption = QStringLiteral("Quorvane Tools: settings of the tools and the texts chosen");
    int width = 0;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        width = box->width();
        box->close();
    });
    Mykpsmall::MyPMsgDlg(QStringLiteral("Done."), caption, Mykpsmall::MB_OK);
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(width, QFontMetrics(bold).horizontalAdvance(caption) + 100);
}

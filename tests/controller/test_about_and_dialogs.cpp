#include "AboutU.h"
#include "Mykpsmall.h"
#include "qvane_Splash.h"
#include "qvane_error_dlgs_2.h"
#include "version_check.h"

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

TEST(ControllerDialogs, AutomaticVersionCheckDays)
{
    const QDate saturday(2026, 12, 12);
    const struct { int frequency; const char *user; QDate day; bool due; } cases[] = {
        {1, "", saturday.addDays(3), true},    // empty name: key 1, Tuesdays
        {1, "", saturday.addDays(4), false},
        {1, "a", saturday.addDays(1), true},   // 'a' = 97: 97 mod 7 + 1 = 7, Sundays
        {2, "a", QDate(2026, 12, 14), true},   // 97 mod 28 + 1 = 14
        {2, "a", QDate(2026, 12, 15), false},
        {0, "", saturday.addDays(3), false},   // never
    };
    for (const auto &c : cases)
        EXPECT_EQ(version_check::AutomaticCheckDue(c.frequency, QString::fromLatin1(c.user), c.day), c.due)
            << c.frequency << c.user << c.day.toString().toStdString();
}

TEST(Splash, LinesAreNumbered)
{
    qvane_Splash::TSplashForm splash;
    splash.AddString(QStringLiteral("Main form"));
    splash.AddString(QStringLiteral("Settings"));
    EXPECT_EQ(splash.Label1->text(), QStringLiteral("1:Main form   2:Settings   "));
}

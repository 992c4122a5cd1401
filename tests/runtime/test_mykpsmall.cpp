#include "Mykpsmall.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Mykpsmall;

TEST(Mykpsmall, YieldIsThrottledButRunsAfterReset)
{
    int passes = 0;
    const TYieldProc saved = AYieldProcessProc;
    AYieldProcessProc = [&] { ++passes; };
    ResetYieldThrottle();
    MyYieldProcess();
    for (int i = 0; i < 1000; ++i)
        MyYieldProcess(); // within the same 20 ms: no further pass
    EXPECT_EQ(passes, 1);
    ResetYieldThrottle();
    MyYieldProcess();
    EXPECT_EQ(passes, 2);
    AYieldProcessProc = saved;
}

TEST(Mykpsmall, MessageBoxGoesThroughHookWhenSet)
{
    QString seen;
    MsgDlgHook = [&](const QString &text, const QString &caption, unsigned) {
        seen = caption + u'|' + text;
        return int(mrNo);
    };
    EXPECT_EQ(MyPMsgDlg(QStringLiteral("Can't start \rx"), QStringLiteral("Fatal Error"),
                        MB_ICONEXCLAMATION),
              mrNo);
    EXPECT_EQ(seen, QStringLiteral("Fatal Error|Can't start \rx"));
    MsgDlgHook = nullptr;
}

TEST(Mykpsmall, WaitStepHandlesWhatArrivesAndRunsAPass)
{
    int passes = 0;
    const TYieldProc saved = AYieldProcessProc;
    AYieldProcessProc = [&] { ++passes; };
    bool handled = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { handled = true; },
                              Qt::QueuedConnection);
    MyWaitProcess(1000);
    EXPECT_TRUE(handled);
    EXPECT_EQ(passes, 1);
    MyWaitProcess(1);  // nothing arrives: returns after the time is up
    EXPECT_EQ(passes, 2);
    AYieldProcessProc = saved;
}

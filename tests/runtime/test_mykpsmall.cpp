#include "Mykpsmall.h"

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

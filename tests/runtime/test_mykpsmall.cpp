#include "Mykpsmall.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace Mykpsmall;

TEST(Mykpsmall, YieldIsThrottledButRunsAfterReset)
{
    int passes = 0;
    const TYieldProc saved = AYieldProcessProc;
    AYieldProcessProc = [&] { ++passes; };
    ResetYieldThrottle();
    QElapsedTimer clock;
    clock.start();
    MyYieldProcess();
    for (int i = 0; i < 1000; ++i)
        MyYieldProcess();
    const qint64 spent = clock.elapsed();
    // Within the same 20 ms no further pass runs; a test process that was
    // descheduled for longer may see one more pass per 20 ms gone by.
    if (spent < 20)
        EXPECT_EQ(passes, 1);
    else
        EXPECT_LE(passes, 1 + spent / 20);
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

TEST(Mykpsmall, MessageBoxBreaksLinesAtCarriageReturns)
{
    // The suite's texts break lines with CR or CR LF; the box shows them as
    // line breaks.
    QString shown;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                shown = box->text();
                box->accept();
            }
        }
    });
    MyPMsgDlg(QStringLiteral("Failed to save\rone\r\ntwo"), QStringLiteral("x"), MB_OK);
    EXPECT_EQ(shown, QStringLiteral("Failed to save\none\ntwo"));
}

TEST(Mykpsmall, ReentryGuardTurnsAwayASecondEntryAndReleasesOnAnyExit)
{
    TReentryFlag flag;
    int ran = 0;
    std::function<void(int)> handler = [&](int depth) {
        TReentryGuard guard(flag);
        if (!guard.entered())
            return;
        ++ran;
        if (depth < 3)
            handler(depth + 1); // what a yield inside the handler may cause
    };
    handler(0);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(flag.busy());

    EXPECT_THROW(
        {
            TReentryGuard guard(flag);
            EXPECT_TRUE(guard.entered());
            EXPECT_TRUE(flag.busy());
            throw std::runtime_error("fails half-way");
        },
        std::runtime_error);
    EXPECT_FALSE(flag.busy());
    handler(0);
    EXPECT_EQ(ran, 2);
}

// The media player and the browser's proxy.

#include "qvhooks.h"
#include "qvmediaplayer.h"
#include "qvproxy.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <utility>

using namespace qvmediaplayer;

TEST(MediaStretch, FromAndTo)
{
    const struct { qint64 start, length, media, from, to; } cases[] = {
        {0, 0, 10000, 0, -1},          // whole file
        {2000, 3000, 10000, 2000, 5000},
        {9000, 3000, 10000, 7000, 10000},  // too near the end: moved back
        {20000, 30000, 10000, 0, 10000},   // longer than the media: from the start
        {0, 4000, 10000, 0, 4000},
        {-5, 4000, 10000, 0, 4000},
    };
    for (const auto &c : cases) {
        const TStretch s = ComputeStretch(c.start, c.length, c.media);
        EXPECT_EQ(s.From, c.from) << c.start << "+" << c.length;
        EXPECT_EQ(s.To, c.to) << c.start << "+" << c.length;
    }
}

// The Qt player loads a real file; a second Open while the first still waits
// for loading is turned away without disturbing it.
TEST(MediaPlayer, QtPlayerLoadsARealWavAndRefusesASecondOpenMeanwhile)
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    const QString wav = qvtest::scratchDir() + QStringLiteral("/tone.wav");
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::Sox));
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("sox"),
                                 {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"),
                                  wav, QStringLiteral("synth"), QStringLiteral("2"),
                                  QStringLiteral("sine"), QStringLiteral("440")}),
              0)
        << "sox is needed: apt-get install sox";
    auto player = MakeQtMediaPlayer();
    const auto step = qvhooks::WaitStep;
    int inner = -1;
    bool asked = false;  // once: without the guard the call would recurse
    qvhooks::WaitStep = [&] {
        if (!std::exchange(asked, true))
            inner = player->Open(wav) ? 1 : 0;
        step();
    };
    const bool opened = player->Open(wav);
    qvhooks::WaitStep = step;
    ASSERT_TRUE(opened);
    EXPECT_EQ(inner, 0);  // loading takes at least one wait step
    EXPECT_NEAR(double(player->Length()), 2000.0, 100.0);
    EXPECT_FALSE(player->HasError());
    EXPECT_FALSE(player->Open(qvtest::scratchDir() + QStringLiteral("/missing.wav")));
}

TEST(BrowserProxy, FromEnvironmentWithoutCredentials)
{
    const struct { const char *value, *server, *port; } cases[] = {
        {"http://user:secret@cache.local:3128/", "cache.local", "3128"},
        {"cache.local", "cache.local", "80"},
        {"https://secure.local", "secure.local", "443"},
    };
    for (const auto &c : cases) {
        qputenv("http_proxy", c.value);
        QString server, port;
        qvproxy::BrowserProxy(server, port);
        EXPECT_EQ(server, QString::fromLatin1(c.server)) << c.value;
        EXPECT_EQ(port, QString::fromLatin1(c.port)) << c.value;
    }
    qunsetenv("http_proxy");
}

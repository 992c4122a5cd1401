// The media player and the browser's proxy.

#include "qvhooks.h"
#include "qvmediaplayer.h"
#include "qvproxy.h"
#include "qvtest.h"
#include "qvtest_media.h"

#include <QFile>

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

namespace {
// Set before Qt Multimedia looks for devices.
const bool noSoundServer = qvtest::NoSoundServer();
}  // namespace

// The Qt player loads a real file; a second Open while the first still waits
// for loading is turned away without disturbing it.
TEST(MediaPlayer, QtPlayerLoadsARealFileAndRefusesASecondOpenMeanwhile)
{
    ASSERT_TRUE(noSoundServer);
    const QString video = qvtest::WriteSilentVideo(qvtest::scratchDir() + QStringLiteral("/clip.y4m"));
    ASSERT_FALSE(video.isEmpty());
    auto player = MakeQtMediaPlayer();
    const auto step = qvhooks::WaitStep;
    int inner = -1;
    bool asked = false;  // once: without the guard the call would recurse
    qvhooks::WaitStep = [&] {
        if (!std::exchange(asked, true))
            inner = player->Open(video) ? 1 : 0;
        step();
    };
    const bool opened = player->Open(video);
    qvhooks::WaitStep = step;
    ASSERT_TRUE(opened) << player->ErrorText().toStdString();
    EXPECT_EQ(inner, 0);  // loading takes at least one wait step
    EXPECT_NEAR(double(player->Length()), 2000.0, 100.0);
    EXPECT_FALSE(player->HasError());
    EXPECT_FALSE(player->Open(qvtest::scratchDir() + QStringLiteral("/missing.wav")));
}

// A file that will not play leaves the player as usable as before, and a
// file of sound alone is refused with the reason when there is no sound
// output (attaching one crashed the process at the first play).
TEST(MediaPlayer, BadFileAndNoSoundOutputLeaveThePlayerUsable)
{
    ASSERT_TRUE(noSoundServer);
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::Sox));
    const QString video = qvtest::WriteSilentVideo(qvtest::scratchDir() + QStringLiteral("/good.y4m"));
    const QString tone = qvtest::WriteTone(qvtest::scratchDir() + QStringLiteral("/tone.wav"));
    ASSERT_FALSE(tone.isEmpty());
    const QString fake = qvtest::scratchDir() + QStringLiteral("/fake.wav");
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF this is no sound");
    }
    auto player = MakeQtMediaPlayer();
    ASSERT_TRUE(player->Open(video)) << player->ErrorText().toStdString();
    EXPECT_FALSE(player->Open(fake));
    EXPECT_FALSE(player->ErrorText().isEmpty());
    ASSERT_TRUE(player->Open(video)) << player->ErrorText().toStdString();
    EXPECT_FALSE(player->HasError());
    EXPECT_NEAR(double(player->Length()), 2000.0, 100.0);
    player->Play();
    EXPECT_TRUE(qvtest::waitFor([&] { return player->State() == TPlayState::Playing; }, 5000));
    player->Stop();
    EXPECT_EQ(player->State(), TPlayState::Stopped);

    EXPECT_FALSE(player->Open(tone));
    EXPECT_EQ(player->ErrorText(), NoSoundOutputText);
    EXPECT_EQ(player->State(), TPlayState::Stopped);
}

TEST(BrowserProxy, FromEnvironmentWithoutCredentials)
{
    const struct { const char *value, *server, *port; } cases[] = {
        {"http://user:secret@cache.local:3128/", "cache.local", "3128"},
        // No port named: none is guessed (programs differ), so the user is
        // asked for one.
        {"cache.local", "cache.local", ""},
        {"https://secure.local", "secure.local", ""},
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

#include "My_types.h"
#include "Mykpsmall.h"
#include "ShellMainNewest.h"
#include "VEDRIX5.h"
#include "download_bar.h"
#include "helper_fake_media_player.h"
#include "media_downloads.h"
#include "media_player.h"
#include "media_tab.h"
#include "helper_controller_alone.h"
#include "qvtest.h"
#include "qvtest_http_server.h"
#include "qvtest_media.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocalServer>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <utility>

using namespace media_player;
using qvmediaplayer::TPlayState;


TEST(MediaPlay, PlaysTheStretchOrSaysWhy)
{
    QStringList said;
    Mykpsmall::MsgDlgHook = [&](const QString &t, const QString &, unsigned) {
        said << t;
        return int(Mykpsmall::mrOK);
    };
    const QString file = qvtest::scratchDir() + QStringLiteral("/clip.wav");
    QFile(file).open(QIODevice::WriteOnly);
    FakePlayer player;
    EXPECT_TRUE(PlayMediaFile(file, player, nullptr, true, 9000, 3000));
    EXPECT_EQ(player.calls, QStringList({QStringLiteral("close"), QStringLiteral("play")}));
    EXPECT_EQ(player.position, 7000);
    EXPECT_EQ(player.to, 10000);
    EXPECT_TRUE(said.isEmpty());

    EXPECT_FALSE(PlayMediaFile(file + QStringLiteral(".none"), player, nullptr, true, 0, 0));
    player.failOpen = true;
    EXPECT_FALSE(PlayMediaFile(file, player, nullptr, true, 0, 0));
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[1].contains(QStringLiteral("Can't play")));
    EXPECT_TRUE(said[1].contains(QStringLiteral("no such luck"))) << said[1].toStdString();
    Mykpsmall::MsgDlgHook = nullptr;
}

// A second play command while the first still opens its file (the wait runs
// the event loop) is turned away and leaves the first one playing.
TEST(MediaPlay, SecondPlayWhileOpeningIsTurnedAway)
{
    const QString file = qvtest::scratchDir() + QStringLiteral("/first.wav");
    QFile(file).open(QIODevice::WriteOnly);
    FakePlayer player;
    int inner = -1;
    bool asked = false;  // once: without the guard the call would recurse
    player.onOpen = [&](const QString &) {
        if (!std::exchange(asked, true))
            inner = PlayMediaFile(file, player, nullptr, true, 0, 0) ? 1 : 0;
    };
    EXPECT_TRUE(PlayMediaFile(file, player, nullptr, true, 0, 0));
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(player.calls, QStringList({QStringLiteral("close"), QStringLiteral("play")}));
    // Released afterwards: the next command plays.
    EXPECT_TRUE(PlayMediaFile(file, player, nullptr, true, 0, 0));
}

// A media name is looked up in the download folder first, then in the media
// markers' folder; the name becomes the full path only when found.
TEST(MediaFolders, DownloadFolderThenMarkersFolder)
{
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(13)) << VEDRIX5::LastError().toStdString();
    const QString downloads = qvtest::scratchDir() + QStringLiteral("/downloads");
    const QString markers = qvtest::scratchDir() + QStringLiteral("/marked media");
    const QString files[] = {downloads + QStringLiteral("/both.wav"), markers + QStringLiteral("/both.wav"),
                             markers + QStringLiteral("/only marked.wav")};
    for (const QString &f : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(f).path()));
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << f.toStdString();
    }
    VEDRIX5::SetDownloadMediaFolder(downloads);
    Wdef::media_markers_rec rec = VEDRIX5::GetMediaMarkers();
    std::fill(std::begin(rec.media_folder), std::end(rec.media_folder), u'\0');
    std::copy(markers.utf16(), markers.utf16() + markers.size(), rec.media_folder);
    VEDRIX5::SetMediaMarkers(rec);

    const struct { const char *name; bool found; QString path; } cases[] = {
        {"both.wav", true, downloads + QStringLiteral("/both.wav")},
        {"only marked.wav", true, markers + QStringLiteral("/only marked.wav")},
        {"nowhere.wav", false, QStringLiteral("nowhere.wav")},
    };
    for (const auto &c : cases) {
        QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(ShellMainNewest::FindInMediaFolders(name), c.found) << c.name;
        EXPECT_EQ(name, c.path) << c.name;
    }
}

namespace {
// Set before Qt Multimedia looks for devices: no sound output here.
const bool noSoundServer = qvtest::NoSoundServer();

QString makeFile(const QString &name, const QByteArray &bytes = {})
{
    const QString path = qvtest::scratchDir() + u'/' + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Records the texts of message boxes while it lives.
struct SaidRecorder {
    SaidRecorder()
    {
        Mykpsmall::MsgDlgHook = [this](const QString &t, const QString &, unsigned) {
            said << t;
            return int(Mykpsmall::mrOK);
        };
    }
    ~SaidRecorder() { Mykpsmall::MsgDlgHook = nullptr; }
    QStringList said;
};
}  // namespace

// The Media tab names the playing file and its controls pause, play on and
// stop it, showing where it is; without "show" none of that is shown.
TEST(MediaTab, ShowsTheFileAndControlsThatStopIt)
{
    const QString file = makeFile(QStringLiteral("tab/talk.wav"));
    media_tab::TMediaTab tab;
    tab.show();
    auto owned = std::make_unique<FakePlayer>();
    FakePlayer &player = *owned;
    tab.SetPlayer(std::move(owned));
    EXPECT_FALSE(tab.PanelMediaControls->isVisible());

    ASSERT_TRUE(tab.Play(file, 4000, 0));
    EXPECT_TRUE(tab.LabelMediaFile->isVisible());
    EXPECT_EQ(tab.LabelMediaFile->text(), QStringLiteral("talk.wav"));
    EXPECT_FALSE(tab.LabelMediaNote->isVisible());
    EXPECT_TRUE(tab.ButtonMediaStop->isVisible());
    EXPECT_TRUE(tab.ButtonMediaStop->isEnabled());
    EXPECT_EQ(tab.LabelMediaTime->text(), QStringLiteral("0:04 / 0:10"));
    player.position = 7000;
    EXPECT_TRUE(qvtest::waitFor([&] { return tab.LabelMediaTime->text() == QStringLiteral("0:07 / 0:10"); }))
        << tab.LabelMediaTime->text().toStdString();
    EXPECT_EQ(tab.SliderMediaPosition->value(), 7000);

    tab.ButtonMediaPause->click();
    EXPECT_EQ(player.State(), TPlayState::Paused);
    EXPECT_EQ(tab.ButtonMediaPause->text(), QStringLiteral("Play"));
    tab.ButtonMediaPause->click();
    EXPECT_EQ(player.State(), TPlayState::Playing);
    tab.ButtonMediaStop->click();
    EXPECT_EQ(player.calls.last(), QStringLiteral("stop"));
    EXPECT_FALSE(tab.ButtonMediaStop->isEnabled());

    ASSERT_TRUE(tab.Play(file, 0, 0, false));
    EXPECT_FALSE(tab.PanelMediaControls->isVisible());
    EXPECT_FALSE(tab.LabelMediaFile->isVisible());
}

// The pictures' area is there for a video only; a file that cannot be
// played leaves no other file named, already while the box says so; the
// slider moves in seconds.
TEST(MediaTab, VideoAreaLabelAndSliderSteps)
{
    const QString talk = makeFile(QStringLiteral("tab/talk.wav")), clip = makeFile(QStringLiteral("tab/clip.y4m"));
    media_tab::TMediaTab tab;
    tab.resize(400, 400);
    tab.show();
    auto owned = std::make_unique<FakePlayer>();
    FakePlayer &player = *owned;
    tab.SetPlayer(std::move(owned));
    player.length = 60000;
    for (const bool video : {false, true}) {
        player.video = video;
        ASSERT_TRUE(tab.Play(video ? clip : talk, 0, 0));
        EXPECT_EQ(tab.PanelMedia->isVisible(), video);
    }

    const struct { QAbstractSlider::SliderAction action; qint64 position; } steps[] = {
        {QAbstractSlider::SliderSingleStepAdd, 21000},
        {QAbstractSlider::SliderSingleStepSub, 19000},
        {QAbstractSlider::SliderPageStepAdd, 30000},
        {QAbstractSlider::SliderPageStepSub, 10000},
    };
    for (const auto &step : steps) {
        tab.SliderMediaPosition->setValue(20000);
        tab.SliderMediaPosition->triggerAction(step.action);
        EXPECT_EQ(player.position, step.position) << step.action;
    }

    SaidRecorder rec;
    QString namedMeanwhile = QStringLiteral("(no box)");
    Mykpsmall::MsgDlgHook = [&](const QString &, const QString &, unsigned) {
        namedMeanwhile = tab.LabelMediaFile->isVisible() ? tab.LabelMediaFile->text() : QString();
        return int(Mykpsmall::mrOK);
    };
    player.failOpen = true;
    EXPECT_FALSE(tab.Play(talk, 0, 0));
    EXPECT_EQ(namedMeanwhile.toStdString(), "");
    EXPECT_FALSE(tab.LabelMediaFile->isVisible());
    EXPECT_FALSE(tab.LabelMediaFile->text().contains(QStringLiteral("clip"))) << tab.LabelMediaFile->text().toStdString();
    EXPECT_FALSE(tab.PanelMediaControls->isVisible());
}

TEST(MediaTab, TimeTexts)
{
    const struct { qint64 ms; const char *text; } cases[] = {
        {0, "0:00"}, {-5, "0:00"}, {65999, "1:05"}, {600000, "10:00"}, {3723000, "1:02:03"}};
    for (const auto &c : cases)
        EXPECT_EQ(media_tab::MediaTimeText(c.ms), QString::fromLatin1(c.text)) << c.ms;
}

// With the real player and no sound output: a file that will not play says
// so and the next good file plays; a file of sound alone says why it cannot
// be played instead of ending the program.
TEST(MediaTab, BadFilesSayWhyAndTheNextGoodOnePlays)
{
    ASSERT_TRUE(noSoundServer);
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::Sox));
    const QString fake = makeFile(QStringLiteral("real/fake.wav"), "RIFF but no sound");
    const QString video = qvtest::WriteSilentVideo(qvtest::scratchDir() + QStringLiteral("/real/clip.y4m"));
    const QString tone = qvtest::WriteTone(qvtest::scratchDir() + QStringLiteral("/real/tone.wav"));
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(tone.isEmpty());
    media_tab::TMediaTab tab;
    const struct { QString file; bool plays; const char *says; } cases[] = {
        {video, true, nullptr},
        {fake, false, "Can't play"},
        {video, true, nullptr},
        {tone, false, "No sound output"},
        {video, true, nullptr},
    };
    for (const auto &c : cases) {
        SaidRecorder rec;
        EXPECT_EQ(tab.Play(c.file, 0, 0), c.plays) << c.file.toStdString();
        if (c.says) {
            ASSERT_EQ(rec.said.size(), 1) << c.file.toStdString();
            EXPECT_TRUE(rec.said[0].contains(QLatin1String(c.says)) && rec.said[0].contains(c.file))
                << rec.said[0].toStdString();
        } else {
            EXPECT_TRUE(rec.said.isEmpty()) << rec.said.join(u'|').toStdString();
        }
    }
}

// The sound layer looks for a sound server once a process: one that answers
// only later is named as such, not as missing.
TEST(MediaTab, ASoundServerStartedLaterIsNamed)
{
    ASSERT_TRUE(noSoundServer);
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::Sox));
    QDir().mkpath(qvtest::scratchDir() + QStringLiteral("/late"));
    const QString tone = qvtest::WriteTone(qvtest::scratchDir() + QStringLiteral("/late/tone.wav"));
    ASSERT_FALSE(tone.isEmpty());
    media_tab::TMediaTab tab;
    const QByteArray none = qgetenv("PULSE_SERVER");
    QLocalServer server;
    ASSERT_TRUE(server.listen(qvtest::scratchDir() + QStringLiteral("/late/native")));
    for (const bool started : {false, true}) {
        // Only after the first play: the sound layer has looked by then.
        if (started)
            qputenv("PULSE_SERVER", "unix:" + server.fullServerName().toLocal8Bit());
        SaidRecorder rec;
        EXPECT_FALSE(tab.Play(tone, 0, 0));
        ASSERT_EQ(rec.said.size(), 1);
        EXPECT_TRUE(rec.said[0].contains(started ? qvmediaplayer::LateSoundServerText
                                                 : qvmediaplayer::NoSoundOutputText))
            << rec.said[0].toStdString();
    }
    qputenv("PULSE_SERVER", none);
}

class PlayRequests : public ::testing::Test {
protected:
    // Made before SetUp, ended after TearDown and the other members.
    const controller_alone::TControllerAlone alone = controller_alone::StartWithoutPrograms();

    void SetUp() override
    {
        ASSERT_TRUE(alone.started);
        media_downloads::DownLoadsList().clear();
        media_downloads::DownLoadsList().SaveFolder = qvtest::scratchDir();
        server.Route(QStringLiteral("/gone.wav"), 404, "not here");
    }
    // What a play request for name says.
    QStringList request(ShellMainNewest::TFormMain &form, const QString &name)
    {
        SaidRecorder rec;
        VEDRIX5::SetTempURL(name);
        VEDRIX5::SetTempDoubleInt64({});
        form.PlayOrDownloadMedia();
        return rec.said;
    }
    TestHttpServer server;
};

// A local path that names no file says "Failed to find" with the path; a
// bare name found nowhere asks for nothing; a failed download says why.
TEST_F(PlayRequests, MissingFilesAndFailedDownloadsSayWhy)
{
    ShellMainNewest::TFormMain form;
    const QString missing = qvtest::scratchDir() + QStringLiteral("/data/none.wav");
    QStringList said = request(form, missing);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("Failed to find")) && said[0].contains(missing))
        << said[0].toStdString();
    EXPECT_TRUE(request(form, QStringLiteral("none.wav")).isEmpty());

    const QString gone = server.Url(QStringLiteral("/gone.wav"));
    said = request(form, gone);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(gone) && said[0].contains(QStringLiteral("404"))) << said[0].toStdString();
    EXPECT_FALSE(form.DownloadBar->isVisible());
}

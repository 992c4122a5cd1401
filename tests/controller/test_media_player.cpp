#include "Mykpsmall.h"
#include "ShellMainNewest.h"
#include "VEDRIX5.h"
#include "media_player.h"
#include "qvtest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <gtest/gtest.h>

using namespace media_player;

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
class FakePlayer : public TMediaPlayerIntf {
public:
    void Close() override { calls << QStringLiteral("close"); }
    void SetVisible(bool v) override { visible = v; }
    bool Open(const QString &) override { return !failOpen; }
    void SetDisplay(QWidget *p) override { panel = p; }
    qint64 Length() const override { return 10000; }
    void SetPosition(qint64 ms) override { position = ms; }
    void SetStretch(qint64 f, qint64 t) override { from = f, to = t; }
    bool HasError() const override { return false; }
    void Play() override { calls << QStringLiteral("play"); }

    QStringList calls;
    bool failOpen = false, visible = false;
    QWidget *panel = nullptr;
    qint64 position = -1, from = -1, to = -1;
};
}  // namespace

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
    Mykpsmall::MsgDlgHook = nullptr;
}

TEST(MediaPlay, QtPlayerLoadsARealWav)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::Sox));
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    const QString wav = qvtest::scratchDir() + QStringLiteral("/tone.wav");
    ASSERT_EQ(qvtest::runProgram(QStringLiteral("sox"),
                                 {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"),
                                  wav, QStringLiteral("synth"), QStringLiteral("2"),
                                  QStringLiteral("sine"), QStringLiteral("440")}),
              0);
    auto player = MakeQtMediaPlayer();
    ASSERT_TRUE(player->Open(wav));
    EXPECT_NEAR(double(player->Length()), 2000.0, 100.0);
    EXPECT_FALSE(player->HasError());
    EXPECT_FALSE(player->Open(qvtest::scratchDir() + QStringLiteral("/missing.wav")));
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

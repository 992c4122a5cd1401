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
#include <functional>

#include <gtest/gtest.h>

#include <utility>

using namespace media_player;

namespace {
class FakePlayer : public TMediaPlayerIntf {
public:
    void Close() override { calls << QStringLiteral("close"); }
    void SetVisible(bool v) override { visible = v; }
    bool Open(const QString &file) override
    {
        if (onOpen)
            onOpen(file);
        return !failOpen;
    }
    void SetDisplay(QObject *p) override { display = p; }
    qint64 Length() const override { return 10000; }
    void SetPosition(qint64 ms) override { position = ms; }
    void SetStretch(qint64 f, qint64 t) override { from = f, to = t; }
    bool HasError() const override { return false; }
    void Play() override { calls << QStringLiteral("play"); }

    QStringList calls;
    bool failOpen = false, visible = false;
    QObject *display = nullptr;
    std::function<void(const QString &)> onOpen;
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

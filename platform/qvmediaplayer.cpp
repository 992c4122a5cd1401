#include "qvmediaplayer.h"

#include "qvreentry.h"
#include "qvhooks.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace qvmediaplayer {

TStretch ComputeStretch(qint64 start, qint64 length, qint64 mediaLength)
{
    TStretch s;
    if (start > 0)
        s.From = std::max<qint64>(std::min(start, mediaLength - length), 0);
    if (length > 0)
        s.To = std::min(s.From + length, mediaLength);
    return s;
}

namespace {

class TQtMediaPlayer : public TMediaPlayerIntf {
public:
    TQtMediaPlayer()
    {
        player.setAudioOutput(&audio);
        QObject::connect(&player, &QMediaPlayer::positionChanged, &player, [this](qint64 pos) {
            if (stopAt >= 0 && pos >= stopAt)
                player.pause();
        });
    }

    void Close() override
    {
        player.stop();
        player.setSource(QUrl());
    }
    void SetVisible(bool v) override
    {
        if (video)
            video->setProperty("visible", v);
    }
    bool Open(const QString &file) override
    {
        // The wait runs the event loop: a second Open meanwhile is turned away.
        Mykpsmall::TReentryGuard guard(opening);
        if (!guard.entered())
            return false;
        player.setSource(QUrl::fromLocalFile(file));
        QElapsedTimer clock;
        clock.start();
        // Loading is asynchronous; wait a bounded while for it.
        while (clock.elapsed() < 10000) {
            const auto status = player.mediaStatus();
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
                return !HasError();
            if (status == QMediaPlayer::InvalidMedia || player.error() != QMediaPlayer::NoError)
                return false;
            qvhooks::WaitStep();
        }
        return false;
    }
    void SetDisplay(QObject *videoOutput) override
    {
        video = videoOutput;
        player.setVideoOutput(videoOutput);
    }
    qint64 Length() const override { return player.duration(); }
    void SetPosition(qint64 ms) override { player.setPosition(ms); }
    void SetStretch(qint64, qint64 toMs) override { stopAt = toMs; }
    bool HasError() const override { return player.error() != QMediaPlayer::NoError; }
    void Play() override { player.play(); }

private:
    QMediaPlayer player;
    QAudioOutput audio;
    QPointer<QObject> video;
    qint64 stopAt = -1;
    Mykpsmall::TReentryFlag opening;
};

}  // namespace

std::unique_ptr<TMediaPlayerIntf> MakeQtMediaPlayer()
{
    return std::make_unique<TQtMediaPlayer>();
}

}  // namespace qvmediaplayer

#include "media_player.h"

#include "Logging_utilities.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace media_player {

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
    ~TQtMediaPlayer() override { delete video; }

    void Close() override
    {
        player.stop();
        player.setSource(QUrl());
    }
    void SetVisible(bool v) override
    {
        if (video)
            video->setVisible(v);
    }
    bool Open(const QString &file) override
    {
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
            Mykpsmall::MyWaitProcess();
        }
        return false;
    }
    void SetDisplay(QWidget *panel) override
    {
        if (!panel) {
            player.setVideoOutput(nullptr);
            return;
        }
        if (!video) {
            video = new QVideoWidget;
            if (!panel->layout())
                new QVBoxLayout(panel);
            panel->layout()->addWidget(video);
        }
        player.setVideoOutput(video);
    }
    qint64 Length() const override { return player.duration(); }
    void SetPosition(qint64 ms) override { player.setPosition(ms); }
    void SetStretch(qint64, qint64 toMs) override { stopAt = toMs; }
    bool HasError() const override { return player.error() != QMediaPlayer::NoError; }
    void Play() override { player.play(); }

private:
    QMediaPlayer player;
    QAudioOutput audio;
    QVideoWidget *video = nullptr;
    qint64 stopAt = -1;
};

}  // namespace

bool PlayMediaFile(const QString &file, TMediaPlayerIntf &player, QWidget *panel, bool show,
                   qint64 start, qint64 length)
{
    if (!QFileInfo::exists(file)) {
        Qvane_error_dlgs::FailedToFind(file);
        return false;
    }
    try {
        player.Close();
        player.SetVisible(show);
        if (!player.Open(file) || player.HasError()) {
            Qvane_error_dlgs::CantPlayMedia(file);
            return false;
        }
        player.SetDisplay(show ? panel : nullptr);
        const TStretch s = ComputeStretch(start, length, player.Length());
        player.SetPosition(start > 0 ? s.From : 0);
        player.SetStretch(s.From, s.To);
        if (player.HasError()) {
            Qvane_error_dlgs::CantPlayMedia(file);
            return false;
        }
        Logging_utilities::LogIfKeeping(
            QStringLiteral("playing (time: start=%1 end=%2)").arg(s.From).arg(s.To));
        player.Play();
        return true;
    } catch (...) {
        Qvane_error_dlgs::CantPlayMedia(file);
        return false;
    }
}

std::unique_ptr<TMediaPlayerIntf> MakeQtMediaPlayer()
{
    return std::make_unique<TQtMediaPlayer>();
}

}  // namespace media_player

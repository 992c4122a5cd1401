#include "qvmediaplayer.h"

#include "qvreentry.h"
#include "qvhooks.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QStringList>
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

// Whether a sound server answers on its socket now: the one PULSE_SERVER
// names (a local one), else the user's own in the run-time folder.
bool soundServerAnswers()
{
    QStringList paths;
    const QString named = qEnvironmentVariable("PULSE_SERVER");
    for (QString server : named.split(u' ', Qt::SkipEmptyParts)) {
        if (server.startsWith(u'{'))
            server = server.mid(server.indexOf(u'}') + 1);
        if (server.startsWith(QLatin1String("unix:")))
            server = server.mid(5);
        if (server.startsWith(u'/'))
            paths << server;
    }
    if (named.isEmpty() && !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        paths << qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/native");
    for (const QString &path : std::as_const(paths)) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(500))
            return true;
    }
    return false;
}

class TQtMediaPlayer : public TMediaPlayerIntf {
public:
    void Close() override
    {
        if (player)
            player->stop();
        player.reset();
        audio.reset();
    }
    void SetVisible(bool v) override
    {
        visible = v;
        if (video)
            video->setProperty("visible", v);
    }
    bool Open(const QString &file) override
    {
        // The wait runs the event loop: a second Open meanwhile is turned away.
        Mykpsmall::TReentryGuard guard(opening);
        if (!guard.entered())
            return false;
        // A player that once failed keeps its error through later sources,
        // so every file gets a player of its own.
        Close();
        error.clear();
        stopAt = -1;
        from = 0;
        player = std::make_unique<QMediaPlayer>();
        // Attaching an output when the system has none ends the process
        // inside the back-end as soon as it plays: only a real one is used.
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (!device.isNull()) {
            audio = std::make_unique<QAudioOutput>(device);
            player->setAudioOutput(audio.get());
        }
        if (video)
            player->setVideoOutput(video);
        QMediaPlayer *p = player.get();
        QObject::connect(p, &QMediaPlayer::positionChanged, p, [this, p](qint64 pos) {
            if (stopAt >= 0 && pos >= stopAt)
                p->pause();
        });
        p->setSource(QUrl::fromLocalFile(file));
        QElapsedTimer clock;
        clock.start();
        // Loading is asynchronous; wait a bounded while for it.
        while (clock.elapsed() < 10000) {
            if (player.get() != p)
                return false;  // closed while waiting
            const auto status = p->mediaStatus();
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
                return loaded();
            if (status == QMediaPlayer::InvalidMedia || p->error() != QMediaPlayer::NoError) {
                error = p->errorString();
                return false;
            }
            qvhooks::WaitStep();
        }
        error = QStringLiteral("The file did not load within 10 seconds.");
        return false;
    }
    QString ErrorText() const override { return error; }
    void SetDisplay(QObject *videoOutput) override
    {
        video = videoOutput;
        if (player)
            player->setVideoOutput(videoOutput);
        SetVisible(visible);
    }
    qint64 Length() const override { return player ? player->duration() : 0; }
    qint64 Position() const override { return player ? player->position() : 0; }
    void SetPosition(qint64 ms) override
    {
        if (player)
            player->setPosition(ms);
    }
    void SetStretch(qint64 fromMs, qint64 toMs) override
    {
        from = fromMs;
        stopAt = toMs;
    }
    bool HasError() const override { return !player || player->error() != QMediaPlayer::NoError; }
    bool HasVideo() const override { return player && player->hasVideo(); }
    void Play() override
    {
        if (!player)
            return;
        // Played on from the stretch's end: the rest of the file follows.
        if (stopAt >= 0 && player->position() >= stopAt)
            stopAt = -1;
        stopped = false;
        player->play();
    }
    void Pause() override
    {
        if (!player)
            return;
        stopped = false;
        player->pause();
    }
    void Stop() override
    {
        if (!player)
            return;
        player->pause();
        player->setPosition(from);
        stopped = true;
    }
    TPlayState State() const override
    {
        if (!player)
            return TPlayState::Stopped;
        switch (player->playbackState()) {
        case QMediaPlayer::PlayingState: return TPlayState::Playing;
        case QMediaPlayer::PausedState: return stopped ? TPlayState::Stopped : TPlayState::Paused;
        default: return TPlayState::Stopped;
        }
    }

private:
    bool loaded()
    {
        if (player->error() != QMediaPlayer::NoError) {
            error = player->errorString();
            return false;
        }
        if (!audio && !player->hasVideo()) {
            // The output is looked for at every file, but the sound layer
            // connects to a sound server once: one started later is named.
            error = soundServerAnswers() ? LateSoundServerText : NoSoundOutputText;
            return false;
        }
        stopped = true;
        return true;
    }

    std::unique_ptr<QMediaPlayer> player;
    std::unique_ptr<QAudioOutput> audio;
    QPointer<QObject> video;
    QString error;
    bool visible = true;
    bool stopped = true;  // paused by Stop or not yet played
    qint64 stopAt = -1, from = 0;
    Mykpsmall::TReentryFlag opening;
};

}  // namespace

std::unique_ptr<TMediaPlayerIntf> MakeQtMediaPlayer()
{
    return std::make_unique<TQtMediaPlayer>();
}

}  // namespace qvmediaplayer

#pragma once
// Playing a stretch of a sound or video file.
//
// The player sits behind a small interface so that the stretch rule can be
// tried without a sound device; the real one is Qt Multimedia. Pictures go
// to a video output the caller owns (a QVideoWidget, a QVideoSink...): this
// library makes no widgets.

#include <QString>

#include <memory>

class QObject;

namespace qvmediaplayer {

enum class TPlayState { Stopped, Playing, Paused };

class TMediaPlayerIntf {
public:
    virtual ~TMediaPlayerIntf() = default;
    virtual void Close() = 0;
    // Shows or hides the video output.
    virtual void SetVisible(bool visible) = 0;
    // Opens the file (waiting until it is loaded); false when it cannot be,
    // or when another Open of this player is still waiting. A file that
    // failed leaves nothing behind: the next Open starts afresh.
    virtual bool Open(const QString &file) = 0;
    // Why the last Open failed, in the user's words (empty when unknown).
    virtual QString ErrorText() const = 0;
    // Where pictures go (nullptr: nowhere).
    virtual void SetDisplay(QObject *videoOutput) = 0;
    virtual qint64 Length() const = 0;  // milliseconds
    virtual qint64 Position() const = 0;  // milliseconds
    virtual void SetPosition(qint64 ms) = 0;
    virtual void SetStretch(qint64 fromMs, qint64 toMs) = 0;  // toMs < 0: to the end
    virtual bool HasError() const = 0;
    // Whether the open file has pictures.
    virtual bool HasVideo() const = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // Stops and goes back to the start of the stretch.
    virtual void Stop() = 0;
    virtual TPlayState State() const = 0;
};

// The part of the file to play: From and To in milliseconds (To -1: to the
// end). A start too close to the end moves back so the whole length plays.
struct TStretch {
    qint64 From = 0;
    qint64 To = -1;
};
TStretch ComputeStretch(qint64 start, qint64 length, qint64 mediaLength);

// The Qt Multimedia player: pictures to the display, sound to the system's
// default output when there is one. Without a sound output a video plays
// silently and a file of sound alone cannot be played.
std::unique_ptr<TMediaPlayerIntf> MakeQtMediaPlayer();

// What ErrorText says when a file of sound alone finds no sound output.
inline const QString NoSoundOutputText = QStringLiteral("No sound output was found (no sound server runs).");
// What it says when a sound server answers now but the player's sound
// layer, which looks for one once a process, found none at its first use.
inline const QString LateSoundServerText =
    QStringLiteral("The sound server was started after this program: it is used from the program's next start.");

}  // namespace qvmediaplayer

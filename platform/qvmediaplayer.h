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

class TMediaPlayerIntf {
public:
    virtual ~TMediaPlayerIntf() = default;
    virtual void Close() = 0;
    // Shows or hides the video output.
    virtual void SetVisible(bool visible) = 0;
    // Opens the file (waiting until it is loaded); false when it cannot be,
    // or when another Open of this player is still waiting.
    virtual bool Open(const QString &file) = 0;
    // Where pictures go (nullptr: nowhere).
    virtual void SetDisplay(QObject *videoOutput) = 0;
    virtual qint64 Length() const = 0;  // milliseconds
    virtual void SetPosition(qint64 ms) = 0;
    virtual void SetStretch(qint64 fromMs, qint64 toMs) = 0;  // toMs < 0: to the end
    virtual bool HasError() const = 0;
    virtual void Play() = 0;
};

// The part of the file to play: From and To in milliseconds (To -1: to the
// end). A start too close to the end moves back so the whole length plays.
struct TStretch {
    qint64 From = 0;
    qint64 To = -1;
};
TStretch ComputeStretch(qint64 start, qint64 length, qint64 mediaLength);

// The Qt Multimedia player (audio and video output).
std::unique_ptr<TMediaPlayerIntf> MakeQtMediaPlayer();

}  // namespace qvmediaplayer

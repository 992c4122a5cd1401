#pragma once
// Playing a stretch of a sound or video file in the controller's player.
//
// The player sits behind a small interface so that the stretch rule can be
// tried without a sound device; the real one is Qt Multimedia.

#include <QString>

#include <memory>

class QWidget;

namespace media_player {

class TMediaPlayerIntf {
public:
    virtual ~TMediaPlayerIntf() = default;
    virtual void Close() = 0;
    virtual void SetVisible(bool visible) = 0;
    // Opens the file (waiting until it is loaded); false when it cannot be.
    virtual bool Open(const QString &file) = 0;
    // Where pictures go (nullptr: nowhere).
    virtual void SetDisplay(QWidget *panel) = 0;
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

// Plays [start, start + length) of file; false (after saying why) when the
// file is missing or cannot be played.
bool PlayMediaFile(const QString &file, TMediaPlayerIntf &player, QWidget *panel, bool show,
                   qint64 start, qint64 length);

// The Qt Multimedia player (audio and video output).
std::unique_ptr<TMediaPlayerIntf> MakeQtMediaPlayer();

}  // namespace media_player

#pragma once
// Playing a stretch of a sound or video file in the controller's media page:
// the platform's player, with the controller's messages when it cannot play.

#include "qvmediaplayer.h"

#include <QString>

#include <functional>

class QWidget;

namespace media_player {

using qvmediaplayer::TMediaPlayerIntf;

// Plays [start, start + length) of file, the pictures in a video widget
// inside panel; false (after saying why) when the file is missing or cannot
// be played, or when a play started earlier is still opening its file.
// closed, when given, is called as soon as the player has let go of the
// file it had, before anything is said.
bool PlayMediaFile(const QString &file, TMediaPlayerIntf &player, QWidget *panel, bool show,
                   qint64 start, qint64 length, const std::function<void()> &closed = {});

}  // namespace media_player

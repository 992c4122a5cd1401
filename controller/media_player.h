#pragma once
// Playing a stretch of a sound or video file in the controller's media page:
// the platform's player, with the controller's messages when it cannot play.

#include "qvmediaplayer.h"

#include <QString>

class QWidget;

namespace media_player {

using qvmediaplayer::TMediaPlayerIntf;

// Plays [start, start + length) of file, the pictures in a video widget
// inside panel; false (after saying why) when the file is missing or cannot
// be played, or when a play started earlier is still opening its file.
bool PlayMediaFile(const QString &file, TMediaPlayerIntf &player, QWidget *panel, bool show,
                   qint64 start, qint64 length);

}  // namespace media_player

/*
 * Opens a file in the given player and starts it on a computed stretch, with its pictures in a
 * video widget made inside the panel on demand. After the reentry check, each failure shows a box
 * naming the file and returns false.
 */
#include "media_player.h"

#include "Logging_utilities.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"

#include <QFileInfo>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace media_player {

namespace {

// The panel's video widget, made the first time.
QVideoWidget *videoWidgetIn(QWidget *panel)
{
    if (!panel)
        return nullptr;
    // Reuses a video widget already in the panel, so repeated plays never stack new widgets.
    if (auto *video = panel->findChild<QVideoWidget *>())
        return video;
    auto *video = new QVideoWidget(panel);
    // A panel without a layout gets a vertical one, so the widget has somewhere to go.
    if (!panel->layout())
        new QVBoxLayout(panel);
    panel->layout()->addWidget(video);
    return video;
}

}  // namespace

bool PlayMediaFile(const QString &file, TMediaPlayerIntf &player, QWidget *panel, bool show,
                   qint64 start, qint64 length, const std::function<void()> &closed)
{
    // Opening waits for the file to load while the event loop runs; a second
    // play command meanwhile is turned away rather than closing the player
    // under the first.
    static Mykpsmall::TReentryFlag playing;
    Mykpsmall::TReentryGuard guard(playing);
    if (!guard.entered())
        return false;
    if (!QFileInfo::exists(file)) {
        Qvane_error_dlgs::FailedToFind(file);
        return false;
    }
    try {
        // Close comes before the callback, so closed runs only once the old file is released, and
        // before any error box below.
        player.Close();
        if (closed)
            closed();
        player.SetVisible(show);
        // Open can succeed while the player still reports an error, so both are checked.
        if (!player.Open(file) || player.HasError()) {
            Qvane_error_dlgs::CantPlayMedia(file, player.ErrorText());
            return false;
        }
        player.SetDisplay(show ? videoWidgetIn(panel) : nullptr);
        // Computed after Open, since it takes the opened file's length.
        const qvmediaplayer::TStretch s = qvmediaplayer::ComputeStretch(start, length, player.Length());
        // A start of zero or less begins at the file's beginning rather than at s.From.
        player.SetPosition(start > 0 ? s.From : 0);
        player.SetStretch(s.From, s.To);
        // Setting position or stretch can put the player in error, so it is checked again before
        // Play.
        if (player.HasError()) {
            Qvane_error_dlgs::CantPlayMedia(file);
            return false;
        }
        Logging_utilities::LogIfKeeping(
            QStringLiteral("playing (time: start=%1 end=%2)").arg(QString::number(s.From),
                                                                  QString::number(s.To)));
        player.Play();
        return true;
    } catch (...) {
        Qvane_error_dlgs::CantPlayMedia(file);
        return false;
    }
}

}  // namespace media_player

#pragma once
// The Media tab of the main window: the file that plays, its pictures, and
// the controls to pause, stop and move through it.

#include "media_player.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QSlider;

namespace media_tab {

class TMediaTab : public QWidget {
public:
    explicit TMediaTab(QWidget *parent = nullptr);
    ~TMediaTab() override;

    // Plays [start, start + length) of file (media_player::PlayMediaFile),
    // with the controls shown when show is set; false after saying why.
    bool Play(const QString &file, qint64 start, qint64 length, bool show = true);
    // The player used from now on (the Qt player is made at the first play).
    void SetPlayer(std::unique_ptr<media_player::TMediaPlayerIntf> player);
    media_player::TMediaPlayerIntf *Player() const { return player.get(); }
    // Shows the player's state, position and length.
    void Refresh();

    QLabel *LabelMediaNote = nullptr;
    QLabel *LabelMediaFile = nullptr;
    QWidget *PanelMedia = nullptr;  // where pictures go
    QWidget *PanelMediaControls = nullptr;
    QPushButton *ButtonMediaPause = nullptr;
    QPushButton *ButtonMediaStop = nullptr;
    QSlider *SliderMediaPosition = nullptr;
    QLabel *LabelMediaTime = nullptr;

private:
    void ShowNothingPlaying();
    void PauseClick();
    void StopClick();

    std::unique_ptr<media_player::TMediaPlayerIntf> player;
    QTimer refresh;
};

// "m:ss" of a time in milliseconds ("h:mm:ss" from an hour on).
QString MediaTimeText(qint64 ms);

}  // namespace media_tab

#include "media_tab.h"

#include "qvresourcestrings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace media_tab {

using qvmediaplayer::TPlayState;

namespace {
constexpr int RefreshMs = 200;
}

QString MediaTimeText(qint64 ms)
{
    const qint64 s = std::max<qint64>(ms, 0) / 1000;
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(QString::number(s / 3600), QString::number(s / 60 % 60).rightJustified(2, QChar(u'0')),
                 QString::number(s % 60).rightJustified(2, QChar(u'0')));
    return QStringLiteral("%1:%2").arg(QString::number(s / 60),
                                       QString::number(s % 60).rightJustified(2, QChar(u'0')));
}

TMediaTab::TMediaTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MediaTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Says what the tab is for while nothing plays on it.
    LabelMediaNote = new QLabel(
        QStringLiteral("Sound and video files that the tools ask for (a media tag of a concordance line) play here."),
        this);
    LabelMediaNote->setObjectName(QStringLiteral("LabelMediaNote"));
    LabelMediaNote->setWordWrap(true);
    layout->addWidget(LabelMediaNote);
    LabelMediaFile = new QLabel(this);
    LabelMediaFile->setObjectName(QStringLiteral("LabelMediaFile"));
    LabelMediaFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelMediaFile->hide();
    layout->addWidget(LabelMediaFile);
    PanelMedia = new QWidget(this);
    PanelMedia->setObjectName(QStringLiteral("PanelMedia"));
    layout->addWidget(PanelMedia, 1);
    // Takes the room of the pictures while a file of sound alone plays.
    layout->addStretch();

    PanelMediaControls = new QWidget(this);
    PanelMediaControls->setObjectName(QStringLiteral("PanelMediaControls"));
    auto *controls = new QHBoxLayout(PanelMediaControls);
    controls->setContentsMargins(0, 0, 0, 0);
    ButtonMediaPause = new QPushButton(QStringLiteral("Pause"), PanelMediaControls);
    ButtonMediaPause->setObjectName(QStringLiteral("ButtonMediaPause"));
    ButtonMediaStop = new QPushButton(QStringLiteral("Stop"), PanelMediaControls);
    ButtonMediaStop->setObjectName(QStringLiteral("ButtonMediaStop"));
    SliderMediaPosition = new QSlider(Qt::Horizontal, PanelMediaControls);
    SliderMediaPosition->setObjectName(QStringLiteral("SliderMediaPosition"));
    // Milliseconds are its unit: an arrow key moves a second, Page Up or
    // a click in the groove ten.
    SliderMediaPosition->setSingleStep(1000);
    SliderMediaPosition->setPageStep(10000);
    LabelMediaTime = new QLabel(PanelMediaControls);
    LabelMediaTime->setObjectName(QStringLiteral("LabelMediaTime"));
    controls->addWidget(ButtonMediaPause);
    controls->addWidget(ButtonMediaStop);
    controls->addWidget(SliderMediaPosition, 1);
    controls->addWidget(LabelMediaTime);
    PanelMediaControls->hide();
    layout->addWidget(PanelMediaControls);

    connect(ButtonMediaPause, &QPushButton::clicked, this, &TMediaTab::PauseClick);
    connect(ButtonMediaStop, &QPushButton::clicked, this, &TMediaTab::StopClick);
    // A moved slider takes the player there when it is let go (or moved by
    // the keyboard), not at every pixel of a drag.
    connect(SliderMediaPosition, &QSlider::sliderReleased, this, [this] {
        if (player)
            player->SetPosition(SliderMediaPosition->value());
    });
    connect(SliderMediaPosition, &QSlider::actionTriggered, this, [this](int action) {
        if (player && action != QAbstractSlider::SliderMove)
            player->SetPosition(SliderMediaPosition->sliderPosition());
    });
    refresh.setInterval(RefreshMs);
    connect(&refresh, &QTimer::timeout, this, &TMediaTab::Refresh);
}

TMediaTab::~TMediaTab() = default;

void TMediaTab::SetPlayer(std::unique_ptr<media_player::TMediaPlayerIntf> p)
{
    player = std::move(p);
}

bool TMediaTab::Play(const QString &file, qint64 start, qint64 length, bool show)
{
    if (!player)
        player = qvmediaplayer::MakeQtMediaPlayer();
    // Once the player has let go of the file it had, nothing is named or
    // controlled, also while a box says why the new file cannot play.
    const bool playing = media_player::PlayMediaFile(file, *player, PanelMedia, show, start, length,
                                                     [this] { ShowNothingPlaying(); });
    if (playing) {
        LabelMediaNote->hide();
        LabelMediaFile->setText(QFileInfo(file).fileName());
        LabelMediaFile->setToolTip(file);
        LabelMediaFile->setVisible(show);
        PanelMediaControls->setVisible(show);
        PanelMedia->setVisible(show && player->HasVideo());
        refresh.start();
    }
    Refresh();
    return playing;
}

void TMediaTab::ShowNothingPlaying()
{
    LabelMediaFile->clear();
    LabelMediaFile->setToolTip(QString());
    LabelMediaFile->hide();
    PanelMediaControls->hide();
    PanelMedia->hide();
    LabelMediaNote->show();
}

void TMediaTab::Refresh()
{
    const TPlayState state = player ? player->State() : TPlayState::Stopped;
    const qint64 length = player ? std::max<qint64>(player->Length(), 0) : 0;
    const qint64 position = player ? std::clamp<qint64>(player->Position(), 0, length) : 0;
    // Both labels in the interface language: "Pause" as the window's
    // translation names the button, "Play" as a text of the language. Run
    // at every tick of the timer: only the label shown is looked up.
    if (state == TPlayState::Playing) {
        const QString pause = qvlocalizer::Localizer().FormCaption(window()->objectName(),
                                                                   ButtonMediaPause->objectName());
        ButtonMediaPause->setText(pause.isEmpty() ? QStringLiteral("Pause") : pause);
    } else {
        ButtonMediaPause->setText(Text(RS::_QVPlay));
    }
    ButtonMediaPause->setEnabled(player && length > 0);
    ButtonMediaStop->setEnabled(state != TPlayState::Stopped);
    SliderMediaPosition->setEnabled(length > 0);
    SliderMediaPosition->setRange(0, int(std::min<qint64>(length, INT_MAX)));
    if (!SliderMediaPosition->isSliderDown())
        SliderMediaPosition->setValue(int(std::min<qint64>(position, INT_MAX)));
    LabelMediaTime->setText(MediaTimeText(position) + QStringLiteral(" / ") + MediaTimeText(length));
    if (state == TPlayState::Stopped)
        refresh.stop();
}

void TMediaTab::PauseClick()
{
    if (!player)
        return;
    if (player->State() == TPlayState::Playing)
        player->Pause();
    else
        player->Play();
    refresh.start();
    Refresh();
}

void TMediaTab::StopClick()
{
    if (player)
        player->Stop();
    Refresh();
}

}  // namespace media_tab

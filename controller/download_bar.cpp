/*
 * A row of label, stretching progress bar and Stop button, hidden until a download reports
 * progress, which it drives through the four callbacks Progress returns. Stop only raises a flag:
 * the download learns of it through the third callback, and each new call of Progress lowers the
 * flag again, so a press during an earlier download is not seen by the next one.
 */
#include "download_bar.h"

#include "qvresourcestrings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <climits>

namespace download_bar {

TDownloadBar::TDownloadBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DownloadBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    LabelDownloadFile = new QLabel(this);
    LabelDownloadFile->setObjectName(QStringLiteral("LabelDownloadFile"));
    ProgressBarDownload = new QProgressBar(this);
    ProgressBarDownload->setObjectName(QStringLiteral("ProgressBarDownload"));
    ButtonDownloadStop = new QPushButton(QStringLiteral("Stop"), this);
    ButtonDownloadStop->setObjectName(QStringLiteral("ButtonDownloadStop"));
    layout->addWidget(LabelDownloadFile);
    layout->addWidget(ProgressBarDownload, 1);
    layout->addWidget(ButtonDownloadStop);
    connect(ButtonDownloadStop, &QPushButton::clicked, this, [this] { stopPressed = true; });
    hide();
}

media_downloads::TDownloadProgress TDownloadBar::Progress(const QString &url)
{
    stopPressed = false;
    // The file's name; the whole address is the tool tip.
    QString name = QUrl::fromUserInput(url).fileName();
    // An address with no file part, such as a bare host, shows the whole address as the name.
    if (name.isEmpty())
        name = url;
    LabelDownloadFile->setText(qvlocalizer::Text(qvresourcestrings::_QVDownloading).arg(name));
    LabelDownloadFile->setToolTip(url);
    return {
        [this](qint64 pos, qint64 max) {
            // The row appears only with the first progress report; values above INT_MAX are capped
            // so that the int-based bar never wraps.
            show();
            // An unknown length shows a busy bar.
            ProgressBarDownload->setMaximum(int(std::min<qint64>(max, INT_MAX)));
            ProgressBarDownload->setValue(int(std::min<qint64>(pos, INT_MAX)));
        },
        [this] {
            // The bar goes back to 0 before hiding, so the next download does not briefly show the
            // old position.
            ProgressBarDownload->setValue(0);
            hide();
        },
        [this] { return stopPressed; },
        {}};  // the idle time-out is measured on the steady clock
}

}  // namespace download_bar

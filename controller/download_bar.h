#pragma once
// The row of the Main tab that shows a download: the file's address, the
// progress bar and a Stop button. Hidden while nothing is downloaded.

#include "media_downloads.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace download_bar {

class TDownloadBar : public QWidget {
public:
    explicit TDownloadBar(QWidget *parent = nullptr);

    // The callbacks of one download of url: they show the row, move the
    // bar, hide the row at the end and tell whether Stop was pressed.
    media_downloads::TDownloadProgress Progress(const QString &url);
    bool StopPressed() const { return stopPressed; }

    QLabel *LabelDownloadFile = nullptr;
    QProgressBar *ProgressBarDownload = nullptr;
    QPushButton *ButtonDownloadStop = nullptr;

private:
    bool stopPressed = false;
};

}  // namespace download_bar

/*
 * Keeps each window's size from one run to the next. RestoreWindowSize starts from the width and
 * height stored in the section named after the widget's object name, or from fits when none is
 * stored. It then raises that size to the minimum size hint and bounds it by the screen's free
 * area. SaveWindowSize writes the present size back under the same section. Both go through
 * WindowSizesFileName, so neither reads nor writes while no user folder is known.
 */
#include "window_sizes.h"

#include "ReadAndSaveIni.h"
#include "VEDRIX5.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace window_sizes {

namespace {

const QString kWidth = QStringLiteral("width");
const QString kHeight = QStringLiteral("height");

}  // namespace

QString WindowSizesFileName()
{
    const QString folder = VEDRIX5::GetUserReadWriteDir();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("window_sizes.ini"));
}

void RestoreWindowSize(QWidget *w, QSize fits)
{
    QSize size = fits;
    const QString file = WindowSizesFileName();
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        ReadAndSaveIni::TMyIniFile ini(file);
        const QString section = w->objectName();
        const QSize stored(ini.ReadInteger(section, kWidth, 0), ini.ReadInteger(section, kHeight, 0));
        // A missing or zero width or height reads as 0 and makes the size empty, so a half-stored
        // entry falls back to fits.
        if (!stored.isEmpty())
            size = stored;
    }
    size = size.expandedTo(w->minimumSizeHint());
    if (const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
        // The frame needs its share of the screen as well.
        const QSize frame = w->frameGeometry().size() - w->geometry().size();
        // The screen bound comes after the hint, so on a small screen the screen wins. Example:
        // stored 1200x900, hint 400x300, available 1366x728, frame 16x39 gives 1200x689.
        size = size.boundedTo(screen->availableGeometry().size() - frame);
    }
    w->resize(size);
}

void SaveWindowSize(const QWidget *w)
{
    const QString file = WindowSizesFileName();
    // A window without an object name has no section and is not saved.
    if (file.isEmpty() || w->objectName().isEmpty())
        return;
    ReadAndSaveIni::TMyIniFile ini(file);
    ini.WriteInteger(w->objectName(), kWidth, w->width());
    ini.WriteInteger(w->objectName(), kHeight, w->height());
    ini.UpdateFile();
}

}  // namespace window_sizes

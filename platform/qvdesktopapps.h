#pragma once
// The desktop's default application for a MIME type, found the way the
// desktop's own launchers find it, and its command line for one file.
//
// The associations are read from the "mimeapps.list" files (each desktop's
// "<desktop>-mimeapps.list" first) of the config folders, then of the
// "applications" folders of the data folders ("defaults.list" there too):
// the first installed entry named under [Default Applications] wins; else
// the first of [Added Associations], then of the installed entries'
// "mimeinfo.cache", that no [Removed Associations] takes away. An entry is
// installed when its desktop file lies in an "applications" folder of the
// data folders, is an application that is not hidden, and its program (and
// TryExec) can be found. Entries whose program only hands the file on to
// the desktop again (xdg-open, gio, kde-open...) are passed over: they
// would choose by the file's own type, and could run it.

#include <QString>
#include <QStringList>

namespace qvplatform {

struct TDesktopCommand {
    QString desktopId;     // "org.gnome.TextEditor.desktop"
    QString program;       // the program's full path
    QStringList arguments;  // the Exec line's arguments with the file put in
    bool terminal = false;  // the entry asks to be run in a terminal
    bool IsEmpty() const { return program.isEmpty(); }
};

// The default application for mimeType and its command line for fileName
// (an absolute path); empty when the desktop has none installed.
TDesktopCommand DefaultApplicationFor(const QString &mimeType, const QString &fileName);

// The arguments of a desktop entry's Exec value (as it stands in the file)
// for fileName: quoting and escapes undone, %f %F given the file, %u %U
// its file URL, %i %c %k the icon, name and entry file, %% a percent sign,
// the deprecated codes dropped; the file added at the end when the line
// names no file code. Empty when the value's quoting is broken.
QStringList DesktopExecArguments(const QString &exec, const QString &fileName,
                                 const QString &icon = {}, const QString &name = {},
                                 const QString &entryFile = {});

}  // namespace qvplatform

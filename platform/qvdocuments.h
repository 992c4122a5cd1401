#pragma once
// Opening a document or a text for the user to read, never by running it.
//
// A document opens with the desktop's handler for its type; a file that
// could be run (executable bit, desktop entries, scripts, programs) is never
// handed to the desktop as it is: a private copy named ".txt" in the swap
// folder is opened instead.
//
// A text opens for editing as plain text, whatever its own type: the file
// itself goes to the desktop's default application for text/plain
// (qvdesktopapps), started directly. When the desktop has none, the user's
// editor ($VISUAL, else $EDITOR: a program and its arguments, started with
// the file as last argument, no shell) runs inside a terminal emulator
// ($TERMINAL, x-terminal-emulator or xterm), never without one.

#include <QString>
#include <QUrl>

#include <functional>

namespace qvplatform {

// What hands a URL to the desktop (QDesktopServices::openUrl by default);
// tests replace it.
using TOpenUrlProc = std::function<bool(const QUrl &url)>;
extern TOpenUrlProc OpenUrlProc;

// False when the file is missing or nothing could open it.
bool OpenDocument(const QString &fileName);
bool OpenTextInEditor(const QString &fileName);

// True when handing the file to the desktop could run it.
bool CouldBeRun(const QString &fileName);

}  // namespace qvplatform

#pragma once
// Opening a document or a text for the user to read, never by running it.
//
// A document opens with the desktop's handler for its type. A text opens
// with the desktop's handler for plain text; when the desktop has none, in
// the user's editor ($VISUAL, else $EDITOR: a program and its arguments,
// started with the file as last argument, no shell) run inside a terminal
// emulator, never without one. A file that could be run (executable bit,
// desktop entries, scripts, programs) is never handed to the desktop as it
// is: a private copy named ".txt" in the swap folder is opened as text
// instead.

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

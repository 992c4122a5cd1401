#pragma once
// Opening a file in the user's text editor.

#include <QString>

class QWidget;

namespace file_editing {

// The file in the user's editor ($VISUAL, else $EDITOR, else the desktop's
// handler for text), started with an argument list, never through a shell.
// With an empty or missing file name the editor starts empty in folder
// (which needs $VISUAL or $EDITOR). A failed start is reported as
// "notepad" could not be started. False when nothing started.
bool EditInNotepad(QWidget *owner, const QString &fileName, const QString &folder);

}  // namespace file_editing

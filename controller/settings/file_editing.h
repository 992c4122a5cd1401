#pragma once
// Opening a file in the user's text editor.

#include <QString>

class QWidget;

namespace file_editing {

// The file opened for editing (qvplatform::OpenTextInEditor: the desktop's
// application for plain text, else $VISUAL or $EDITOR in a terminal
// emulator). A named file that does not exist yet is made empty first, so
// the editor saves where the caller will look; a name without a folder
// stands in folder; with no name, a new empty
// file "new text.txt" ("new text 2.txt", ...) is made in folder. When
// nothing can open it, a file made here is removed again and the user is
// told what to install or set. False when nothing started.
bool EditInNotepad(QWidget *owner, const QString &fileName, const QString &folder);

}  // namespace file_editing

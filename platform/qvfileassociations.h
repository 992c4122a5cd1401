#pragma once
// The desktop's file associations for the suite's result files: opening such
// a file in the file manager starts the controller with it.
//
// Everything written is the suite's own: a MIME package
// ($XDG_DATA_HOME/mime/packages/quorvane-results.xml) naming one type per
// extension (application/x-quorvane-<ext>), a desktop entry
// ($XDG_DATA_HOME/applications/quorvane-results.desktop) whose Exec line
// quotes the program as desktop-file-validate and the launchers expect, and the
// lines for those types in $XDG_CONFIG_HOME/mimeapps.list. Clearing removes
// only the cleared extensions' types and our own entry from those lines;
// another program's lines are never touched. Afterwards the MIME and
// desktop databases of the user's data folder are refreshed (when the
// desktop's update programs are installed). No print verbs are registered.

#include <QString>
#include <QStringList>

namespace qvplatform {

inline const QString AssociationDesktopId = QStringLiteral("quorvane-results.desktop");

// The MIME type we register for an extension (with or without its dot,
// any case): "application/x-quorvane-lst" for "lst" and ".LST".
QString AssociationMimeType(const QString &extension);

// The extensions (lower case, with their dot) our MIME package now holds.
QStringList AssociatedExtensions();

// Sets (set) or clears the extensions of a ";"-separated list (each part
// trimmed, the dot added when missing; an empty list does nothing but the
// refresh) for program. False, with *error saying which file could not be
// written, when something failed (or when a call is still under way further
// up: then nothing is done); files written before stay consistent (each is
// replaced whole).
bool AssociateFileExtensions(const QString &program, const QString &extensions, bool set,
                             QString *error = nullptr);

// The Exec value for program with a file argument: the path as it is when
// it holds no reserved character, else quoted and escaped as the desktop
// launchers expect (inside double quotes).
QString DesktopExecLine(const QString &program);

}  // namespace qvplatform

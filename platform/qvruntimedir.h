#pragma once
// The private run-time folder of the suite and its swap folder.
//
// $XDG_RUNTIME_DIR/quorvane (or /tmp/quorvane-<uid> when XDG_RUNTIME_DIR is
// unset), mode 0700 and owned by the user; a folder that exists but belongs
// to someone else, or is a link, is refused. Without XDG_RUNTIME_DIR, a
// /tmp/quorvane-<uid> that another user made first (or a link planted
// there) gives way to a private folder of the user's own cache folder,
// <cache>/quorvane/run-<uid>. Nothing of the suite is written
// to a world-writable folder under a fixed name: exchange files, the log and
// unpacked zip members go to the swap folder inside it.

#include <QString>

namespace qvplatform {

// The run-time folder, created when missing; empty when it cannot be had
// (the reason is in RuntimeDirError()).
QString RuntimeDir();
// RuntimeDir()/swap, created 0700 when missing; empty on failure.
QString SwapDir();
QString RuntimeDirError();
// The choice RuntimeDir makes, from the run-time folder of the session
// (XDG_RUNTIME_DIR; may be empty), the temporary folder (/tmp) and the
// user's cache folder: each candidate in turn, made private; empty when
// none can be had, with every refusal in *error (each names its folder and,
// when it is another user's, that user).
QString ChooseRuntimeDir(const QString &sessionFolder, const QString &tempFolder,
                         const QString &cacheFolder, QString *error);

// Checks that path is a real folder (not a link) owned by this user with no
// access for group or others, creating it 0700 when missing. On failure
// returns false with the reason in *error.
bool EnsurePrivateFolder(const QString &path, QString *error);

}  // namespace qvplatform

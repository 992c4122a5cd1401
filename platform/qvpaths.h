#pragma once
// Well-known folders.

#include <QString>
#include <QStringList>

namespace qvplatform {

// The suite's read-only data folder: ../share/quorvane beside the running
// executable (the build tree and an install are laid out alike). This is
// where the installable settings files come from.
QString DataFolder();

// The user's documents folder ("My Documents"); empty when it cannot be
// found.
QString DocumentsFolder();
// The file in which the desktop names the user's folders, the documents
// folder among them (XDG_DOCUMENTS_DIR), which DocumentsFolder follows:
// user-dirs.dirs in $XDG_CONFIG_HOME (~/.config).
QString DocumentsFolderSetting();

// Whether a folder lies on a network file system (NFS, SMB/CIFS, AFS, 9P,
// Ceph, or a FUSE mount of sshfs, davfs and the like): the case of a
// program installed on a network drive.
bool IsOnNetworkFileSystem(const QString &folder);
// The same decision from the file system's magic number (statfs) and, for
// FUSE mounts, its type name as the mount table gives it ("fuse.sshfs").
bool IsNetworkFileSystemType(quint64 magic, const QString &typeName);

// The default user folder: the documents folder + "/qvane5" (no trailing
// delimiter); empty when the documents folder cannot be found.
QString DefaultUserFolder();

// Whether a folder may serve as a user folder, which holds the user's
// settings: a folder (a link to one is followed) that this user owns and
// that no other user can reach and write to, on a path that nobody else can
// point elsewhere: every folder on the way (those links lead to included) is
// this user's or root's and closed to the others who can reach it (a folder
// with the sticky bit, as /tmp, holds an entry of another user's, which is
// refused for being theirs, and one of this user's or root's safely),
// and every link on the way is this user's or root's. Another user reaches
// an entry only through folders they may search, as the access check finds
// it (mode and access list, ACL): a folder others may write to inside one
// of this user's alone (0700) is closed to them. This user and root are
// nobody else: a group's write permission opens nothing when the group is
// a private one of theirs, named as this user, root or the entry's owner,
// with nobody else in it (what umask 002 gives on many desktops, and a
// folder root made with the user's group), and a group that has others in
// it is named with a few of them and how many more.
// Otherwise false, with the reason in *why in words that follow the
// folder's name ("it belongs to another user (nobody)"); a folder that is
// not there because it could not be made is named with the folder above
// that this user may not write to.
bool IsPrivateUserFolder(const QString &folder, QString *why);

// What this user can run to close to others every entry that keeps path
// (a folder, as IsPrivateUserFolder judges it, or a file, as
// IsPrivateUserFile does) from being the user's own, from the root down:
// for each folder on the way others can reach and write to, and the entry
// itself, "setfacl -x u:ann,g:staff '<entry>'" for the entries of its
// access list that let others write, then "chmod go-w '<entry>'" for its
// group's and everyone's permission. Empty when closing entries of this
// user's does not mend it all (another user's folder, link or entry at
// fault), when nothing is at fault, and for no name (no documents folder).
// A folder not there yet is judged by the nearest folder above it that is.
QStringList CommandsToCloseToOthers(const QString &path);

// Whether a file the suite follows (the pointer file naming the user
// folder) can have been written or put in its place by nobody but this user
// and root: the way to it is closed to others as for IsPrivateUserFolder,
// and the file (a link to one is followed) is this user's or root's and no
// other user can reach it and write to it (a file with further names, hard
// links, whoever may write to it). A name that leads to nothing passes: its
// reader names it. Otherwise false, with the reason in *why.
bool IsPrivateUserFile(const QString &file, QString *why);

// Closes a folder of this user's own to others' writing, as "chmod go-w"
// does (an access list's named entries too, through its mask), when an
// older version or an open umask left it open. Only where nobody else can
// have put anything in the way: the folders above it are closed to others
// as IsPrivateUserFolder judges them, and it is opened from the root down,
// one name at a time without following a link (a link on the way only when
// it is this user's or root's, never a link at its own name), each folder
// passed through this user's or root's; the permissions changed are those
// of what was opened. False when it was not closed (it stays as it was).
bool CloseOwnFolderToOthers(const QString &folder);
// The same for the files of this user's in a folder (each ordinary file
// directly in it, opened without following a link; a link, another user's
// file and anything else are left as they are), but for the names in
// leftAsTheyAre. The folder itself is left as it is: it must pass
// IsPrivateUserFolder and be reached as above, or nothing is changed. The
// number of files closed.
int CloseOwnFilesToOthers(const QString &folder, const QStringList &leftAsTheyAre = {});

// A name as the system gives it in bytes (a command-line argument, an
// environment value, an entry of a folder), decoded as Qt decodes file
// names. False when the decoded name does not lead back to those bytes:
// they are not valid UTF-8, the bytes that are not come back as U+FFFD, and
// no name the suite could hand on reaches that file or folder.
bool DecodeName(QByteArrayView raw, QString &name);

// A folder name of a settings file shared by several users, made the
// user's own: a leading "~" (alone or before '/') becomes the home folder,
// "$HOME" and "${HOME}" too, "$USER", "${USER}" and the Windows-style
// "%USERNAME%" (in any case) the user's login name. The rest stays as
// written.
QString ExpandUserInFolderName(const QString &name);

}  // namespace qvplatform

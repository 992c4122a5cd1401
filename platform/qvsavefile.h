#pragma once
// A save that never writes through a link: the new content goes to a new
// file beside the target ("<name>.XXXXXX", six letters of both cases, made
// with O_EXCL and O_NOFOLLOW) and is renamed over the target's name once it
// is whole. The rename replaces a file or a link at that name, so a link
// planted there (to another user's file, say) is replaced by the saved file
// and its target is left as it was; a name that holds anything else (a
// device, a pipe, a folder) is refused at open and left as it was. A
// stopped or failed save leaves the old file whole, and its temporary is
// removed (one a kill leaves is what File_utils::RemoveSaveTemporaries
// clears).
//
// Used like QSaveFile: open(WriteOnly), write, then commit(); a regular
// file being replaced keeps its permissions, a new one gets 0666 less the
// umask. A file made private, or saved in the user folder (InUserFolder),
// is 0600 whatever the umask and the old file's.

#include <QFile>
#include <QString>

#include <fcntl.h>

namespace qvplatform {

class TSaveFile : public QFile
{
public:
    explicit TSaveFile(const QString &name);
    ~TSaveFile() override;
    TSaveFile(const TSaveFile &) = delete;
    TSaveFile &operator=(const TSaveFile &) = delete;

    // Before open: the saved file is readable and writable by its owner
    // alone (0600), whatever the umask and the file it replaces (as every
    // file saved in the user folder is).
    void MakePrivate() { private_ = true; }
    // Creates the temporary file; only write modes are taken.
    bool open(OpenMode mode) override;
    // Makes the written content the file's: flushed to disk and renamed
    // over the name. False, with the old file untouched, when anything
    // failed (the reason in errorString()).
    bool commit();
    // Drops what was written; the old file stays.
    void cancelWriting();

    // The target's name (QFile's own is that of the temporary).
    QString TargetName() const { return target_; }

private:
    void fail(const QString &why);
    void removeTemporary();

    QString target_;
    // Where the target and its temporary are reached from: the working
    // folder, or a held folder (then the names are relative to it).
    int base_ = AT_FDCWD;
    QByteArray targetAt_;
    QByteArray temporary_;
    bool failed_ = false;
    bool private_ = false;
};

// Whether name lies in the user folder (qvhooks::UserFolder) or the default
// user folder (DefaultUserFolder), or in a folder in them: a file saved
// there, or kept there as a backup, is its owner's alone.
bool InUserFolder(const QString &name);

// From now on the saves into folder, and the folders below it, go into the
// folder found at this call, whatever its name leads to later: another user
// who could replace it by a link to a folder of theirs (in a parent that
// became open to them) gets nothing of the user's. A folder that moves
// takes the saves with it. False when the folder cannot be opened; a folder
// held already stays as it was held.
bool HoldSaveFolder(const QString &folder);

// A name in a held folder (or the held folder's own) as it is reached now:
// through the folder held ("/proc/self/fd/<n>/<rest>"), wherever the
// folder's name leads by then; any other name as it is. For what must reach
// the file a save replaces (reading it first, keeping a backup beside it)
// and the folders made in a held folder, which never make its old name again.
QString ThroughHeldFolder(const QString &name);
// The name a file of a held folder has now: the folder's present path (it
// may have moved; where it was, once it was deleted) and the rest; any other
// name as it is. For telling the user where a save went.
QString PresentName(const QString &name);
// Why nothing can be saved in the held folder a name lies in, whatever the
// file: the folder was deleted since it was held. Empty otherwise, and for
// a name in no held folder.
QString HeldFolderProblem(const QString &name);
// True the first time it is asked for a name in a held folder deleted since
// it was held, false later for that folder and for any other name: what
// the program saves on its own (at close) says once that the folder was
// deleted, however many of its files it could not save there.
bool FirstToTellHeldFolderDeleted(const QString &name);

}  // namespace qvplatform

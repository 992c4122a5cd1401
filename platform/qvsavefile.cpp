#include "qvsavefile.h"

#include "qvhooks.h"
#include "qvpaths.h"
#include "qvresourcestrings.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {

// qvlocalizer::Text is named in full: inside TSaveFile, Text is QIODevice's open mode.
namespace RS = qvresourcestrings;

namespace {

// text filled with the file's name and the system's reason, errno read
// before the text is looked up.
QString withSystemReason(const qvlocalizer::TResourceString &text, const QString &name)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    return qvlocalizer::Text(text).arg(name, reason);
}

// "." and six letters, the first upper and the second lower case: what
// follows the name in its temporary's.
QByteArray temporarySuffix()
{
    QRandomGenerator *random = QRandomGenerator::global();
    QByteArray result(1, '.');
    for (int i = 0; i < 6; ++i) {
        const bool upper = i == 0 || (i > 1 && random->bounded(2) == 0);
        result += char((upper ? 'A' : 'a') + random->bounded(26));
    }
    return result;
}

struct HeldFolder {
    QString path;  // cleaned, absolute
    int fd;
    bool deletionTold = false;
};

std::vector<HeldFolder> &heldFolders()
{
    static std::vector<HeldFolder> folders;
    return folders;
}

// The held folder name is or lies in, and name's path inside it (empty
// for the folder itself); nullptr when it lies in none.
HeldFolder *heldFolderOf(const QString &name, QString &rest)
{
    if (heldFolders().empty() || name.isEmpty())
        return nullptr;
    const QString path = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    for (HeldFolder &held : heldFolders()) {
        if (path == held.path || path.startsWith(held.path + u'/')) {
            rest = path.mid(held.path.size() + 1);
            return &held;
        }
    }
    return nullptr;
}

QString descriptorPath(int fd) { return QStringLiteral("/proc/self/fd/%1").arg(fd); }

// A name inside the held folder's path, or the path itself for no name.
QString joined(const QString &folder, const QString &rest)
{
    return rest.isEmpty() ? folder : folder + u'/' + rest;
}

// Whether the held folder was deleted since it was held: a folder taken
// away has no name left.
bool deleted(const HeldFolder &held)
{
    struct stat st{};
    return ::fstat(held.fd, &st) == 0 && st.st_nlink == 0;
}

}  // namespace

bool InUserFolder(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QString path = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    const auto within = [&path](const QString &folder) {
        if (folder.isEmpty())
            return false;
        QString prefix = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        if (!prefix.endsWith(u'/'))
            prefix += u'/';
        return path.startsWith(prefix);
    };
    // The default folder too: it is filled before the start names the user
    // folder, and serves a tool that finds none named.
    return within(qvhooks::UserFolder ? qvhooks::UserFolder() : QString()) || within(DefaultUserFolder());
}

QString ThroughHeldFolder(const QString &name)
{
    QString rest;
    const HeldFolder *held = heldFolderOf(name, rest);
    return held ? joined(descriptorPath(held->fd), rest) : name;
}

QString PresentName(const QString &name)
{
    QString rest;
    const HeldFolder *held = heldFolderOf(name, rest);
    if (!held)
        return name;
    char buffer[PATH_MAX];
    const ssize_t n =
        ::readlink(QFile::encodeName(descriptorPath(held->fd)).constData(), buffer, sizeof buffer);
    if (n <= 0 || size_t(n) >= sizeof buffer)
        return name;
    QString present = QFile::decodeName(QByteArray(buffer, int(n)));
    // Where a deleted folder was: the system marks its path as deleted.
    const QLatin1String mark(" (deleted)");
    if (deleted(*held) && present.endsWith(mark))
        present.chop(mark.size());
    return joined(present, rest);
}

QString HeldFolderProblem(const QString &name)
{
    QString rest;
    const HeldFolder *held = heldFolderOf(name, rest);
    return held && deleted(*held) ? qvlocalizer::Text(RS::_QVHeldFolderDeleted) : QString();
}

bool FirstToTellHeldFolderDeleted(const QString &name)
{
    QString rest;
    HeldFolder *held = heldFolderOf(name, rest);
    if (!held || held->deletionTold || !deleted(*held))
        return false;
    held->deletionTold = true;
    return true;
}

bool HoldSaveFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (const HeldFolder &held : heldFolders())
        if (held.path == path)
            return true;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    heldFolders().push_back({path, fd});
    return true;
}

TSaveFile::TSaveFile(const QString &name) : target_(name), targetAt_(QFile::encodeName(name))
{
    // A name in a held folder is reached from the folder held, not through
    // the folder's name.
    QString rest;
    if (const HeldFolder *held = heldFolderOf(name, rest); held && !rest.isEmpty()) {
        base_ = held->fd;
        targetAt_ = QFile::encodeName(rest);
    }
}

TSaveFile::~TSaveFile()
{
    if (isOpen())
        close();
    removeTemporary();
}

bool TSaveFile::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly) || (mode & (Append | ReadOnly))) {
        setErrorString(qvlocalizer::Text(RS::_QVSaveOpenedOnceForWriting));
        return false;
    }
    // A plain file being replaced keeps its permissions; the target of a
    // link is never looked at.
    mode_t permissions = 0666;
    struct stat st{};
    if (::fstatat(base_, targetAt_.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // Only a file or a link is replaced: the rename would put the file
        // in the place of a device, a pipe or a folder.
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            setErrorString(qvlocalizer::Text(RS::_QVCannotBeWrittenNotOrdinary).arg(target_));
            return false;
        }
        if (S_ISREG(st.st_mode))
            permissions = st.st_mode & 07777;
    }
    // The user's settings and lists are theirs alone: others who share the
    // user's group (under umask 002) would change what the next start reads.
    if (private_ || InUserFolder(target_))
        permissions = 0600;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary_ = targetAt_ + temporarySuffix();
        fd = ::openat(base_, temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      permissions);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        temporary_.clear();
        setErrorString(withSystemReason(RS::_QVCannotBeWrittenBecause, target_));
        return false;
    }
    if (permissions != 0666)
        ::fchmod(fd, permissions);
    failed_ = false;
    if (!QFile::open(fd, mode | Truncate, AutoCloseHandle)) {
        ::close(fd);
        removeTemporary();
        return false;
    }
    return true;
}

void TSaveFile::fail(const QString &why)
{
    failed_ = true;
    setErrorString(why);
}

bool TSaveFile::commit()
{
    if (!isOpen() || temporary_.isEmpty()) {
        setErrorString(qvlocalizer::Text(RS::_QVNotOpenedForSaving).arg(target_));
        return false;
    }
    if (!flush() || error() != NoError)
        fail(qvlocalizer::Text(RS::_QVCannotBeWrittenBecause).arg(target_, errorString()));
    else if (::fsync(handle()) != 0)
        fail(withSystemReason(RS::_QVCannotBeWrittenBecause, target_));
    close();
    if (failed_) {
        removeTemporary();
        return false;
    }
    if (::renameat(base_, temporary_.constData(), base_, targetAt_.constData()) != 0) {
        fail(withSystemReason(RS::_QVCannotBeReplacedBecause, target_));
        removeTemporary();
        return false;
    }
    temporary_.clear();
    return true;
}

void TSaveFile::cancelWriting()
{
    if (isOpen())
        close();
    removeTemporary();
}

void TSaveFile::removeTemporary()
{
    if (!temporary_.isEmpty())
        ::unlinkat(base_, temporary_.constData(), 0);
    temporary_.clear();
}

}  // namespace qvplatform

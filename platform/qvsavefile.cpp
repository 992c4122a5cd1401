#include "qvsavefile.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {

namespace {

QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// "<name>." and six letters, the first upper and the second lower case.
QString temporaryNameFor(const QString &name)
{
    QRandomGenerator *random = QRandomGenerator::global();
    QString result = name + u'.';
    for (int i = 0; i < 6; ++i) {
        const bool upper = i == 0 || (i > 1 && random->bounded(2) == 0);
        result += QChar((upper ? u'A' : u'a') + char16_t(random->bounded(26)));
    }
    return result;
}

}  // namespace

TSaveFile::TSaveFile(const QString &name) : target_(name) {}

TSaveFile::~TSaveFile()
{
    if (isOpen())
        close();
    removeTemporary();
}

bool TSaveFile::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly) || (mode & (Append | ReadOnly))) {
        setErrorString(QStringLiteral("A save is opened once, for writing only."));
        return false;
    }
    // A plain file being replaced keeps its permissions; the target of a
    // link is never looked at.
    mode_t permissions = 0666;
    struct stat st{};
    const QByteArray target = QFile::encodeName(target_);
    if (::lstat(target.constData(), &st) == 0) {
        // Only a file or a link is replaced: the rename would put the file
        // in the place of a device, a pipe or a folder.
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            setErrorString(QStringLiteral("%1 cannot be written (it is not an ordinary file)").arg(target_));
            return false;
        }
        if (S_ISREG(st.st_mode))
            permissions = st.st_mode & 07777;
    }
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary_ = temporaryNameFor(target_);
        fd = ::open(QFile::encodeName(temporary_).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        temporary_.clear();
        setErrorString(QStringLiteral("%1 cannot be written (%2)").arg(target_, systemReason()));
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
        setErrorString(QStringLiteral("%1 was not opened for saving").arg(target_));
        return false;
    }
    if (!flush() || error() != NoError)
        fail(QStringLiteral("%1 cannot be written (%2)").arg(target_, errorString()));
    else if (::fsync(handle()) != 0)
        fail(QStringLiteral("%1 cannot be written (%2)").arg(target_, systemReason()));
    close();
    if (failed_) {
        removeTemporary();
        return false;
    }
    if (::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(target_).constData()) != 0) {
        fail(QStringLiteral("%1 cannot be replaced (%2)").arg(target_, systemReason()));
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
        ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
}

}  // namespace qvplatform

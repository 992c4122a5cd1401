#include "second_instance.h"

#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvresourcestrings.h"
#include "qvprocess.h"
#include "qvruntimedir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace second_instance {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace {

const QString kSuffix = QStringLiteral(".handover");
// A file name is far below this; anything larger is not ours.
constexpr qint64 MaxExchangeSize = 64 * 1024;
// How often a waiting second start repeats its request.
constexpr int RepeatMs = 500;

QStringList accepted;

bool removeFile(const QString &path) { return ::unlink(QFile::encodeName(path).constData()) == 0; }

// The contents of an exchange file when it is a regular file of this user
// of a sensible size, written no longer ago than a second start waits;
// nullopt otherwise.
std::optional<QByteArray> readExchangeFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st{};
    QByteArray bytes;
    const time_t oldest = ::time(nullptr) - (HandOverWaitMs / 1000 + 2);
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
              st.st_size <= MaxExchangeSize && st.st_mtime >= oldest;
    if (ok) {
        bytes.resize(qsizetype(st.st_size));
        ok = ::read(fd, bytes.data(), size_t(bytes.size())) == ssize_t(bytes.size());
    }
    ::close(fd);
    return ok ? std::optional<QByteArray>(bytes) : std::nullopt;
}

// Keeps a waiting exchange file from counting as left over by a start that
// was killed: its time is set to now.
void keepFresh(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
        ::futimens(fd, nullptr);
    ::close(fd);
}

// Whether the running controller waits on a box its user has in front of
// them.
bool controllerAsksUser()
{
    const qint64 asking = VEDRIX5::GetControllerAsksUser();
    return asking > 0 && qvplatform::ProcessAlive(asking);
}

}  // namespace

bool ActivateRunningInstance(qvplatform::HWND shell)
{
    return shell && qvplatform::PostMessage(shell, qvplatform::WM_BRING_TO_FRONT, 0, 0);
}

THandOver HandOverFile(const QString &file, int waitMs, QString *error, qvplatform::NamedMutex *suiteLock)
{
    const QString swap = qvplatform::SwapDir();
    if (swap.isEmpty()) {
        *error = qvplatform::RuntimeDirError();
        return THandOver::NotTaken;
    }
    const QString exchange =
        swap + u'/' + QString::number(QCoreApplication::applicationPid()) + kSuffix;
    // Written under a temporary name and renamed: the controller never reads
    // half of it.
    QSaveFile out(exchange);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.toUtf8()) < 0 || !out.commit()) {
        *error = Text(RS::_QVCannotWrite).arg(exchange, out.errorString());
        return THandOver::NotTaken;
    }
    QElapsedTimer clock;
    clock.start();
    qint64 lastRequest = -RepeatMs, lastFresh = 0;
    // While the controller waits on its user, so does this start, as the
    // user expects: the file opens once they have answered. The time it
    // waits for an answer is counted from then.
    qint64 waitFrom = 0;
    bool broughtForward = false;
    while (QFileInfo::exists(exchange)) {
        // The controller has ended (its lock is free, now ours): the file
        // is withdrawn and this start goes on as a start of its own, unless
        // the controller took the file before it ended.
        if (suiteLock && suiteLock->Create()) {
            if (removeFile(exchange) || errno != ENOENT)
                return THandOver::ControllerGone;
            suiteLock->Release();
            return THandOver::Taken;
        }
        if (controllerAsksUser()) {
            waitFrom = clock.elapsed();
            if (clock.elapsed() - lastFresh >= RepeatMs) {
                lastFresh = clock.elapsed();
                keepFresh(exchange);
            }
        }
        if (clock.elapsed() - waitFrom >= waitMs) {
            // Withdrawn, unless the controller took it at this very moment.
            if (!removeFile(exchange) && errno == ENOENT)
                return THandOver::Taken;
            *error = file.isEmpty()
                         ? Text(RS::_QVRunningButNoAnswer).arg(waitMs / 1000)
                         : Text(RS::_QVRunningButNoAnswerNotOpened)
                               .arg(QString::number(waitMs / 1000), file);
            return THandOver::NotTaken;
        }
        // The controller may still be making its main window, or be busy:
        // the request is repeated until the exchange file is taken.
        if (clock.elapsed() - lastRequest >= RepeatMs) {
            if (const qvplatform::HWND shell = VEDRIX5::GetShellWnd()) {
                lastRequest = clock.elapsed();
                if (!broughtForward)
                    broughtForward = ActivateRunningInstance(shell);
                qvplatform::PostMessage(shell, qvane_minimal::WM_SECOND_INSTANCE, -1, -1);
            }
        }
        ::usleep(20000);
    }
    return THandOver::Taken;
}

void AcceptHandOvers()
{
    const QString swap = qvplatform::SwapDir();
    if (swap.isEmpty())
        return;
    QFileInfoList pending = QDir(swap).entryInfoList({u'*' + kSuffix}, QDir::Files | QDir::System |
                                                                          QDir::Hidden);
    std::sort(pending.begin(), pending.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    for (const QFileInfo &fi : pending) {
        const QString path = fi.absoluteFilePath();
        const std::optional<QByteArray> bytes = readExchangeFile(path);
        // Removing the file is the acknowledgement; when the second start
        // withdrew it first, its file is not opened.
        if (!removeFile(path) || !bytes)
            continue;
        accepted << QString::fromUtf8(*bytes);
    }
}

QStringList TakeAcceptedFiles()
{
    QStringList files;
    for (const QString &f : std::as_const(accepted))
        if (!f.isEmpty())
            files << f;
    accepted.clear();
    return files;
}

}  // namespace second_instance

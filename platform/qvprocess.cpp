/*
 * Parameter strings are split and quoted so that each undoes the other, programs are started
 * detached, and processes are checked through kill and /proc. ProgramRunning walks the numeric
 * /proc entries, skips ended and zombie processes through ProcessAlive, and compares canonical
 * paths of the executable and of the first two command-line arguments.
 */
#include "qvprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace qvplatform {

bool IsExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.isExecutable();
}

QStringList SplitParameters(const QString &params)
{
    QStringList result;
    QString current;
    bool inQuotes = false;
    // Marks that an argument has begun even when it is still empty, so `a "" b` gives three
    // arguments: "a", "" and "b".
    bool have = false;
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QChar c = params[i];
        // Checked before the plain quote case, so inside quotes `""` adds one quote: `"say
        // ""hi"""` gives `say "hi"`.
        if (c == u'"' && inQuotes && i + 1 < params.size() && params[i + 1] == u'"') {
            current += c;  // "" inside quotes: one quote character
            ++i;
        } else if (c == u'"') {
            inQuotes = !inQuotes;
            have = true;
        } else if (!inQuotes && c.isSpace()) {
            if (have)
                result << current;
            current.clear();
            have = false;
        } else {
            current += c;
            have = true;
        }
    }
    if (have)
        result << current;
    return result;
}

QString QuoteParameter(const QString &argument)
{
    QString quoted = argument;
    // Doubled quotes are what SplitParameters reads back as one, so `a"b` becomes `"a""b"` and
    // splits back to `a"b`.
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool StartProgram(const QString &program, const QStringList &arguments, qint64 *pid)
{
    qint64 started = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &started))
        return false;
    if (pid)
        *pid = started;
    return true;
}

bool ProcessAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 only probes; EPERM means the process exists but belongs to another user, so it
    // still counts as alive.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // A zombie has ended already; only its parent has not collected it yet.
    // (Read with plain calls: this runs for every post to a window.)
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%lld/stat", static_cast<long long>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char line[512];
        // One byte is left free for the terminating zero written below.
        const ssize_t n = ::read(fd, line, sizeof(line) - 1);
        ::close(fd);
        if (n > 0) {
            line[n] = 0;
            // The command name sits in parentheses and may itself hold ')' or blanks, so the last
            // ')' is searched for; the state letter follows it after one blank.
            const char *close = std::strrchr(line, ')');
            if (close && close[1] == ' ' && close[2] == 'Z')
                return false;
        }
    }
    return true;
}

bool ProgramRunning(const QString &path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    // A path that does not exist has no canonical form, so nothing can match it.
    if (wanted.isEmpty())
        return false;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || !ProcessAlive(pid))
            continue;
        const QString dir = proc.filePath(entry);
        // A process of this user only: another user's paths are not looked at.
        if (QFileInfo(dir).ownerId() != uint(::geteuid()))
            continue;
        if (QFileInfo(dir + QStringLiteral("/exe")).canonicalFilePath() == wanted)
            return true;
        QFile cmdline(dir + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = cmdline.read(1 << 16).split('\0');
        // Argument 0 is the program as it was started, and argument 1 is the script when an
        // interpreter runs one.
        for (int i = 0; i < 2 && i < args.size(); ++i)
            if (!args[i].isEmpty() &&
                QFileInfo(QString::fromLocal8Bit(args[i])).canonicalFilePath() == wanted)
                return true;
    }
    return false;
}

}  // namespace qvplatform

/*
 * Appends UTF-8 lines to the one log file named by SetLogFilename, opening and closing the file
 * for each write so that nothing stays open between lines. Until a name is set, every write does
 * nothing. A static initializer points qvhooks::Log at LogIfKeeping when the unit is loaded, so
 * hooked lines are written only while keeping_log is set. The name is also kept in the file
 * system's encoding in a fixed char buffer.
 */
#include "Logging_utilities.h"

#include "qvhooks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace Logging_utilities {

bool keeping_log = false;

namespace {
QString logFile;
// The same name in the file system's encoding, for a crash handler that may
// not allocate.
char nativeLogFile[4096] = {0};

// The stand-ins of the platform library log through this unit.
const bool platformLogInstalled = [] {
    qvhooks::Log = [](const QString &line) { LogIfKeeping(line); };
    return true;
}();

void append(const QByteArray &bytes)
{
    if (logFile.isEmpty())
        return;
    QFile f(logFile);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(bytes);
}

QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
}  // namespace

void AddToLogFile(const QString &text, bool withTime)
{
    const QString line = withTime ? now() + u' ' + text : text;
    append((line + u'\n').toUtf8());
}

void LogIfKeeping(const QString &text, bool withTime)
{
    if (keeping_log)
        AddToLogFile(text, withTime);
}

void SetLogFilename(const QString &fileName)
{
    logFile = fileName;
    const QByteArray native = QFile::encodeName(fileName);
    // A name that does not fit leaves the buffer empty rather than cut short, because both the
    // copy length and the terminator position fall to zero.
    const bool fits = size_t(native.size()) < sizeof nativeLogFile;
    std::memcpy(nativeLogFile, native.constData(), fits ? size_t(native.size()) : 0);
    nativeLogFile[fits ? native.size() : 0] = '\0';
}

const char *NativeLogFilename() { return nativeLogFile; }

QString GetLogFilename() { return logFile; }

void StartNewLogSection()
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    append((QStringLiteral("\n==== %1 %2 ====\n").arg(program, now())).toUtf8());
}

bool ClearLogFile()
{
    if (logFile.isEmpty())
        return false;
    QFile f(logFile);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

}  // namespace Logging_utilities

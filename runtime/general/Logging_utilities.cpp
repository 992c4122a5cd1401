#include "Logging_utilities.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace Logging_utilities {

bool keeping_log = false;

namespace {
QString logFile;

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

void SetLogFilename(const QString &fileName) { logFile = fileName; }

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

#pragma once
// Benchmarks of the controller run it in private folders of their own (home,
// run-time, configuration and data folders under root) and offscreen, away
// from any suite the user runs.

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>

inline void UsePrivateFolders(const QString &root)
{
    for (const char *sub : {"home/Documents", "runtime", "config", "data"})
        QDir().mkpath(root + u'/' + QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("HOME", qPrintable(root + QStringLiteral("/home")), 1);
    setenv("XDG_RUNTIME_DIR", qPrintable(root + QStringLiteral("/runtime")), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(root + QStringLiteral("/config")), 1);
    setenv("XDG_DATA_HOME", qPrintable(root + QStringLiteral("/data")), 1);
    setenv("XDG_DOCUMENTS_DIR", qPrintable(root + QStringLiteral("/home/Documents")), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

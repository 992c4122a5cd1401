#include "help_pages.h"

#include "Mykpsmall.h"
#include "qvdocuments.h"
#include "qvpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace help_pages {

QString HelpPageFor(int context, const QString &helpFolder)
{
    const QDir dir(helpFolder);
    QString page = QStringLiteral("index.html");
    QFile map(dir.filePath(QStringLiteral("contexts.txt")));
    if (context != 0 && map.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!map.atEnd()) {
            const QString line = QString::fromUtf8(map.readLine()).trimmed();
            bool ok = false;
            if (line.section(u' ', 0, 0).toInt(&ok) == context && ok) {
                // A page name stays inside the help folder.
                const QString name = QFileInfo(line.section(u' ', 1).trimmed()).fileName();
                if (!name.isEmpty())
                    page = name;
                break;
            }
        }
    }
    const QString file = dir.filePath(page);
    return QFileInfo(file).isFile() ? file : QString();
}

QString HelpFolder(const QString &language)
{
    const QDir help(qvplatform::DataFolder() + QStringLiteral("/help"));
    return help.exists(language) ? help.filePath(language) : help.filePath(QStringLiteral("en"));
}

bool ShowHelpContext(int context)
{
    const QString folder = HelpFolder();
    const QString page = HelpPageFor(context, folder);
    if (!page.isEmpty() && qvplatform::OpenDocument(page))
        return true;
    // Asked for help, the user gets an answer either way.
    Mykpsmall::MyPMsgDlg(
        page.isEmpty()
            ? QStringLiteral("The help pages are not installed (looked in %1).").arg(QDir::toNativeSeparators(folder))
            : QStringLiteral("The help page %1 could not be shown: no web browser could be started. "
                             "Choose a default web browser in your desktop's settings.")
                  .arg(QDir::toNativeSeparators(page)),
        QString(), Mykpsmall::MB_ICONEXCLAMATION);
    return false;
}

void InstallHelp()
{
    Mykpsmall::ShowHelpContextProc = [](int context) { ShowHelpContext(context); };
}

}  // namespace help_pages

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
    const QString page = HelpPageFor(context, HelpFolder());
    return !page.isEmpty() && qvplatform::OpenDocument(page);
}

void InstallHelp()
{
    Mykpsmall::ShowHelpContextProc = [](int context) { ShowHelpContext(context); };
}

}  // namespace help_pages

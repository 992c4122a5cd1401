/*
 * Finds help pages on disk and opens them. HelpFolder picks the language's folder under the data
 * folder's "help", falling back to "en". HelpPageFor maps a context to a page through that
 * folder's contexts.txt, defaulting to index.html. HelpIndexPage looks for keywords.html.
 * ShowHelpContext and ShowHelpIndex pass the path found, or an empty one, to showPage, which opens
 * it or tells the user why not. InstallHelp routes Mykpsmall's help requests to ShowHelpContext.
 */
#include "help_pages.h"

#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "qvdocuments.h"
#include "qvpaths.h"
#include "qvresourcestrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace help_pages {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace {

// Opens a page of the help folder (empty: none); when it is not there or
// nothing could show it, says so.
bool showPage(const QString &page, const QString &folder)
{
    // An empty page skips the open call. The message then names the folder (help not installed),
    // while a page that failed to open is named itself.
    if (!page.isEmpty() && qvplatform::OpenDocument(page))
        return true;
    // Asked for help, the user gets an answer either way.
    Mykpsmall::MyPMsgDlg(page.isEmpty()
                             ? Text(RS::_QVHelpNotInstalled).arg(QDir::toNativeSeparators(folder))
                             : Text(RS::_QVHelpPageNotShown).arg(QDir::toNativeSeparators(page)),
                         Qvane_error_dlgs::Caption(), Mykpsmall::MB_ICONEXCLAMATION);
    return false;
}

}  // namespace

QString HelpPageFor(int context, const QString &helpFolder)
{
    const QDir dir(helpFolder);
    QString page = QStringLiteral("index.html");
    QFile map(dir.filePath(QStringLiteral("contexts.txt")));
    // For context 0, or when contexts.txt is missing or unreadable, the map is not read and the
    // page stays index.html.
    if (context != 0 && map.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!map.atEnd()) {
            const QString line = QString::fromUtf8(map.readLine()).trimmed();
            bool ok = false;
            // The first field must parse as an integer equal to the context. For example, the line
            // "12 search.html" with context 12 gives search.html. The first matching line wins.
            if (line.section(u' ', 0, 0).toInt(&ok) == context && ok) {
                // A page name stays inside the help folder.
                const QString name = QFileInfo(line.section(u' ', 1).trimmed()).fileName();
                // A matching line with no page name still ends the search, and index.html is kept.
                if (!name.isEmpty())
                    page = name;
                break;
            }
        }
    }
    const QString file = dir.filePath(page);
    // A page that is not a file here gives an empty result, which showPage reports as help not
    // installed.
    return QFileInfo(file).isFile() ? file : QString();
}

QString HelpIndexPage(const QString &helpFolder)
{
    const QString file = QDir(helpFolder).filePath(QStringLiteral("keywords.html"));
    return QFileInfo(file).isFile() ? file : QString();
}

QString HelpFolder(const QString &language)
{
    const QDir help(qvplatform::DataFolder() + QStringLiteral("/help"));
    // Without a folder for the language, the path of "en" is returned even if that folder is
    // missing too.
    return help.exists(language) ? help.filePath(language) : help.filePath(QStringLiteral("en"));
}

bool ShowHelpContext(int context)
{
    const QString folder = HelpFolder();
    return showPage(HelpPageFor(context, folder), folder);
}

bool ShowHelpIndex()
{
    const QString folder = HelpFolder();
    return showPage(HelpIndexPage(folder), folder);
}

void InstallHelp()
{
    // The bool result of ShowHelpContext is dropped here.
    Mykpsmall::ShowHelpContextProc = [](int context) { ShowHelpContext(context); };
}

}  // namespace help_pages

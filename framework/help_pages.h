#pragma once
// The suite's help: HTML pages in the data folder's "help/<language>"
// folder, found by help context through that folder's "contexts.txt"
// ("<context> <page>" per line), opened in the user's browser. The folder's
// "index.html" is the contents, "keywords.html" the index of subjects.

#include <QString>

namespace help_pages {

// The page of a help context in the help folder (context 0 and unknown
// contexts: the contents page "index.html"); empty when there is none.
QString HelpPageFor(int context, const QString &helpFolder);
// The help's index of subjects in the help folder; empty when there is none.
QString HelpIndexPage(const QString &helpFolder);
// The help folder of the interface language, English when it has none.
QString HelpFolder(const QString &language = QStringLiteral("en"));
// Opens the page of a help context; when there is none or nothing could
// show it, says so in a message box and gives false.
bool ShowHelpContext(int context);
// Opens the index of subjects (Help > Index) as ShowHelpContext opens a page.
bool ShowHelpIndex();
// Makes ShowHelpContext the program's help (Mykpsmall::ShowHelpContextProc).
void InstallHelp();

}  // namespace help_pages

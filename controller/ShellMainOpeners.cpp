#include "ShellMainOpeners.h"

#include "My_types_mini.h"
#include "Wdef.h"
#include "chosenfoldersbaseU.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace ShellMainNewest {

using namespace My_types_mini;

namespace {

// The extension with its dot, as the list types know it.
QString dottedSuffix(const QString &file) { return u'.' + QFileInfo(file).suffix(); }

// What the main tools do with a file of their own list type.
TFileOpener openerForTool(int tool)
{
    if (tool >= tt_tallyset && tool <= tt_prominor)
        return {TFileOpener::PressButton, tool};
    if (tool == tt_linkgram || tool == tt_viewer_aligner)
        return {TFileOpener::Launch, tool};
    return {};
}

// A file the desktop would open in a text editor (the type its name gives
// is plain text or a kind of it).
bool opensAsPlainText(const QString &file)
{
    return QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).inherits(QStringLiteral("text/plain"));
}

}  // namespace

int BatchZipListType(const QString &file)
{
    if (QFileInfo(file).suffix().compare(u"zip", Qt::CaseInsensitive) != 0)
        return -1;
    chosenfoldersbaseU::TmyUnzip zip;
    if (!zip.BuildZipTree(file))
        return -1;
    int listType = -1;
    for (const chosenfoldersbaseU::TZipRow &row : std::as_const(zip.ZipDetailsList)) {
        if (row.folder)
            continue;
        const int t = Wdef::ListTypeFromFileExt(dottedSuffix(row.name));
        if (t < 0 || (listType >= 0 && t != listType))
            return -1;
        listType = t;
    }
    return listType;
}

TFileOpener FileOpenerFor(const QString &file)
{
    if (QFileInfo(file).suffix().compare(u"zip", Qt::CaseInsensitive) == 0) {
        const int listType = BatchZipListType(file);
        if (listType < 0)
            return {};
        const TFileOpener opener = openerForTool(Wdef::ToolTypeFromListType(listType));
        return opener.action == TFileOpener::PressButton ? opener : TFileOpener{};
    }
    // The results files of the list types (all below 22) by their extension,
    // then what the desktop would open as plain text.
    if (Wdef::ListTypeFromFileExt(dottedSuffix(file)) >= 0)
        return openerForTool(Wdef::ToolTypeFromFileExt(dottedSuffix(file)));
    if (opensAsPlainText(file))
        return {TFileOpener::Launch, tt_viewer_aligner};
    return {};
}

}  // namespace ShellMainNewest

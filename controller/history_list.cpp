/*
 * Reads and writes the history file and keeps its four lists in order. LoadHistoryList reads the
 * file through ReadHistoryFile and warns once about a file that is there but unreadable. It
 * remembers that file's name so SaveHistoryList leaves it alone, then seeds the shared state with
 * the view style and each tool's last file. SaveHistoryList builds the lines with
 * HistoryFileLines, with a position only while the user keeps it. The sort routines and
 * AddToHistory reorder one list in place.
 */
#include "history_list.h"

#include "Qvane_error_dlgs.h"
#include "VEDRIX5.h"
#include "Wdef.h"
#include "qvresourcestrings.h"
#include "standard_stringlists.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace history_list {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace {
const QString kPosition = QStringLiteral("POSITION=");
const QString kViewStyle = QStringLiteral("FILE CHOOSE VIEW STYLE=");
// The history file that could not be read at start, if any.
QString unreadFile;
}  // namespace

// The codes 0, 1 and 10 of ListTypeFromFileExt pick Tallyset, Prominor and Siftline; any other
// code goes to the other list.
THistoryKind HistoryKindFor(const QString &extension)
{
    switch (Wdef::ListTypeFromFileExt(extension)) {
    case 0: return hkTallyset;
    case 1: return hkProminor;
    case 10: return hkSiftline;
    default: return hkOther;
    }
}

QString HistoryFileName(const QString &userFolder)
{
    return QDir(userFolder).filePath(QStringLiteral("history_list.txt"));
}

TPlacement ParsePositionLine(const QString &rest, const QSize &workArea, int pixelsPerInch)
{
    TPlacement p;
    const QStringList parts = rest.split(u',');
    int values[4];
    int n = 0;
    // Stops at the first part that is not an integer: "10,x,5,5" sets only left. The fourth value
    // is the rest of the line, so "1,2,3,4,5" tries to read "4,5" as the height, fails, and leaves
    // the width set but no height.
    for (; n < 4 && n < parts.size(); ++n) {
        // The fourth value is the rest of the line.
        const QString text = n == 3 ? parts.mid(3).join(u',') : parts[n];
        bool ok = false;
        values[n] = text.trimmed().toInt(&ok);
        if (!ok)
            break;
    }
    if (n >= 1)
        p.left = values[0];
    if (n >= 2)
        p.top = values[1];
    if (n >= 3)
        p.width = std::max(std::min(values[2], workArea.width() / 2), 3 * pixelsPerInch);
    if (n >= 4)
        p.height = std::max(std::min(values[3], workArea.height() / 2), 4 * pixelsPerInch);
    return p;
}

THistoryData ReadHistoryFile(const QString &fileName, bool rememberPosition,
                             const QSize &workArea, int pixelsPerInch)
{
    THistoryData data;
    QStringList lines;
    if (standard_stringlists::ReadKeptLines(fileName, lines, data.readProblem,
                                            File_utils::SettingsFileMaxBytes) !=
        File_utils::TReadOutcome::Read)
        return data;
    data.fileFound = true;
    // Only the first line may be the position, and only when the user keeps the window's place.
    if (rememberPosition && !lines.isEmpty() && lines[0].startsWith(kPosition))
        data.placement = ParsePositionLine(lines[0].mid(kPosition.size()), workArea, pixelsPerInch);
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // The view style is looked for only in the first five lines; a value outside 0 to 3 is
        // ignored.
        if (i < 5 && line.startsWith(kViewStyle)) {
            bool ok = false;
            const int style = line.mid(kViewStyle.size()).trimmed().toInt(&ok);
            if (ok && style >= 0 && style <= 3)
                data.viewStyle = style;
        }
        const QFileInfo fi(line);
        // Every line is kept only when it names an existing file, so the position and style lines
        // drop out here, as do entries whose files are gone.
        if (line.isEmpty() || !fi.isFile())
            continue;
        // The list is chosen by the file's extension, not by where the entry stood in the file.
        data.lists[HistoryKindFor(u'.' + fi.suffix())].append(line);
    }
    return data;
}

QStringList HistoryFileLines(const std::array<QStringList, HistoryKindCount> &lists,
                             std::optional<QRect> position, std::optional<int> viewStyle)
{
    // Lines in the order the reader expects: position first, view style next, then the lists in
    // kind order.
    QStringList out;
    if (position)
        out << kPosition + QStringLiteral("%1,%2,%3,%4")
                               .arg(QString::number(position->left()), QString::number(position->top()),
                                    QString::number(position->width()), QString::number(position->height()));
    if (viewStyle)
        out << kViewStyle + QString::number(*viewStyle);
    for (const QStringList &l : lists)
        out += l;
    return out;
}

THistoryData LoadHistoryList(const QString &userFolder, const QSize &workArea, int pixelsPerInch)
{
    const QString fileName = HistoryFileName(userFolder);
    THistoryData data = ReadHistoryFile(fileName, VEDRIX5::GetRememberQVPosition(), workArea,
                                        pixelsPerInch);
    // The file's name is remembered so that no save in this session writes over it.
    if (!data.readProblem.isEmpty()) {
        unreadFile = fileName;
        Qvane_error_dlgs::CannotUseFile(fileName, data.readProblem,
                                        Text(RS::_QVHistoryStartsEmpty));
    }
    // With no history file the user counts as new, and nothing is seeded.
    if (!data.fileFound) {
        VEDRIX5::SetUserHasUsedQvane(false);
        return data;
    }
    if (data.viewStyle)
        VEDRIX5::SetFileChooseListStyle(*data.viewStyle);
    // The first file of each tool's kind seeds that tool's last file.
    for (const QStringList &list : data.lists) {
        // Lists are walked in kind order, so a tool's last file becomes the first of its kind
        // found; a last file already set is kept.
        for (const QString &file : list) {
            const int tool = Wdef::ToolTypeFromFileExt(u'.' + QFileInfo(file).suffix());
            if (tool != My_types_mini::tt_none && VEDRIX5::GetLastFileName(quint8(tool)).isEmpty())
                VEDRIX5::SetLastFileName(quint8(tool), file);
        }
    }
    VEDRIX5::SetUserHasUsedQvane(true);
    return data;
}

bool SaveHistoryList(const QString &userFolder,
                     const std::array<QStringList, HistoryKindCount> &lists,
                     const QRect &position, std::optional<int> viewStyle)
{
    std::optional<QRect> where;
    // Without remembering the position, no position line is written at all.
    if (VEDRIX5::GetRememberQVPosition())
        where = position;
    const QStringList lines = HistoryFileLines(lists, where, viewStyle);
    const QString fileName = HistoryFileName(userFolder);
    // A history that could not be read at start is the user's to mend.
    if (lines.isEmpty() || fileName == unreadFile)
        return true;
    // Our own file: UTF-8 keeps every path whole. Files written in the
    // system code page by earlier versions are still read (no signature).
    QString why;
    if (standard_stringlists::SaveTextLines(fileName, lines,
                                            standard_stringlists::TTextEncoding::Utf8WithSignature,
                                            &why))
        return true;
    // Saved at close: a user folder deleted since the start is said once.
    Qvane_error_dlgs::FailedToSaveUnasked(fileName, why);
    return false;
}

void SortAlphabetically(QStringList &files, bool ascending)
{
    // Ties on the bare name fall to the full name, and then to the earlier order, because the sort
    // is stable.
    std::stable_sort(files.begin(), files.end(), [ascending](const QString &a, const QString &b) {
        int c = QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive);
        if (c == 0)
            c = a.compare(b, Qt::CaseInsensitive);
        return ascending ? c < 0 : c > 0;
    });
}

void SortByDate(QStringList &files, bool oldestFirst)
{
    const auto date = [](const QString &f) {
        const QFileInfo fi(f);
        // A missing file gets -1, so it comes first when sorting oldest first and last when
        // sorting newest first.
        return fi.exists() ? fi.lastModified().toMSecsSinceEpoch() : qint64(-1);
    };
    std::vector<std::pair<qint64, QString>> dated;
    for (const QString &f : files)
        dated.emplace_back(date(f), f);
    std::stable_sort(dated.begin(), dated.end(), [oldestFirst](const auto &a, const auto &b) {
        return oldestFirst ? a.first < b.first : a.first > b.first;
    });
    files.clear();
    for (const auto &d : dated)
        files << d.second;
}

void AddToHistory(QStringList &list, const QString &file)
{
    const qsizetype at = list.indexOf(file);
    // A file already first changes nothing. Example: [b, a, c] with a gives [a, b, c]; with d it
    // gives [d, b, a, c].
    if (at == 0)
        return;
    if (at > 0)
        list.removeAt(at);
    list.prepend(file);
}

}  // namespace history_list

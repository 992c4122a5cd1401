#pragma once
// The history file "history_list.txt": the main window's place, the text
// chooser's view style, and the results files of the four previous-results
// lists (Siftline, Prominor, Tallyset, other), in that order.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace history_list {

// The four previous-results lists, in file order.
enum THistoryKind { hkSiftline = 0, hkProminor = 1, hkTallyset = 2, hkOther = 3 };
constexpr int HistoryKindCount = 4;

// Which list a file of that extension goes to.
THistoryKind HistoryKindFor(const QString &extension);

QString HistoryFileName(const QString &userFolder);

// The window place read from "POSITION=left,top,width,height".
struct TPlacement {
    int left = 0, top = 0;
    std::optional<int> width, height;  // absent: keep the current size
};
// Reads up to four integers, stopping at the first that is not one; the size
// is bounded to half the work area and to at least 3 x 4 inches.
TPlacement ParsePositionLine(const QString &rest, const QSize &workArea, int pixelsPerInch);

struct THistoryData {
    bool fileFound = false;
    QString readProblem;  // why a history file that is there could not be read
    std::optional<TPlacement> placement;
    std::optional<int> viewStyle;  // 0 to 3
    std::array<QStringList, HistoryKindCount> lists;
};

// Reads the history file; entries whose files are gone are dropped.
THistoryData ReadHistoryFile(const QString &fileName, bool rememberPosition,
                             const QSize &workArea, int pixelsPerInch);

// The lines of the history file; the view style line only with viewStyle.
QStringList HistoryFileLines(const std::array<QStringList, HistoryKindCount> &lists,
                             std::optional<QRect> position, std::optional<int> viewStyle);

// Loads the history into the shared state (last file per tool, view style,
// "user has used" flag) and returns it. A history file that is there but
// cannot be read (File_utils::LoadTextLines) is named in a warning and is
// not written over by SaveHistoryList in this session.
THistoryData LoadHistoryList(const QString &userFolder, const QSize &workArea, int pixelsPerInch);

// Writes the history file (nothing when there are no lines). On failure the
// old file stays and the user is told, the file and the reason named
// (Qvane_error_dlgs::FailedToSaveUnasked: a user folder deleted since the
// start is named as such, once); false then.
bool SaveHistoryList(const QString &userFolder,
                     const std::array<QStringList, HistoryKindCount> &lists,
                     const QRect &position, std::optional<int> viewStyle);

// Sorts by file name without folder, case-insensitively (equal names by
// the full name).
void SortAlphabetically(QStringList &files, bool ascending);
// Sorts by file date (an unreadable date counts as earliest): newest first
// unless oldestFirst.
void SortByDate(QStringList &files, bool oldestFirst);

// A results file announced by a tool: inserted at the top, or moved there.
void AddToHistory(QStringList &list, const QString &file);

}  // namespace history_list

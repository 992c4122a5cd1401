#pragma once
// Filling controls that recur on settings pages and dialogs.

#include "Wdef_grid.h"

#include <functional>

class QListWidget;
class QWidget;

namespace dialog_stuff {

// Every file-name edit on the form, at any depth, starts its dialog in the
// user folder.
void SetFileEditInitialDirs(QWidget *form);

// The column check list of a heading set: for headings 1 to the smaller of
// 15 and the last heading, an item "caption (hint)", ticked when
// defaultColumn(i) says so. Heading 0, the row numbers, is never listed:
// item k stands for column k + 1.
void FillColumnCheckList(QListWidget *list, const Wdef::TGrid_header_array &headings,
                         const std::function<bool(int column)> &defaultColumn);

}  // namespace dialog_stuff

#pragma once
// Filling controls that recur on settings pages and dialogs.

#include "Wdef_grid.h"

#include <functional>

class QComboBox;
class QListWidget;
class QWidget;

namespace dialog_stuff {

// The six relationship procedures, the one of the Siftline settings
// selected.
void FillMutualInfoCombo(QComboBox *combo);

// Every file-name edit on the form, at any depth, starts its dialog in the
// user folder.
void SetFileEditInitialDirs(QWidget *form);

// The column check list of a heading set: for headings 1 to the smaller of
// 15 and the last heading, an item "caption (hint)", ticked when
// defaultColumn(i) says so. Heading 0, the row numbers, is never listed:
// item k stands for column k + 1.
void FillColumnCheckList(QListWidget *list, const Wdef::TGrid_header_array &headings,
                         const std::function<bool(int column)> &defaultColumn);

// The same for a standard heading set (a list type), ticked as the tool's
// shared default columns say.
void FillColumnCheckList(QListWidget *list, Wdef::list_type headingSet, quint8 defaultColumnsTool);

// The ticks of a column check list back into the tool's shared default
// columns (item k is column k + 1).
void StoreColumnCheckList(const QListWidget *list, quint8 defaultColumnsTool);

// The seven collocate-blocker ("stop at") texts, from "no limits" to "stop
// at end of text", in choice order.
void FillStopAtCombo(QComboBox *combo);

}  // namespace dialog_stuff

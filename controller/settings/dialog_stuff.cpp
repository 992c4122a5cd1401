/*
 * Fills the combo boxes and column check lists that recur on settings pages, taking their starting
 * choices from the shared settings state. The column check-list pair keeps item k for column k + 1
 * in both directions. FillColumnCheckList and StoreColumnCheckList therefore agree only when both
 * are given the same tool.
 */
#include "dialog_stuff.h"

#include "Base_headingsu.h"
#include "SafeItemIndex.h"
#include "VEDRIX5.h"
#include "qvresourcestrings.h"
#include "settings_name_edits.h"

#include <QComboBox>
#include <QListWidget>

namespace dialog_stuff {

void FillMutualInfoCombo(QComboBox *combo)
{
    combo->clear();
    for (int i = 0; i < 6; ++i)
        combo->addItem(Wdef::MutualInfoChoices(i));
    // The selection comes from relation_statistic in the Siftline settings record. It is set only
    // after the six items exist.
    SafeItemIndex::SetItemIndexSafely(combo, VEDRIX5::GetConcSaveRec()->relation_statistic);
}

void SetFileEditInitialDirs(QWidget *form)
{
    const QString folder = VEDRIX5::GetUserReadWriteDir();
    for (auto *edit : form->findChildren<settings_name_edits::TElFileNameEdit *>())
        edit->InitialDir = folder;
}

void FillColumnCheckList(QListWidget *list, const Wdef::TGrid_header_array &headings,
                         const std::function<bool(int column)> &defaultColumn)
{
    list->clear();
    // At most fifteen columns are listed. With 20 headings last is 15; with 4 it is 3; with an
    // empty array it is -1, so the loop lists nothing.
    const int last = std::min<int>(15, int(headings.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        const Wdef::grid_head_type32 &h = headings[i];
        auto *item = new QListWidgetItem(h.caption + QStringLiteral(" (") + h.hint + u')', list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An empty defaultColumn is never called, and every item starts unticked.
        item->setCheckState(defaultColumn && defaultColumn(i) ? Qt::Checked : Qt::Unchecked);
    }
}

void FillColumnCheckList(QListWidget *list, Wdef::list_type headingSet, quint8 defaultColumnsTool)
{
    const Wdef::TDefaultColumns &columns = VEDRIX5::DefaultColumns(defaultColumnsTool);
    FillColumnCheckList(list, Base_headingsu::StandardHeadings(headingSet), [&columns](int i) {
        // A column outside the tool's default-column array shows unticked. Column 0 is never asked
        // for.
        return i >= 0 && i < int(columns.size()) && columns[size_t(i)];
    });
}

void StoreColumnCheckList(const QListWidget *list, quint8 defaultColumnsTool)
{
    Wdef::TDefaultColumns &columns = VEDRIX5::DefaultColumns(defaultColumnsTool);
    // Stops when either the list or the array runs out. Item 0 writes column 1, and a list longer
    // than the array leaves its extra ticks unstored.
    for (int item = 0; item < list->count() && item + 1 < int(columns.size()); ++item)
        columns[size_t(item + 1)] = list->item(item)->checkState() == Qt::Checked;
}

void FillStopAtCombo(QComboBox *combo)
{
    using namespace qvresourcestrings;
    using qvlocalizer::Text;
    combo->clear();
    // Each text's position is its choice number, from 0 for no limits to 6 for the end of text.
    combo->addItems({Text(_QVNoLimits), Text(_QVStopAtPunctuation), Text(_QVStopAtSentenceBre),
                     Text(_QVStopAtParagraphBr), Text(_QVStopAtHeadingBrea),
                     Text(_QVStopAtSectionBrea), Text(_QVStopAtEndOfText)});
}

}  // namespace dialog_stuff

/*
 * Keeps the tool's result windows in one owned list of holders, each recording a control, the page
 * it sits on, and the list type and kind of display it shows. A grid holder copies these two
 * values from the grid; a memo holder gets fixed values. One holder can be current, chosen by
 * page. CurrentGrid falls back to the first holder when the current one has no grid. While a list
 * loads, ListLoadStarted sets the line total and the message, and each ListLoadProgress call
 * yields and then either cancels on a pending stop or shows the percentage.
 */
#include "form_stuff2.h"

#include "MultiPurposeDrawgridU.h"
#include "Logging_utilities.h"
#include "My_types_mini.h"
#include "Mykpsmall.h"
#include "QV5QuorvaneLemmatiser.h"
#include "qvane_minimal_progress.h"
#include "qvresourcestrings.h"

#include <algorithm>

namespace form_stuff2 {

using MultiPurposeDrawgridU::TMultiOutputGrid;

namespace {
// List type and kind of display of a memo: the notes memo, or any other.
constexpr quint8 NotesListType = 27, MemoListType = 26, MemoKindOfDisplay = 30;

// The unit's end (the program's end) is noted in the log.
struct TUnitEnd {
    // unitEnd is a namespace-scope object, so this destructor runs during static destruction,
    // after main has returned.
    ~TUnitEnd() { Logging_utilities::LogIfKeeping(QStringLiteral("quit form_stuff2, ")); }
} unitEnd;
}  // namespace

TToolWindowHolder::TToolWindowHolder(const QString &aName, QWidget *AControl,
                                     TTool_window_type ADataType, int aPageIndex)
    : datatype(ADataType), the_wincontrol(AControl), page_index(aPageIndex)
{
    if (datatype == TTool_window_type::grid) {
        // When the control is not really a TMultiOutputGrid, both values stay 0.
        if (auto *grid = dynamic_cast<TMultiOutputGrid *>(AControl)) {
            KindOfDisplay = quint8(grid->_KindOfDisplay);
            ListType = quint8(grid->_ListType());
        }
    } else {
        KindOfDisplay = MemoKindOfDisplay;
        // The notes memo is recognised only by the control name "ElMemoNotes"; every other memo
        // gets the general memo list type.
        ListType = aName == QLatin1String("ElMemoNotes") ? NotesListType : MemoListType;
    }
}

TToolWindowList::TToolWindowList() = default;

TToolWindowHolder *TToolWindowList::Items(int i) const
{
    // An index outside the list gives nullptr rather than failing.
    return i >= 0 && i < Count() ? holders[size_t(i)].get() : nullptr;
}

int TToolWindowList::Add(std::unique_ptr<TToolWindowHolder> holder)
{
    holders.push_back(std::move(holder));
    // The new holder is always last, so its index is Count() - 1.
    return Count() - 1;
}

TMultiOutputGrid *TToolWindowList::CurrentGrid() const
{
    // A current holder whose control has been destroyed (the QPointer is then null) or is a memo
    // falls through to the first holder.
    if (current_windowtype)
        if (auto *grid = dynamic_cast<TMultiOutputGrid *>(current_windowtype->the_wincontrol.data()))
            return grid;
    if (!holders.empty())
        return dynamic_cast<TMultiOutputGrid *>(holders.front()->the_wincontrol.data());
    return nullptr;
}

void TToolWindowList::SetCurrent(int n)
{
    // Several holders can share a page; the first one in list order wins.
    const auto it = std::find_if(holders.begin(), holders.end(),
                                 [n](const auto &h) { return h->page_index == n; });
    current_windowtype = it != holders.end() ? it->get() : nullptr;
}

void TToolWindowList::ClearOne(int index)
{
    // Index 0 is never erased, and an out-of-range index erases nothing, but SetCurrent below
    // still runs.
    if (index > 0 && index < Count()) {
        // Current is dropped before the erase, which would otherwise leave it pointing at a freed
        // holder.
        if (current_windowtype == holders[size_t(index)].get())
            current_windowtype = nullptr;
        holders.erase(holders.begin() + index);
    }
    // For example, ClearOne(3) makes the first holder on page 2 current. ClearOne(0) asks for page
    // -1, which matches only a holder with page index -1.
    SetCurrent(index - 1);
}

void TToolWindowList::Clear()
{
    // Current is reset first, so it never points into the freed holders. SubPageLists only loses
    // its pointers, because it does not own them.
    current_windowtype = nullptr;
    holders.clear();
    SubPageLists.clear();
}

void TToolWindowList::ListLoadStarted(int lines, const QString &name)
{
    // Kept at 1 or more so that the percentage in ListLoadProgress never divides by zero.
    DLLN_Lines = std::max(lines, 1);
    qvane_minimal_progress::Progress().ClearBarsOnly();
    qvane_minimal_progress::Progress().ProgressMessage(
        qvlocalizer::Text(qvresourcestrings::_QVLoadingX)
            .arg(name.left(QV5QuorvaneLemmatiser::ListNameLength + 1)));
    Mykpsmall::MyYieldProcess();
}

void TToolWindowList::ListLoadProgress(int line)
{
    Mykpsmall::MyYieldProcess();
    // On a pending stop, the load is cancelled and no percentage is shown.
    if (Mykpsmall::panic_mode != 0) {
        QV5QuorvaneLemmatiser::CancelOne(My_types_mini::current_tool_var, LemmaMatchStopOptions);
        return;
    }
    qvane_minimal_progress::Progress().ThisPercent(int(qint64(line) * 100 / DLLN_Lines));
}

TToolWindowList &ToolWindowList()
{
    static TToolWindowList list;
    return list;
}

}  // namespace form_stuff2

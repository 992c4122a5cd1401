#pragma once
// A tool's own list of result windows and pages: each entry wraps one
// control showing results (a data grid or a memo) with the list type and
// kind of display it shows and the page it sits on; one entry is current.
// The list also turns the lemmatiser's loading callbacks into the tool's
// progress display and a pending stop request into a cancel.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace MultiPurposeDrawgridU {
class TMultiOutputGrid;
}

namespace form_stuff2 {

enum class TTool_window_type : quint8 { grid = 0, el_Memo = 1 };

class TToolWindowHolder {
public:
    TToolWindowHolder(const QString &aName, QWidget *AControl, TTool_window_type ADataType,
                      int aPageIndex);

    quint8 ListType = 0;
    quint8 KindOfDisplay = 0;
    TTool_window_type datatype = TTool_window_type::grid;
    QPointer<QWidget> the_wincontrol;
    QString filename;
    int page_index = 0;
};

class TToolWindowList {
public:
    TToolWindowList();

    int Count() const { return int(holders.size()); }
    TToolWindowHolder *Items(int i) const;
    // Takes ownership; returns its index.
    int Add(std::unique_ptr<TToolWindowHolder> holder);

    // The current holder's grid, else the first holder's grid, else nullptr.
    MultiPurposeDrawgridU::TMultiOutputGrid *CurrentGrid() const;
    // The first holder on page n becomes current (none: nullptr).
    void SetCurrent(int n);
    // Frees the holder at index (never index 0) and makes page index - 1
    // current.
    void ClearOne(int index);
    // Frees every holder and empties SubPageLists.
    void Clear();

    // Lemmatiser callbacks while a list loads.
    void ListLoadStarted(int lines, const QString &name);
    void ListLoadProgress(int line);

    bool fHasData = false;
    quint8 LemmaMatchStopOptions = 0;
    int DLLN_Lines = 1;
    TToolWindowHolder *current_windowtype = nullptr;
    QList<void *> SubPageLists;  // not owned

private:
    std::vector<std::unique_ptr<TToolWindowHolder>> holders;
};

// The tool's one list.
TToolWindowList &ToolWindowList();

}  // namespace form_stuff2

#pragma once
// One previous-results list of the main window: full file names with their
// dates under a two-section header (file, date) whose sort marks say the
// order the next sort by that section gives.

#include <QStringList>
#include <QMenu>
#include <QTreeWidget>

#include <memory>

#include <functional>

namespace history_page {

class THistoryListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit THistoryListBox(QWidget *parent = nullptr);

    QStringList Files() const;
    void SetFiles(const QStringList &files);
    // A results file saved by a tool goes to the top (moving there when present).
    void AddFile(const QString &file);
    // Removes the selected entry, if any.
    void DeleteSelected();
    // Sorts by the section (0 file name, 1 date) in the order its mark
    // shows, then flips that mark.
    void ElHeaderSectionClick(int section);
    void ResortAlphabetically();
    void ResortByDate();
    // The pop-up menu: "what's this?", "delete", "resort alphabetically",
    // "resort by date".
    std::unique_ptr<QMenu> PopupMenuPreviousLists();
    // Shows what the list is, at the mouse.
    void WhatsThis();
    bool AscendingMark(int section) const { return ascending[section]; }

    // Asked to open a file (double click).
    std::function<void(const QString &)> OnOpenFile;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // At every size the file section takes three quarters of the width.
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void showMarks();
    bool ascending[2] = {true, false};
};

}  // namespace history_page

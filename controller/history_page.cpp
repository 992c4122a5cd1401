/*
 * A two-column list of one previous-results list. Each row's full path sits in its user data, and
 * Files, sorting and opening all read that path back; the shown text is only for display. Every
 * change takes Files, reorders it through history_list and rebuilds all rows with SetFiles, so
 * dates are read afresh. A double click hands the path to OnOpenFile, and the Delete key and the
 * pop-up menu remove or resort rows.
 */
#include "history_page.h"

#include "control_texts.h"
#include "history_list.h"
#include "qvresourcestrings.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QWhatsThis>

namespace history_page {

THistoryListBox::THistoryListBox(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("file"), QStringLiteral("date")});
    setRootIsDecorated(false);
    control_texts::SetWhatsThis(this, qvresourcestrings::_QVHistoryWhatsThis);
    setTextElideMode(Qt::ElideMiddle);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    connect(header(), &QHeaderView::sectionClicked, this, &THistoryListBox::ElHeaderSectionClick);
    // A double click on a row without a path, or with no OnOpenFile set, does nothing.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const QString file = item ? item->data(0, Qt::UserRole).toString() : QString();
        if (!file.isEmpty() && OnOpenFile)
            OnOpenFile(file);
    });
    showMarks();
}

void THistoryListBox::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    // Set after the base class has handled the resize, so the viewport's width is already the new
    // one.
    setColumnWidth(0, viewport()->width() * 3 / 4);
}

QStringList THistoryListBox::Files() const
{
    QStringList out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        out << topLevelItem(i)->data(0, Qt::UserRole).toString();
    return out;
}

void THistoryListBox::SetFiles(const QStringList &files)
{
    clear();
    for (const QString &f : files) {
        auto *item = new QTreeWidgetItem(this);
        item->setText(0, f);
        item->setData(0, Qt::UserRole, f);
        item->setToolTip(0, f);
        const QFileInfo fi(f);
        // A file that no longer exists keeps its row, with an empty date.
        if (fi.exists())
            item->setText(1, fi.lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    }
}

void THistoryListBox::AddFile(const QString &file)
{
    // Works on the rows' paths, so the order is the one AddToHistory gives: an existing entry
    // moves to the top instead of being doubled.
    QStringList files = Files();
    history_list::AddToHistory(files, file);
    SetFiles(files);
}

void THistoryListBox::DeleteSelected()
{
    // Deletes only the current item, and only when it is also selected; other selected rows stay.
    if (QTreeWidgetItem *item = currentItem(); item && item->isSelected())
        delete item;
}

void THistoryListBox::ResortAlphabetically()
{
    QStringList files = Files();
    history_list::SortAlphabetically(files, ascending[0]);
    SetFiles(files);
}

void THistoryListBox::ResortByDate()
{
    QStringList files = Files();
    history_list::SortByDate(files, ascending[1]);
    SetFiles(files);
}

void THistoryListBox::ElHeaderSectionClick(int section)
{
    if (section != 0 && section != 1)
        return;
    if (section == 1)
        ResortByDate();
    else
        ResortAlphabetically();
    // The mark flips after the sort, so it shows the order the next click on that section gives.
    // The date section's order is tracked the same way, though only the file section's mark is
    // drawn.
    ascending[section] = !ascending[section];
    showMarks();
}

void THistoryListBox::showMarks()
{
    // The header shows one mark at a time: that of the file section.
    header()->setSortIndicator(0, ascending[0] ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void THistoryListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        DeleteSelected();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

std::unique_ptr<QMenu> THistoryListBox::PopupMenuPreviousLists()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("PopupMenuPreviousLists"));
    // The menu is parented to the list, so its actions call the list's own slots, and the caller
    // owns it through the returned pointer.
    menu->addAction(QStringLiteral("what's this?"), this, &THistoryListBox::WhatsThis);
    menu->addAction(QStringLiteral("delete"), QKeySequence::Delete, this, &THistoryListBox::DeleteSelected);
    menu->addAction(QStringLiteral("resort alphabetically"), this, &THistoryListBox::ResortAlphabetically);
    menu->addAction(QStringLiteral("resort by date"), this, &THistoryListBox::ResortByDate);
    return menu;
}

void THistoryListBox::WhatsThis() { QWhatsThis::showText(QCursor::pos(), whatsThis(), this); }

void THistoryListBox::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu runs modally here and is deleted as the statement ends.
    PopupMenuPreviousLists()->exec(event->globalPos());
}

}  // namespace history_page

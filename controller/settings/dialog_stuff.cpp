#include "dialog_stuff.h"

#include "VEDRIX5.h"
#include "settings_name_edits.h"

#include <QListWidget>

namespace dialog_stuff {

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
    const int last = std::min<int>(15, int(headings.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        const Wdef::grid_head_type32 &h = headings[i];
        auto *item = new QListWidgetItem(h.caption + QStringLiteral(" (") + h.hint + u')', list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(defaultColumn && defaultColumn(i) ? Qt::Checked : Qt::Unchecked);
    }
}

}  // namespace dialog_stuff

#include "settings_name_edits.h"

#include "Mykpsmall.h"
#include "control_texts.h"
#include "qvresourcestrings.h"
#include "settings_dialog_parts.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>

namespace settings_name_edits {

TNameEdit::TNameEdit(Kind k, QWidget *parent) : QLineEdit(parent), kind(k)
{
    QAction *browse = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                QLineEdit::TrailingPosition);
    control_texts::SetHint(browse, qvresourcestrings::_QVHintBrowse);
    connect(browse, &QAction::triggered, this, &TNameEdit::Browse);
}

void TNameEdit::Browse()
{
    QString start = text().trimmed();
    if (start.isEmpty() || !QFileInfo::exists(start))
        start = InitialDir;
    QFileDialog dialog(window(), QString(), kind == Kind::Folder ? start : QFileInfo(start).path());
    if (kind == Kind::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!Filter.isEmpty())
            dialog.setNameFilters(Filter.split(QStringLiteral(";;")));
        if (QFileInfo(start).isFile())
            dialog.selectFile(start);
    }
    if (InitialDisplayOption > 0)
        dialog.setViewMode(InitialDisplayOption >= 4 ? QFileDialog::Detail : QFileDialog::List);
    static Mykpsmall::TReentryFlag busy;  // one browse dialog at a time, whichever edit opened it
    if (settings_dialog_parts::ExecGuarded(&dialog, busy) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

}  // namespace settings_name_edits

#include "settings_dialog_parts.h"

#include "Mykpsmall.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

namespace settings_dialog_parts {

QHBoxLayout *OkHelpRow(QDialog *dialog, int helpContext, QPushButton *&ok, QPushButton *&help)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    ok = Named(new QPushButton(QStringLiteral("OK"), dialog), QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    help = Named(new QPushButton(QStringLiteral("Help"), dialog), QStringLiteral("ButtonHelp"));
    row->addWidget(ok);
    row->addWidget(help);
    dialog->setProperty("HelpContext", helpContext);
    QObject::connect(help, &QPushButton::clicked, dialog, [helpContext] { ShowHelp(helpContext); });
    return row;
}

void WideEnoughForTitle(QDialog *dialog)
{
    dialog->setMinimumWidth(std::max(dialog->minimumWidth(),
                                     Mykpsmall::TitleBarWidth(dialog->font(), dialog->windowTitle())));
}

void ShowHelp(int helpContext)
{
    if (Mykpsmall::ShowHelpContextProc)
        Mykpsmall::ShowHelpContextProc(helpContext);
}

int ExecGuarded(QDialog *dialog, Mykpsmall::TReentryFlag &busy)
{
    Mykpsmall::TReentryGuard guard(busy);
    return guard.entered() ? dialog->exec() : int(QDialog::Rejected);
}

}  // namespace settings_dialog_parts

#include "PrintProgress.h"

#include "Mykpsmall.h"
#include "qvresourcestrings.h"

#include <algorithm>

namespace MultiPurposeDrawgridU {

TPrintProgress::TPrintProgress(QWidget *owner, int pages)
    : QProgressDialog(QString(), QStringLiteral("Stop"), 0, pages, owner)
{
    setWindowTitle(QStringLiteral("Printing"));
    setAutoReset(false);
    setAutoClose(false);
    connect(this, &QProgressDialog::canceled, this, [] { Mykpsmall::panic_mode = Mykpsmall::pmStopAsap; });
    Done(0);
    show();
    raise();
    activateWindow();
}

void TPrintProgress::Done(int pages)
{
    setLabelText(qvlocalizer::Text(qvresourcestrings::_QVPrintingPageNOfM).arg(std::min(pages + 1, maximum())).arg(maximum()));
    setValue(pages);
}

void TPrintProgress::reject()
{
    Mykpsmall::panic_mode = Mykpsmall::pmStopAsap;
    QProgressDialog::reject();
}

}  // namespace MultiPurposeDrawgridU

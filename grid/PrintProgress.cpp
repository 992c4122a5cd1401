#include "PrintProgress.h"

#include "Mykpsmall.h"
#include "qvresourcestrings.h"

#include <QKeyEvent>

#include <algorithm>

namespace MultiPurposeDrawgridU {

using qvlocalizer::Text;

TPrintProgress::TPrintProgress(QWidget *owner, int pages, QWidget *waiting)
    : QProgressDialog(QString(), Text(qvresourcestrings::_QVStopPrinting), 0, pages, owner), fWaiting(waiting)
{
    if (fWaiting)
        fWaiting->installEventFilter(this);
    setWindowTitle(Text(qvresourcestrings::_QVPrintingTitle));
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
    setLabelText(Text(qvresourcestrings::_QVPrintingPageNOfM).arg(QString::number(std::min(pages + 1, maximum())),
                                                                  QString::number(maximum())));
    setValue(pages);
}

bool TPrintProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fWaiting && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QProgressDialog::eventFilter(watched, event);
}

void TPrintProgress::reject()
{
    Mykpsmall::panic_mode = Mykpsmall::pmStopAsap;
    QProgressDialog::reject();
}

}  // namespace MultiPurposeDrawgridU

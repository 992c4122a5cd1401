#include "qv_application.h"

#include "Logging_utilities.h"
#include "Mykpsmall.h"
#include "hint_text.h"

#include <exception>
#include <new>

namespace qv_application {

namespace {

void report(const QString &text)
{
    Logging_utilities::LogIfKeeping(QStringLiteral("error reported: ") + text, true);
    Mykpsmall::MyPMsgDlg(text, QGuiApplication::applicationDisplayName(), Mykpsmall::MB_ICONHAND);
}

}  // namespace

bool DeliverReportingErrors(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const std::bad_alloc &) {
        report(QStringLiteral("Out of memory."));
    } catch (const std::exception &e) {
        // Every error type of the suite keeps its message in UTF-8.
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(QStringLiteral("An unknown error occurred."));
    }
    return false;
}

TQvApplication::TQvApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    hint_text::InstallHintSplitter();
}

bool TQvApplication::notify(QObject *receiver, QEvent *event)
{
    return DeliverReportingErrors([&] { return QApplication::notify(receiver, event); });
}

}  // namespace qv_application

/*
 * Provides the application object, whose notify sends each event through DeliverReportingErrors,
 * so that an error thrown by a handler becomes a logged message box and a false answer instead of
 * ending the program; the constructor also installs the hint splitter and the suite's window icon.
 */
#include "qv_application.h"

#include "Logging_utilities.h"
#include "Mykpsmall.h"
#include "hint_text.h"
#include "qvresourcestrings.h"

#include <QIcon>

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
        // Out of memory is caught before std::exception, since bad_alloc derives from it and would
        // otherwise show its own what() text.
        report(qvlocalizer::Text(qvresourcestrings::_QVOutOfMemory));
    } catch (const std::exception &e) {
        // Every error type of the suite keeps its message in UTF-8.
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(qvlocalizer::Text(qvresourcestrings::_QVUnknownError));
    }
    return false;
}

TQvApplication::TQvApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    hint_text::InstallHintSplitter();
    TieToLauncherEntry();
}

void TieToLauncherEntry()
{
    QIcon icon;
    // Both sizes go into one icon so the desktop can pick the size that fits.
    for (const char *size : {"48x48", "256x256"})
        icon.addFile(QStringLiteral(":/icons/%1/apps/quorvane.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvane"));
}

bool TQvApplication::notify(QObject *receiver, QEvent *event)
{
    return DeliverReportingErrors([&] { return QApplication::notify(receiver, event); });
}

}  // namespace qv_application

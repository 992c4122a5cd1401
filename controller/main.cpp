// The controller program: one instance per user. A second start hands its
// file to the running controller and ends; the first attaches to the shared
// state, fixes the user folder, makes its forms behind the splash and runs
// the event loop until it is closed.

#include "AboutU.h"
#include "Logging_utilities.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "ShellMainNewest.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "Wdef_mini.h"
#include "exception_handling_unit.h"
#include "media_downloads.h"
#include "qvane_Splash.h"
#include "qvane_minimal.h"
#include "qvnamedmutex.h"
#include "qvruntimedir.h"
#include "tool_data_module.h"
#include "user_folder_utils.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <memory>
#include <stdexcept>

using Logging_utilities::LogIfKeeping;

namespace {

const QString kTitle = QStringLiteral("Quorvane Tools");

// Asks the running controller to bring its main window forward (restored
// when minimised); it does so itself.
void ActivateRunningInstance(qvplatform::HWND shell)
{
    if (shell)
        qvplatform::PostMessage(shell, qvplatform::WM_BRING_TO_FRONT, 0, 0);
}

// A second start: the file goes to the running controller, which is asked
// to come forward; this process ends within a second.
int handOver(const QStringList &args)
{
    VEDRIX5::SetTempFilename(ShellMainNewest::CommandLineFileName(args));
    QElapsedTimer clock;
    clock.start();
    // The running controller may still be making its main window.
    while (VEDRIX5::GetShellWnd() == 0 && clock.elapsed() < 900)
        QThread::msleep(20);
    const qvplatform::HWND shell = VEDRIX5::GetShellWnd();
    ActivateRunningInstance(shell);
    if (shell)
        qvplatform::PostMessage(shell, qvane_minimal::WM_SECOND_INSTANCE, -1, -1);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    // The ffmpeg backend of Qt Multimedia plays without extra decoders.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvane"));
    QApplication::setApplicationDisplayName(kTitle);
    const QStringList args = app.arguments().mid(1);

    exception_handling_unit::InstallCrashReportHooks();
    My_types::SetCurrentTool(My_types_mini::tt_controller);
    if (!VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller)) {
        std::fprintf(stderr, "quorvane: %s\n", qPrintable(VEDRIX5::LastError()));
        return 1;
    }
    Logging_utilities::SetLogFilename(VEDRIX5::GetLogFilename());
    Wdef_mini::colours_and_typefaces = VEDRIX5::GetDefaultColoursAndTypefaces();
    qvane_minimal::own_main_window = 0;
    qvane_minimal::active_tool = My_types_mini::tt_controller;
    // A live controller registered in the shared state: this start only hands
    // over. A registration whose process is gone reads as none.
    const bool controllerRunning = VEDRIX5::GetShellWnd() != 0;
    if (!controllerRunning)
        Shellvar::CreateToolWindowLists();

    qvplatform::NamedMutex suiteMutex(qvane_minimal::SuiteMutexName);
    if (!suiteMutex.Create())
        return handOver(args);
    if (controllerRunning)
        return 0;

    if (args.value(0) == u"/log") {
        Logging_utilities::SetLogFilename(qvplatform::SwapDir() + QStringLiteral("/QVlog.txt"));
        Logging_utilities::keeping_log = true;
        Logging_utilities::StartNewLogSection();
    }

    QString userFolder;
    try {
        userFolder = user_folder_utils::EstablishUserFolder();
    } catch (const std::runtime_error &e) {
        Mykpsmall::MyPMsgDlg(QString::fromUtf8(e.what()), kTitle, Mykpsmall::MB_ICONHAND);
        return 1;
    }
    exception_handling_unit::SetReportFolder(userFolder);

    auto *splash = new qvane_Splash::TSplashForm;
    qvane_Splash::SplashForm = splash;
    splash->show();

    new tool_data_module::TDataModule2(&app);
    qvane_Splash::SplashLine(QStringLiteral("Main form"));
    auto form = std::make_unique<ShellMainNewest::TFormMain>();
    qvane_Splash::SplashLine(QStringLiteral("Settings"));
    // The Settings window is made here.
    qvane_Splash::SplashLine(QStringLiteral("Choose Texts"));
    // The Choose Texts window is made here.
    qvane_Splash::SplashLine(QStringLiteral("About"));
    AboutU::AboutBox = new AboutU::TAboutBox(form.get());

    qvane_Splash::SplashForm = nullptr;
    delete splash;

    form->show();
    if (VEDRIX5::GetOstrel_PROJECT())
        form->ElGraphicButtonSiftline->click();
    if (!args.isEmpty() && args.value(0) != u"/log")
        form->OpenCommandLineFile(args);

    const int result = app.exec();
    form.reset();  // tells the tools to close and unregisters the controller
    AboutU::AboutBox = nullptr;
    suiteMutex.Release();
    LogIfKeeping(QStringLiteral("Closing Quorvane Tools"), true);

    // What the program keeps until its end, in reverse order of making.
    if (!media_downloads::DownLoadsList().SaveIfModified())
        Qvane_error_dlgs::FailedToSave(QDir(media_downloads::DownLoadsList().SaveFolder)
                                           .filePath(media_downloads::DownLoadsList().SaveFilename));
    Shellvar::FreeToolWindowLists();
    LogIfKeeping(
        QStringLiteral("unsetting quorvane main window %1").arg(qvane_minimal::own_main_window));
    qvane_minimal::own_main_window = 0;
    LogIfKeeping(QStringLiteral("quit qvane_minimal, "));
    LogIfKeeping(QStringLiteral("quit TEXTBUF"));
    exception_handling_unit::LogCrashReporterQuit();
    return result;
}

// The controller program: one instance per user, decided by the suite's
// lock alone. A second start hands its file to the running controller and
// ends once the controller has taken it; the first attaches to the shared
// state, fixes the user folder, makes its forms behind the splash and runs
// the event loop until it is closed.

#include "AboutU.h"
#include "Logging_utilities.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "ShellMainNewest.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "Wdef.h"
#include "qvpaths.h"
#include "Wdef_mini.h"
#include "application_utilities.h"
#include "controller_close.h"
#include "controller_startup.h"
#include "exception_handling_unit.h"
#include "media_downloads.h"
#include "minimal_form_stuff.h"
#include "qvane_Splash.h"
#include "qv_application.h"
#include "qvane_minimal.h"
#include "qvnamedmutex.h"
#include "quorvane_settings_form_displayU.h"
#include "qvresourcestrings.h"
#include "qvruntimedir.h"
#include "qvsavefile.h"
#include "second_instance.h"
#include "tool_data_module.h"
#include "user_folder_utils.h"

#include <QApplication>
#include <QPushButton>

#include <memory>
#include <optional>
#include <stdexcept>

using Logging_utilities::LogIfKeeping;

namespace {

// A second start: the file goes to the running controller, which is asked
// to come forward; this process ends with success once the controller has
// taken the file, and says so when it did not. When the controller ends
// first, this start takes the suite's lock and goes on as the controller:
// nullopt.
std::optional<int> handOver(const QStringList &args, qvplatform::NamedMutex &suiteMutex)
{
    QString error;
    switch (second_instance::HandOverFile(ShellMainNewest::CommandLineFileName(args),
                                          second_instance::HandOverWaitMs, &error, &suiteMutex)) {
    case second_instance::THandOver::Taken: return 0;
    case second_instance::THandOver::ControllerGone: return std::nullopt;
    case second_instance::THandOver::NotTaken: break;
    }
    application_utilities::ReportStartupProblem(error, Mykpsmall::MB_ICONEXCLAMATION);
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    // The ffmpeg backend of Qt Multimedia plays without extra decoders.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    qv_application::TQvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvane"));
    // The program's name, as every window's title ends; in the interface
    // language once that is read.
    QApplication::setApplicationDisplayName(qvlocalizer::Text(qvresourcestrings::_QVQuorvaneTools));
    // Qt has taken its own options out of argv: what is left is ours.
    QString unusable;
    const QStringList args = controller_startup::CommandLineArguments(argc, argv, &unusable);

    exception_handling_unit::InstallCrashReportHooks();
    My_types::SetCurrentTool(My_types_mini::tt_controller);
    if (!application_utilities::AttachSharedState(My_types_mini::tt_controller))
        return 1;
    Logging_utilities::SetLogFilename(VEDRIX5::GetLogFilename());
    Wdef_mini::colours_and_typefaces = VEDRIX5::GetDefaultColoursAndTypefaces();
    qvane_minimal::own_main_window = 0;
    qvane_minimal::active_tool = My_types_mini::tt_controller;
    if (!unusable.isEmpty())
        application_utilities::ReportStartupProblem(
            qvlocalizer::Text(qvresourcestrings::_QVCannotBeUsed)
                .arg(unusable, qvlocalizer::Text(qvresourcestrings::_QVNameNotUTF8)),
            Mykpsmall::MB_ICONEXCLAMATION);
    // Another controller runs exactly when it holds the suite's lock; a lock
    // file that cannot be used is a problem of its own.
    qvplatform::NamedMutex suiteMutex(qvplatform::SuiteMutexName);
    if (!suiteMutex.Create()) {
        if (!suiteMutex.Error().isEmpty()) {
            application_utilities::ReportStartupProblem(suiteMutex.Error(), Mykpsmall::MB_ICONHAND);
            return 1;
        }
        if (const std::optional<int> ended = handOver(args, suiteMutex))
            return *ended;
    }
    // The lock is ours: a controller the state still names is gone, whatever
    // process now has its id.
    VEDRIX5::SetShellWnd(0);
    VEDRIX5::SetQShellInitialised(false);
    // A second start waits on while this controller waits on its user.
    VEDRIX5::SetControllerAsksUser(0);
    Mykpsmall::WaitingOnUserProc = [](bool waiting) {
        VEDRIX5::SetControllerAsksUser(waiting ? QCoreApplication::applicationPid() : 0);
    };
    Wdef::Network_Copy = qvplatform::IsOnNetworkFileSystem(QCoreApplication::applicationDirPath());
    second_instance::AcceptHandOvers();
    Shellvar::CreateToolWindowLists();

    if (args.value(0) == u"/log") {
        Logging_utilities::SetLogFilename(qvplatform::SwapDir() + QStringLiteral("/QVlog.txt"));
        Logging_utilities::keeping_log = true;
        Logging_utilities::StartNewLogSection();
    }

    QString userFolder;
    try {
        userFolder = user_folder_utils::EstablishUserFolder();
        if (userFolder.isEmpty())
            return 1;  // the user chose to stop
    } catch (const std::runtime_error &e) {
        application_utilities::ReportStartupProblem(QString::fromUtf8(e.what()),
                                                 Mykpsmall::MB_ICONHAND);
        return 1;
    }
    exception_handling_unit::SetReportFolder(userFolder);

    auto *splash = new qvane_Splash::TSplashForm;
    qvane_Splash::SplashForm = splash;
    splash->show();

    new tool_data_module::TDataModule2(&app);
    minimal_form_stuff::KeepEveryWindowOnScreen();
    qvane_Splash::SplashLine(QStringLiteral("Main form"));
    auto form = std::make_unique<ShellMainNewest::TFormMain>();
    qvane_Splash::SplashLine(QStringLiteral("Settings"));
    quorvane_settings_form_displayU::CreateSettingsForm(form.get());
    qvane_Splash::SplashLine(QStringLiteral("Choose Texts"));
    // The Choose Texts window is made here.
    qvane_Splash::SplashLine(QStringLiteral("About"));
    AboutU::AboutBox = new AboutU::TAboutBox(form.get());

    qvane_Splash::SplashForm = nullptr;
    delete splash;

    // The saves of the user folder and the downloads folder (at close, say)
    // go into the folders checked at start, whatever their names lead to
    // by then.
    qvplatform::HoldSaveFolder(VEDRIX5::GetUserReadWriteDir());
    qvplatform::HoldSaveFolder(media_downloads::DownLoadsList().SaveFolder);

    form->show();
    controller_close::EndWithTheSession();
    if (VEDRIX5::GetOstrel_PROJECT())
        form->ElGraphicButtonSiftline->click();
    if (!args.isEmpty() && args.value(0) != u"/log")
        form->OpenCommandLineFile(args);

    const int result = controller_close::RunEventLoop();
    form.reset();  // tells the tools to close and unregisters the controller
    AboutU::AboutBox = nullptr;
    LogIfKeeping(QStringLiteral("Closing Quorvane Tools"), true);

    // What the program keeps until its end, in reverse order of making.
    media_downloads::SaveDownLoadsListAtEnd();
    // Only now may a controller follow (a second start that waited on this
    // one): what this one saves is in place before that one reads it.
    Mykpsmall::WaitingOnUserProc = nullptr;
    VEDRIX5::SetControllerAsksUser(0);
    suiteMutex.Release();
    Shellvar::FreeToolWindowLists();
    LogIfKeeping(
        QStringLiteral("unsetting quorvane main window %1").arg(qvane_minimal::own_main_window));
    qvane_minimal::own_main_window = 0;
    LogIfKeeping(QStringLiteral("quit qvane_minimal, "));
    LogIfKeeping(QStringLiteral("quit TEXTBUF"));
    exception_handling_unit::LogCrashReporterQuit();
    return result;
}

// The character checker glyphtally (tool 13): makes sure the controller
// runs, attaches to the shared state and shows its main form.

#include "GlyphTally.h"
#include "Logging_utilities.h"
#include "My_types.h"
#include "VEDRIX5.h"
#include "application_utilities.h"
#include "exception_handling_unit.h"
#include "qv_application.h"
#include "qvane_minimal.h"

#include <QApplication>
#include <QFileInfo>

#include <memory>

int main(int argc, char **argv)
{
    qv_application::TQvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("glyphtally"));
    constexpr quint8 kTool = My_types_mini::tt_glyphtally;
    My_types::SetCurrentTool(kTool);
    exception_handling_unit::InstallCrashReportHooks();
    // Started from the desktop it has no terminal: what keeps it from
    // starting is said in a box as well.
    if (!application_utilities::AttachSharedState(kTool))
        return 1;
    application_utilities::EnsureControllerRunning();
    exception_handling_unit::SetReportFolder(VEDRIX5::GetUserReadWriteDir());

    auto form = std::make_unique<GlyphTally::TForm1>();
    // The desktop adds the display name to every window title that differs
    // from it: named as the main window is captioned, the main window reads
    // "Glyph Tally" alone and the program's other windows end in it, also
    // after a switch of the language translates the caption.
    QApplication::setApplicationDisplayName(form->windowTitle());
    QObject::connect(form.get(), &QWidget::windowTitleChanged, &app,
                     [](const QString &title) { QApplication::setApplicationDisplayName(title); });
    form->show();
    const int result = app.exec();
    const qvplatform::HWND window = qvane_minimal::own_main_window;
    form.reset();
    Logging_utilities::LogIfKeeping(QStringLiteral("unsetting ") +
                                    QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
                                    QStringLiteral(" main window ") + QString::number(window));
    Logging_utilities::LogIfKeeping(QStringLiteral("quit qvane_minimal, "));
    VEDRIX5::UnSetWnd(kTool, window);
    VEDRIX5::CloseVedrixSharing();
    return result;
}

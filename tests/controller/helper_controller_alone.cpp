#include "helper_controller_alone.h"

#include "My_types.h"
#include "My_types_mini.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "qvtest.h"
#include "user_folder_utils.h"

#include <QDir>

namespace controller_alone {

namespace {

::testing::AssertionResult start(const QString &programs)
{
    QDir().mkpath(programs);
    qputenv("QUORVANE_PROGRAM_DIR", programs.toLocal8Bit());
    My_types::SetCurrentTool(My_types_mini::tt_controller);
    if (!VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller))
        return ::testing::AssertionFailure() << "the shared state: " << VEDRIX5::LastError().toStdString();
    user_folder_utils::EstablishUserFolder();
    Shellvar::CreateToolWindowLists();
    return ::testing::AssertionSuccess();
}

}  // namespace

QString NoProgramsFolder() { return qvtest::scratchDir() + QStringLiteral("/no-programs"); }

TControllerAlone::TControllerAlone(const QString &programs) : started(start(programs)) {}

TControllerAlone::~TControllerAlone()
{
    Shellvar::FreeToolWindowLists();
    qunsetenv("QUORVANE_PROGRAM_DIR");
}

TControllerAlone StartWithProgramsIn(const QString &programs) { return TControllerAlone(programs); }

TControllerAlone StartWithoutPrograms() { return StartWithProgramsIn(NoProgramsFolder()); }

}  // namespace controller_alone

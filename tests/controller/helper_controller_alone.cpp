#include "helper_controller_alone.h"

#include "My_types.h"
#include "My_types_mini.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "qvtest.h"
#include "user_folder_utils.h"

#include <QDir>

#include <gtest/gtest.h>

namespace controller_alone {

QString NoProgramsFolder() { return qvtest::scratchDir() + QStringLiteral("/no-programs"); }

void StartWithoutPrograms()
{
    const QString programs = NoProgramsFolder();
    QDir().mkpath(programs);
    qputenv("QUORVANE_PROGRAM_DIR", programs.toLocal8Bit());
    My_types::SetCurrentTool(My_types_mini::tt_controller);
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller)) << VEDRIX5::LastError().toStdString();
    user_folder_utils::EstablishUserFolder();
    Shellvar::CreateToolWindowLists();
}

}  // namespace controller_alone

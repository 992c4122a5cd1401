#include "controller_startup.h"

#include "My_types_mini.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "VEDRIX5.h"

#include <cstdio>

namespace controller_startup {

void ReportStartupProblem(const QString &text, unsigned flags)
{
    std::fprintf(stderr, "quorvane: %s\n", qPrintable(text));
    Mykpsmall::MyPMsgDlg(text, Qvane_error_dlgs::Caption(), flags);
}

bool AttachSharedState()
{
    if (!VEDRIX5::SetupVedrixSharing(My_types_mini::tt_controller)) {
        ReportStartupProblem(VEDRIX5::LastError(), Mykpsmall::MB_ICONHAND);
        return false;
    }
    if (!VEDRIX5::LastNotice().isEmpty())
        ReportStartupProblem(VEDRIX5::LastNotice(), Mykpsmall::MB_ICONEXCLAMATION);
    return true;
}

}  // namespace controller_startup

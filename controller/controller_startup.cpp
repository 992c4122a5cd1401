#include "controller_startup.h"

#include "My_types_mini.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "ShellMainNewest.h"
#include "VEDRIX5.h"
#include "qvpaths.h"

#include <cstdio>

namespace controller_startup {

void ReportStartupProblem(const QString &text, unsigned flags)
{
    std::fprintf(stderr, "quorvane: %s\n", qPrintable(QString(text).replace(u'\r', u'\n')));
    Mykpsmall::MyPMsgDlg(text, Qvane_error_dlgs::Caption(), flags);
}

QStringList CommandLineArguments(int argc, char **argv, QString *unusable)
{
    QStringList args;
    bool whole = true;
    for (int i = 1; i < argc; ++i) {
        QString arg;
        whole &= qvplatform::DecodeName(argv[i], arg);
        args << arg;
    }
    if (whole)
        return args;
    // The file name joins the arguments: one that cannot be named spoils it.
    const bool log = args.value(0) == u"/log";
    if (unusable)
        *unusable = ShellMainNewest::CommandLineFileName(args.mid(log ? 1 : 0));
    return log ? QStringList{args[0]} : QStringList();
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

#include "controller_startup.h"

#include "My_types_mini.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "ShellMainNewest.h"
#include "VEDRIX5.h"
#include "qvpaths.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace controller_startup {

void ReportStartupProblem(const QString &text, unsigned flags)
{
    std::fprintf(stderr, "quorvane: %s\n", qPrintable(QString(text).replace(u'\r', u'\n')));
    Mykpsmall::MyPMsgDlg(text, Qvane_error_dlgs::Caption(), flags);
}

QStringList CommandLineArguments(int argc, char **argv, QString *unusable)
{
    QStringList args;
    std::vector<bool> named;
    for (int i = 1; i < argc; ++i) {
        QString arg;
        named.push_back(qvplatform::DecodeName(argv[i], arg));
        args << arg;
    }
    // The file name joins the arguments up to an option: one of them that
    // cannot be named spoils it. What follows is not part of it.
    const qsizetype first = args.value(0) == u"/log" ? 1 : 0;
    const QStringList fileArgs = args.mid(first);
    const auto from = named.begin() + first;
    if (std::all_of(from, from + ShellMainNewest::CommandLineFileNameArgs(fileArgs),
                    [](bool b) { return b; }))
        return args;
    if (unusable)
        *unusable = ShellMainNewest::CommandLineFileName(fileArgs);
    return first ? QStringList{args[0]} : QStringList();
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

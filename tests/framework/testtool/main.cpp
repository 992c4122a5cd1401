// A stand-in tool program for the tests of the command channel.
//
// Started under a tool's program file name (a link to this program), it
// takes that tool's index, attaches to the shared state, registers its main
// window (which reports it to the controller) and then:
//   - on command 1350 reports its window closed and ends through the
//     framework's dispatcher;
//   - the argument "progress" reports one of each kind of progress through
//     the framework (clear all, this 40 %, overall 70 %, speed 12345 words,
//     memory, number 1234567, message "halfway");
//   - the argument "flood:N" reports N progress values as fast as it can,
//     then the message "flood done";
//   - on a list load or unload command obeys it through the framework's
//     dispatcher and, when QV_TESTTOOL_LISTS_FILE is set, appends to that
//     file one line per list kind: "<kind> <entries> <first three entries,
//     comma-separated>" (lemma lists: their head words);
//   - on any other command replies with the same code: to the sender's
//     window, or to the controller when the sender gave no window;
//   - each numeric argument N (other than 1720) is posted to the controller
//     as command N once the window is registered.
// It logs as the shared state says, as every tool does.
// When QV_TESTTOOL_ARGS_FILE is set, its arguments are written there, one per
// line, before anything else; when QV_TESTTOOL_ARGS_DIR is set, to the file
// "<pid>.args" in that folder (so that several tools keep theirs apart).

#include "My_types.h"
#include "QV5QuorvaneLemmatiser.h"
#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "application_utilities.h"
#include "qvane_minimal.h"
#include "qvane_minimal_progress.h"
#include "tool_command_dispatcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>

#include <cstdio>

using namespace qvane_minimal;

namespace {

// What the tool holds of every list kind after a list command (a command
// that arrived during a load is obeyed after it, so all kinds are told).
void reportLists(quint8 tool)
{
    const QString out = qEnvironmentVariable("QV_TESTTOOL_LISTS_FILE");
    if (out.isEmpty())
        return;
    QString lines;
    for (int kind = 0; kind < QV5QuorvaneLemmatiser::ListKindCount; ++kind) {
        QStringList first;
        int count = 0;
        if (const QV5QuorvaneLemmatiser::TLoadedList *list = QV5QuorvaneLemmatiser::LoadedList(tool, kind)) {
            count = kind == QV5QuorvaneLemmatiser::lkLemma ? list->LemmaCount() : int(list->entries.size());
            for (int i = 0; i < std::min(count, 3); ++i)
                first << (kind == QV5QuorvaneLemmatiser::lkLemma ? list->Head(i) : list->entries[i]);
        }
        lines += QStringLiteral("%1 %2 %3\n").arg(QString::number(kind), QString::number(count),
                                                  first.join(u','));
    }
    QFile f(out);
    if (f.open(QIODevice::Append))
        f.write(lines.toUtf8());
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString out = qEnvironmentVariable("QV_TESTTOOL_ARGS_FILE");
    if (const QString dir = qEnvironmentVariable("QV_TESTTOOL_ARGS_DIR"); !dir.isEmpty())
        out = dir + QStringLiteral("/%1.args").arg(QCoreApplication::applicationPid());
    if (!out.isEmpty()) {
        QFile f(out);
        if (f.open(QIODevice::WriteOnly))
            f.write((args.join(u'\n') + u'\n').toUtf8());
    }
    My_types::SetCurrentTool();
    const quint8 tool = My_types_mini::current_tool_var;
    if (!VEDRIX5::SetupVedrixSharing(tool)) {
        std::fprintf(stderr, "%s\n", qPrintable(VEDRIX5::LastError()));
        return 2;
    }
    application_utilities::ReadLoggingState();
    QObject window;
    own_main_window = qvplatform::RegisterWindow(&window, [&](TMessage &m) {
        if (m.Msg != WM_TOOL_COMMAND)
            return;
        TToolCommand command;
        if (!DecodeToolCommand(m, command))
            return;
        if (command.code == cmdClose) {
            VEDRIX5::UnSetWnd(tool, own_main_window);
            tool_command_dispatcher::ObeyToolCommand(command);
        } else if (command.code >= cmdLoadLemmaList && command.code <= cmdUnloadRelationList) {
            tool_command_dispatcher::ObeyToolCommand(command);
            reportLists(tool);
        } else if (command.sender_window >= qvplatform::FirstWindowHandle) {
            PostToolCommand(command.sender_window, command.code);
        } else {
            RequestMainController(command.code);
        }
    });
    if (own_main_window == 0) {
        std::fprintf(stderr, "%s\n", qPrintable(qvplatform::LastEndpointError()));
        return 3;
    }
    RegisterToolWindow();
    qvane_minimal_progress::TProgressClass &progress = qvane_minimal_progress::Progress();
    for (const QString &arg : args) {
        if (arg == QLatin1String("progress")) {
            progress.ClearAll();
            progress.ThisPercent(40);
            progress.OverallPercent(70);
            progress.Speed(12345);
            progress.Memory();
            progress.OtherNumber(1234567);
            progress.ProgressMessage(QStringLiteral("halfway"));
        } else if (arg.startsWith(QLatin1String("flood:"))) {
            const int n = arg.mid(6).toInt();
            for (int i = 1; i <= n; ++i)
                progress.ThisPercent(i % 101);
            // A full receiver loses frames; the last one is sent once it
            // has caught up.
            for (int k = 0; k < 10; ++k)
                Mykpsmall::MyWaitProcess(20);
            progress.ProgressMessage(QStringLiteral("flood done"));
        }
        bool isNumber = false;
        const uint code = arg.toUInt(&isNumber);
        if (isNumber && code != uint(LaunchFlagParameter))
            RequestMainController(code);
    }
    const int result = app.exec();
    VEDRIX5::CloseVedrixSharing();
    return result;
}

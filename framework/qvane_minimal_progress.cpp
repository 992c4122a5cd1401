#include "qvane_minimal_progress.h"

#include "Logging_utilities.h"
#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"

#include <QCoreApplication>

#include <cstdlib>

namespace qvane_minimal_progress {

using namespace qvane_minimal;

quint16 CommandForKind(quint8 kind)
{
    static constexpr quint16 commands[] = {cmdProgressThisPercent,  cmdProgressOverallPercent,
                                           cmdProgressMessage,      cmdProgressSpeed,
                                           cmdProgressMemory,       cmdProgressClearAll,
                                           cmdProgressClearBarsOnly, cmdProgressOtherNumber};
    return kind < std::size(commands) ? commands[kind] : 0;
}

void TProgressClass::ThisPercent(int value)
{
    if (value == fparams.this_percent)
        return;
    fparams.this_percent = value;
    MainProgress(pkThisPercent);
}

void TProgressClass::OverallPercent(int value)
{
    if (value == fparams.overall_percent)
        return;
    fparams.overall_percent = value;
    MainProgress(pkOverallPercent);
}

void TProgressClass::ProgressMessage(const QString &text)
{
    fparams.SetMessage(text);
    MainProgress(pkMessage);
}

void TProgressClass::Speed(int words)
{
    fparams.number = words;
    MainProgress(pkSpeed);
}

void TProgressClass::Memory() { MainProgress(pkMemory); }
void TProgressClass::ClearAll() { MainProgress(pkClearAll); }
void TProgressClass::ClearBarsOnly() { MainProgress(pkClearBars); }

void TProgressClass::OtherNumber(int n)
{
    fparams.number = n;
    MainProgress(pkNumber);
}

void TProgressClass::ShowError(const QString &text)
{
    fparams.SetMessage(text);
    MainProgress(pkError);
}

void TProgressClass::FatalError(const QString &text)
{
    fparams.SetMessage(text);
    MainProgress(pkFatal);
}

void TProgressClass::ClearProgressParams() { fparams = tProgressParams{}; }

void TProgressClass::ShowAllProgress(const tProgressParams &record)
{
    fparams = record;
    MainProgress(fparams.kind);
    RequestMainController(cmdProgressShowAll);
    for (quint8 k = 0; k < ProgressKindCount; ++k)
        if (fparams.kinds & (1u << k))
            SendProgress(k);
}

void TProgressClass::MainProgress(quint8 kind)
{
    fparams.kind = kind;
    VEDRIX5::SetProgressParams(fparams);
    SendProgress(kind);
}

void TProgressClass::SendProgress(quint8 kind)
{
    Mykpsmall::MyYieldProcess();
    if (const quint16 command = CommandForKind(kind)) {
        RequestMainController(command);
    } else if (kind == pkError) {
        Mykpsmall::MyPMsgDlg(fparams.Message(), QStringLiteral("Error"), Mykpsmall::MB_ICONEXCLAMATION);
    } else if (kind == pkFatal) {
        Mykpsmall::MyPMsgDlg(fparams.Message(), QStringLiteral("HALTING"), Mykpsmall::MB_ICONEXCLAMATION);
        // Each log line is written through at once: the log is complete here.
        Logging_utilities::LogIfKeeping(QStringLiteral("halting: ") + fparams.Message());
        std::_Exit(1);
    }
    Mykpsmall::MyYieldProcess();
}

TProgressClass &Progress()
{
    static TProgressClass instance;
    return instance;
}

}  // namespace qvane_minimal_progress

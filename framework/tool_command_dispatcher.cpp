#include "tool_command_dispatcher.h"

#include "Logging_utilities.h"
#include "My_types_mini.h"
#include "Mykpsmall.h"
#include "QV5QuorvaneLemmatiser.h"
#include "VEDRIX5.h"
#include "form_stuff2.h"
#include "qvane_minimal_progress.h"
#include "qvcodepages.h"
#include "qvresourcestrings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTime>

#include <algorithm>

namespace tool_command_dispatcher {

using namespace qvane_minimal;
using Logging_utilities::LogIfKeeping;
using qvlocalizer::Text;
namespace RS = qvresourcestrings;

std::array<bool, 4> StopLemmaMatchLoaded{};
TListFilenameProc GetLemmaMatchStopFilename = VEDRIX5::GetLemmaMatchStopFilename;

namespace {

// The list codes: load code = 234 + 2 * kind, unload code = load code + 1.
constexpr int ListKindOf(quint16 code) { return (code - cmdLoadLemmaList) / 2; }

void stopRequested(quint8 mode, const QString &text)
{
    Mykpsmall::panic_mode = mode;
    LogIfKeeping(text + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

// A short string field: a length byte, then that many bytes of the code page.
QString shortString(const quint8 *field, int size, int codePage)
{
    const int n = std::min<int>(field[0], size - 1);
    return qvcodepages::ToUnicode(reinterpret_cast<const char *>(field + 1), n, codePage);
}

}  // namespace

QV5QuorvaneLemmatiser::TListTextOptions listTextOptions()
{
    QV5QuorvaneLemmatiser::TListTextOptions options;
    if (const Wdef::text_settings_rec32 *settings = VEDRIX5::GetTextSettings()) {
        const Wdef::fixed_lang_details_rec32 &lang = settings->current_language;
        options.codePage = lang.windows_codepage;
        options.locale = quint32(lang.sort_as_in);
        options.lowerAccents = shortString(lang.lower_accents, int(sizeof lang.lower_accents), options.codePage);
        options.upperAccents = shortString(lang.upper_accents, int(sizeof lang.upper_accents), options.codePage);
    }
    return options;
}

namespace {

// The cursor is the hourglass while this lives.
struct BusyCursor {
    BusyCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
};

}  // namespace

void TerminateApplication()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::closeAllWindows();
    QCoreApplication::quit();
}

namespace {

// A list is loading (its progress runs the event loop, where more list
// commands can arrive).
Mykpsmall::TReentryFlag listBusy;
// List commands that arrived during a load: obeyed after it, in order.
QList<quint16> deferredListCommands;

bool loadOne(int kind)
{
    form_stuff2::TToolWindowList &windows = form_stuff2::ToolWindowList();
    const auto started = [&windows](int lines, const QString &name) { windows.ListLoadStarted(lines, name); };
    const auto step = [&windows](int line) { windows.ListLoadProgress(line); };
    BusyCursor cursor;
    const quint8 tool = My_types_mini::current_tool_var;
    const QString file = GetLemmaMatchStopFilename ? GetLemmaMatchStopFilename(tool, kind) : QString();
    const bool loaded = !file.isEmpty() &&
                        QV5QuorvaneLemmatiser::LoadedOne(tool, file, kind, started, step, listTextOptions());
    StopLemmaMatchLoaded[size_t(kind)] = loaded;
    windows.ListLoadProgress(0);
    const QString message = Text(loaded ? RS::_QVListIsLoaded : RS::_QVListIsntLoaded);
    qvane_minimal_progress::Progress().ProgressMessage(message);
    LogIfKeeping(message);
    return loaded;
}

void unloadOne(int kind)
{
    QV5QuorvaneLemmatiser::ClearOne(My_types_mini::current_tool_var, kind);
    StopLemmaMatchLoaded[size_t(kind)] = false;
}

}  // namespace

bool LoadLemmaMatchStopList(int kind)
{
    if (kind < 0 || kind >= int(StopLemmaMatchLoaded.size()))
        return false;
    Mykpsmall::TReentryGuard guard(listBusy);
    if (!guard.entered()) {
        // The controller sends the loads one after another: this one waits
        // for the load under way instead of being lost.
        deferredListCommands.append(quint16(cmdLoadLemmaList + 2 * kind));
        return false;
    }
    const bool loaded = loadOne(kind);
    while (!deferredListCommands.isEmpty()) {
        const quint16 code = deferredListCommands.takeFirst();
        if ((code - cmdLoadLemmaList) % 2 == 0)
            loadOne(ListKindOf(code));
        else
            unloadOne(ListKindOf(code));
    }
    return loaded;
}

void ObeyToolCommand(const TToolCommand &command)
{
    switch (command.code) {
    case cmdReloadLogging:
        Logging_utilities::keeping_log = VEDRIX5::GetLogging();
        Logging_utilities::SetLogFilename(VEDRIX5::GetLogFilename());
        break;
    case cmdLoadLemmaList:
    case cmdLoadMatchList:
    case cmdLoadStopList:
    case cmdLoadRelationList: LoadLemmaMatchStopList(ListKindOf(command.code)); break;
    case cmdUnloadLemmaList:
    case cmdUnloadMatchList:
    case cmdUnloadStopList:
    case cmdUnloadRelationList: {
        const int kind = ListKindOf(command.code);
        if (listBusy.busy())
            deferredListCommands.append(command.code);  // after the load under way
        else
            unloadOne(kind);
        break;
    }
    case cmdClose: TerminateApplication(); break;
    case cmdStopAtEndOfFile: stopRequested(1, Text(RS::_QVStoppingAtEOF)); break;
    case cmdStopAsSoonAsPossible: stopRequested(2, Text(RS::_QVStoppingASAP)); break;
    case cmdPanicStop:
        stopRequested(3, Text(RS::_QVPanicStopAt));
        TerminateApplication();
        break;
    default: break;
    }
}

bool HandleToolCommand(TMessage &message, TToolCommand &command)
{
    if (message.Msg != WM_TOOL_COMMAND || !DecodeToolCommand(message, command))
        return false;
    ObeyToolCommand(command);
    return true;
}

}  // namespace tool_command_dispatcher

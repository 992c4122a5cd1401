#pragma once
// The commands every tool program built on the framework obeys the same
// way: re-reading the logging state, loading and unloading the lemma, match,
// stop and relation lists, closing, and the three stop requests. Commands of
// one tool only (the interface-language switch, re-using an empty window)
// stay with that tool's main form.

#include "QV5QuorvaneLemmatiser.h"
#include "qvane_minimal.h"

#include <QString>

#include <array>
#include <functional>

namespace tool_command_dispatcher {

using qvane_minimal::TMessage;
using qvane_minimal::TToolCommand;

// Whether the list of each kind (lemma, match, stop, relation) is loaded.
extern std::array<bool, 4> StopLemmaMatchLoaded;

// The list file of a tool and kind; empty when the settings name none. The
// shared state's (which keeps them for the three main tools) unless a test
// puts another in its place.
using TListFilenameProc = std::function<QString(quint8 tool, int kind)>;
extern TListFilenameProc GetLemmaMatchStopFilename;

// Decodes the message (its result becomes 0) into command and acts on the
// code. False when the message was not a valid tool command.
bool HandleToolCommand(TMessage &message, TToolCommand &command);
// Acts on a decoded command; codes it does not know do nothing.
void ObeyToolCommand(const TToolCommand &command);
// Loads the list of kind (0 lemma, 1 match, 2 stop, 3 relation) for the
// running tool; true when loaded. A list command that arrives while a list
// loads (from the lemmatiser's yielding callback) is not obeyed then: it
// answers false and is obeyed, in order, as soon as that load has ended.
bool LoadLemmaMatchStopList(int kind);
// How lists are read under the shared language settings (code page,
// locale, accented letters).
QV5QuorvaneLemmatiser::TListTextOptions listTextOptions();
// Closes every window of the program and ends it.
void TerminateApplication();

}  // namespace tool_command_dispatcher

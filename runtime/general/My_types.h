#pragma once
// Tool programs: file names, display names and signatures by tool index.
//
// Every program of the suite lives in one program folder, under the
// lower-case tool name without extension (tool 3, the controller, is
// "quorvane"). The program folder is the folder of the running executable;
// the environment variable QUORVANE_PROGRAM_DIR, when set, names another
// one (the test suite uses it to run its own stand-in programs).

#include "My_types_mini.h"

#include <QString>

namespace My_types {

using My_types_mini::tool_type;

// The program folder (no trailing delimiter).
QString ProgramFolder();
// The program file of a tool: ProgramFolder()/GetShortToolFilename(tool).
QString GetFullToolFilename(quint8 tool);
// The program file name of a tool without folder ("tallyset"); empty for an
// index above 21 and for tt_none.
QString GetShortToolFilename(quint8 tool);
// The tool's display name ("Tallyset"); empty for an index above 21.
QString Tool_Name(quint8 tool);
// A 32-bit value per tool, identifying the tool's files.
quint32 CurrentSignature(quint8 tool);

// Sets current_tool_var from the name under which this program was started
// (its first argument's file name); a name no tool has leaves it unchanged.
void SetCurrentTool();
void SetCurrentTool(quint8 tool);
// The tool index of a program file name, or -1.
int ToolFromProgramName(const QString &name);

}  // namespace My_types

/*
 * Maps tool indices to program file names and display names through one table indexed by tool. It
 * also sets the running program's index, either directly or by matching the name the program was
 * started under against that table. Lookups past the table give an empty string. tt_none has an
 * empty file name, so it has no program file and no name ever matches it.
 */
#include "My_types.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <array>
#include <cstdlib>

namespace My_types {

namespace {

struct ToolNames {
    const char *file;
    const char *display;
};

// Entry i belongs to tool index i, so the order must follow tool_type; more entries than ToolCount
// fail to compile.
constexpr std::array<ToolNames, My_types_mini::ToolCount> tools{{
    {"tallyset", "Tallyset"},
    {"siftline", "Siftline"},
    {"prominor", "Prominor"},
    {"quorvane", "Quorvane Tools"},
    {"qvtool4", "Tool 4"},
    {"textconverter", "Text Converter"},
    {"linkgram", "QVLinkgram"},
    {"qvtool7", "Tool 7"},
    {"qvtool8", "Tool 8"},
    {"languageschooser", "Languages Chooser"},
    {"dataconverter", "Data Converter"},
    {"vieweraligner", "Viewer & Aligner"},
    {"netfetcher", "NetFetcher"},
    {"glyphtally", "GlyphTally"},
    {"twinspell", "Twinspell"},
    {"fileutilities", "File Utilities"},
    {"qvtool16", "Tool 16"},
    {"fileviewer", "File Viewer"},
    {"scathefind", "Scathefind"},
    {"qvtool19", "Tool 19"},
    {"", "None"},
    {"qvtool21", "Tool 21"},
}};

}  // namespace

QString ProgramFolder()
{
    // An empty variable counts as unset, so the executable's folder is used.
    if (const char *dir = std::getenv("QUORVANE_PROGRAM_DIR"); dir && *dir)
        return QString::fromLocal8Bit(dir);
    return QCoreApplication::applicationDirPath();
}

QString GetShortToolFilename(quint8 tool)
{
    return tool < tools.size() ? QString::fromLatin1(tools[tool].file) : QString();
}

QString GetFullToolFilename(quint8 tool)
{
    const QString name = GetShortToolFilename(tool);
    // A tool without a file name gets no path rather than the bare folder.
    return name.isEmpty() ? QString() : ProgramFolder() + u'/' + name;
}

QString Tool_Name(quint8 tool)
{
    return tool < tools.size() ? QString::fromUtf8(tools[tool].display) : QString();
}

// A fixed base plus the index, so each of the 22 tools gets a distinct value.
quint32 CurrentSignature(quint8 tool) { return 0x51560500u + tool; }

int ToolFromProgramName(const QString &name)
{
    // The non-empty test skips tt_none, so an empty name never matches it.
    for (int i = 0; i < int(tools.size()); ++i)
        if (*tools[i].file && name == QLatin1String(tools[i].file))
            return i;
    return -1;
}

void SetCurrentTool()
{
    const QStringList args = QCoreApplication::arguments();
    if (args.isEmpty())
        return;
    // Only the file name counts: "/opt/x/siftline" gives 1, while "siftline.exe" matches no entry
    // and leaves the index as it was.
    const int tool = ToolFromProgramName(QFileInfo(args.first()).fileName());
    if (tool >= 0)
        My_types_mini::current_tool_var = quint8(tool);
}

void SetCurrentTool(quint8 tool)
{
    // An index past the table is ignored rather than stored.
    if (tool < tools.size())
        My_types_mini::current_tool_var = tool;
}

}  // namespace My_types

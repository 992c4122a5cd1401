// The commands every tool obeys: list loading and unloading through the
// lemmatiser, the stop requests, logging; and the tool's window list.

#include "Logging_utilities.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "QV5QuorvaneLemmatiser.h"
#include "VEDRIX5.h"
#include "form_stuff2.h"
#include "qvane_minimal.h"
#include "qvtest.h"
#include "tool_command_dispatcher.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvane_minimal;
using namespace tool_command_dispatcher;
namespace L = QV5QuorvaneLemmatiser;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TToolCommand command(quint16 code) { return TToolCommand{code, My_types_mini::tt_controller, 0}; }

class ToolCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(My_types_mini::tt_glyphtally)) << VEDRIX5::LastError().toStdString();
        My_types::SetCurrentTool(My_types_mini::tt_glyphtally);
    }
    void TearDown() override
    {
        GetLemmaMatchStopFilename = VEDRIX5::GetLemmaMatchStopFilename;
        My_types::SetCurrentTool(My_types_mini::tt_glyphtally);
        Mykpsmall::panic_mode = 0;
        Logging_utilities::keeping_log = false;
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(ToolCommands, ListsReadInEveryEncodingAndClear)
{
    const QString words = QStringLiteral("// stop words\ncafé\n\nnaïve\r\nthe\n");
    const struct { const char *name; QByteArray bytes; } files[] = {
        {"utf16le.txt", qvtest::Utf16Bytes(words, false)},
        {"utf16be.txt", qvtest::Utf16Bytes(words, true)},
        {"utf8sig.txt", QByteArray("\xEF\xBB\xBF") + words.toUtf8()},
        {"utf8.txt", words.toUtf8()},
        {"cp1252.txt", QByteArray("// stop words\ncaf\xE9\n\nna\xEFve\r\nthe\n")},
    };
    for (const auto &f : files) {
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        writeFile(path, f.bytes);
        GetLemmaMatchStopFilename = [&](quint8 tool, int kind) {
            EXPECT_EQ(tool, My_types_mini::tt_glyphtally);
            return kind == L::lkRelation ? path : QString();
        };
        ObeyToolCommand(command(cmdLoadRelationList));
        EXPECT_TRUE(StopLemmaMatchLoaded[L::lkRelation]) << f.name;
        const L::TLoadedList *list = L::LoadedList(My_types_mini::tt_glyphtally, L::lkRelation);
        ASSERT_NE(list, nullptr) << f.name;
        EXPECT_EQ(list->entries, (QStringList{QStringLiteral("café"), QStringLiteral("naïve"), QStringLiteral("the")}))
            << f.name;
        ObeyToolCommand(command(cmdUnloadRelationList));
        EXPECT_FALSE(StopLemmaMatchLoaded[L::lkRelation]);
        EXPECT_EQ(L::LoadedList(My_types_mini::tt_glyphtally, L::lkRelation), nullptr);
    }
    // No file named, a missing file: not loaded.
    ObeyToolCommand(command(cmdLoadStopList));
    EXPECT_FALSE(StopLemmaMatchLoaded[L::lkStop]);
    GetLemmaMatchStopFilename = [&](quint8, int) { return dir.filePath(QStringLiteral("missing.txt")); };
    EXPECT_FALSE(LoadLemmaMatchStopList(L::lkStop));
}

// The list files come from the settings the shared state keeps per main
// tool and list kind; a tool without them loads nothing.
TEST_F(ToolCommands, ListFilesComeFromTheSharedSettings)
{
    const QString path = dir.filePath(QStringLiteral("stop.txt"));
    writeFile(path, "the\nof\n");
    VEDRIX5::SetLemmaMatchStopFilename(My_types_mini::tt_siftline, L::lkStop, path);
    ObeyToolCommand(command(cmdLoadStopList));
    EXPECT_FALSE(StopLemmaMatchLoaded[L::lkStop]);  // this tool has no list files
    My_types::SetCurrentTool(My_types_mini::tt_siftline);
    ObeyToolCommand(command(cmdLoadStopList));
    EXPECT_TRUE(StopLemmaMatchLoaded[L::lkStop]);
    ASSERT_NE(L::LoadedList(My_types_mini::tt_siftline, L::lkStop), nullptr);
    EXPECT_EQ(L::LoadedList(My_types_mini::tt_siftline, L::lkStop)->entries,
              (QStringList{QStringLiteral("the"), QStringLiteral("of")}));
    // Another kind of the same tool names no file.
    ObeyToolCommand(command(cmdLoadMatchList));
    EXPECT_FALSE(StopLemmaMatchLoaded[L::lkMatch]);
    ObeyToolCommand(command(cmdUnloadStopList));
    EXPECT_EQ(L::LoadedList(My_types_mini::tt_siftline, L::lkStop), nullptr);
    VEDRIX5::SetLemmaMatchStopFilename(My_types_mini::tt_siftline, L::lkStop, QString());
}

TEST_F(ToolCommands, LemmaListKeepsFormsOfEachHead)
{
    const QString path = dir.filePath(QStringLiteral("lemmas.txt"));
    writeFile(path, QByteArray("\xEF\xBB\xBF") + QStringLiteral("go -> goes, went, gone\nbe -> is\tare\nParis -> PARISIAN\n").toUtf8());
    GetLemmaMatchStopFilename = [&](quint8, int) { return path; };
    ASSERT_TRUE(LoadLemmaMatchStopList(L::lkLemma));
    const L::TLoadedList *list = L::LoadedList(My_types_mini::tt_glyphtally, L::lkLemma);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->LemmaCount(), 3);
    EXPECT_EQ(list->Head(list->LemmaOf(QStringLiteral("parisian"))), QStringLiteral("Paris"));
    EXPECT_EQ(list->Forms(0), (QStringList{QStringLiteral("goes"), QStringLiteral("went"), QStringLiteral("gone")}));
    EXPECT_EQ(list->Head(list->LemmaOf(QStringLiteral("are"))), QStringLiteral("be"));
    EXPECT_EQ(list->Head(list->LemmaOf(QStringLiteral("Went"))), QStringLiteral("go")) << "any letter case";
    EXPECT_EQ(list->LemmaOf(QStringLiteral("unknown")), -1);
}

// The progress callback runs the event loop, from which another load can be
// asked for: it is turned away and the running load finishes whole.
TEST_F(ToolCommands, LoadAskedForDuringALoadIsTurnedAway)
{
    const QString path = dir.filePath(QStringLiteral("stop.txt"));
    writeFile(path, "the\na\nof\n");
    const int tool = My_types_mini::tt_glyphtally;
    bool inner = true;
    ASSERT_TRUE(L::LoadedOne(tool, path, L::lkStop, {}, [&](int) {
        inner = L::LoadedOne(tool, path, L::lkMatch, {}, {}, {});
    }, {}));
    EXPECT_FALSE(inner);
    EXPECT_EQ(L::StopListWordsCount(tool), 3);
    EXPECT_EQ(L::MatchListWordsCount(tool), 0);
    L::ClearOne(tool, L::lkStop);
    EXPECT_EQ(L::StopListWordsCount(tool), 0);
}

// A stop request pending while the list loads cancels the load at its next
// step; progress steps come at most every 50 ms plus one at the end.
TEST_F(ToolCommands, StopDuringLoadCancelsIt)
{
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    QByteArray lines;
    for (int i = 0; i < 200000; ++i)
        lines += "word" + QByteArray::number(i) + '\n';
    writeFile(path, lines);
    int started = 0, steps = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(L::LoadedOne(My_types_mini::tt_glyphtally, path, L::lkStop,
                             [&](int n, const QString &name) { started = n; EXPECT_EQ(name, QStringLiteral("big.txt")); },
                             [&](int) { ++steps; }, {}));
    EXPECT_EQ(started, 200001);
    EXPECT_LE(steps, clock.elapsed() / 50 + 1);
    form_stuff2::TToolWindowList &windows = form_stuff2::ToolWindowList();
    Mykpsmall::panic_mode = 2;
    EXPECT_FALSE(L::LoadedOne(My_types_mini::tt_glyphtally, path, L::lkStop,
                              [&](int n, const QString &name) { windows.ListLoadStarted(n, name); },
                              [&](int line) { windows.ListLoadProgress(line); }, {}));
    EXPECT_EQ(L::LoadedList(My_types_mini::tt_glyphtally, L::lkStop), nullptr);
    // No lines announced: percentages over one line.
    windows.ListLoadStarted(0, QStringLiteral("empty"));
    EXPECT_EQ(windows.DLLN_Lines, 1);
}

TEST_F(ToolCommands, StopRequestsSetTheFlagAndLogOnlyWhenLogging)
{
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    Logging_utilities::SetLogFilename(log);
    const struct { quint16 code; quint8 mode; bool logging; } cases[] = {
        {cmdStopAtEndOfFile, 1, false}, {cmdStopAsSoonAsPossible, 2, true}, {cmdStopAtEndOfFile, 1, true}};
    for (const auto &c : cases) {
        QFile::remove(log);
        Logging_utilities::keeping_log = c.logging;
        ObeyToolCommand(command(c.code));
        EXPECT_EQ(Mykpsmall::panic_mode, c.mode);
        EXPECT_EQ(QFile::exists(log), c.logging) << c.code;
    }
    // 233 reads the logging state from the shared state.
    VEDRIX5::SetLogging(true);
    VEDRIX5::SetLogFileName(log);
    Logging_utilities::keeping_log = false;
    ObeyToolCommand(command(cmdReloadLogging));
    EXPECT_TRUE(Logging_utilities::keeping_log);
    VEDRIX5::SetLogging(false);
}

TEST(ToolWindowList, CurrentAndClearOne)
{
    form_stuff2::TToolWindowList list;
    QPlainTextEdit notes, memo;
    using form_stuff2::TToolWindowHolder;
    using form_stuff2::TTool_window_type;
    for (int page = 0; page < 3; ++page)
        list.Add(std::make_unique<TToolWindowHolder>(page == 0 ? QStringLiteral("ElMemoNotes") : QStringLiteral("memo"),
                                                     page == 0 ? &notes : &memo, TTool_window_type::el_Memo, page));
    EXPECT_EQ(list.Items(0)->ListType, 27);
    EXPECT_EQ(list.Items(1)->ListType, 26);
    EXPECT_EQ(list.Items(1)->KindOfDisplay, 30);
    EXPECT_EQ(list.CurrentGrid(), nullptr);
    list.ClearOne(2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.current_windowtype, list.Items(1));
    list.ClearOne(0);  // never removed; page -1 (none) becomes current
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.current_windowtype, nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

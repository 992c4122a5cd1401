// Command words, text markers, the language record and file names.

#include "My_types.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"
#include "qvmessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <cstring>

using namespace qvane_minimal;

namespace {

// Runs the event loop for about 50 ms so queued posts reach the target windows before the checks.
void pump()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A window of this process standing in for another program's window.
struct Target {
    QObject owner;
    QList<TMessage> got;
    // Registers the owner as a window whose handler appends every message it receives, so the
    // tests can inspect what was posted.
    HWND hwnd = qvplatform::RegisterWindow(&owner, [this](TMessage &m) { got.append(m); });
};

}  // namespace

TEST(ToolCommands, WordLayoutAndDecoding)
{
    // Tool 2 is also made the current tool, so every post carries 2 as its sender.
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(2));
    My_types::SetCurrentTool(2);
    Target own, other, shell;
    own_main_window = own.hwnd;
    VEDRIX5::SetShellWnd(shell.hwnd);

    EXPECT_FALSE(PostToolCommand(own.hwnd, cmdShowAbout)) << "never to itself";
    EXPECT_FALSE(PostToolCommand(0, cmdShowAbout));
    // The code 0x12345 keeps only its low 16 bits, 0x2345, and sender tool 2 goes in the high
    // word. WParam is therefore (2 << 16) | 0x2345, and LParam is the sending window.
    EXPECT_TRUE(PostToolCommand(other.hwnd, 0x12345));  // code cut to 16 bits
    pump();
    ASSERT_EQ(other.got.size(), 1);
    EXPECT_EQ(other.got[0].Msg, WM_TOOL_COMMAND);
    EXPECT_EQ(other.got[0].WParam, (2 << 16) | 0x2345);
    EXPECT_EQ(HWND(other.got[0].LParam), own.hwnd);
    // A tool announces itself to the controller before every command.
    ASSERT_EQ(shell.got.size(), 1);
    EXPECT_EQ(shell.got[0].Msg, WM_TOOL_ACTIVATED);
    EXPECT_EQ(shell.got[0].WParam, 2);

    struct Case {
        qint64 wParam;
        quint16 code;
        quint8 tool;
        bool valid;
    };
    // Decoding splits WParam into the tool (bits 16 up) and the code (low 16 bits). Tools 13, 3
    // and 21 are valid while 22 and 255 are not, yet both fields are filled in every case.
    const Case cases[] = {
        {(13 << 16) | 1350, 1350, 13, true},
        {(3 << 16) | 59, 59, 3, true},
        {(21 << 16) | 6122, 6122, 21, true},
        {(22 << 16) | 66, 66, 22, false},
        {(qint64(0xFF) << 16) | 66, 66, 255, false},
    };
    for (const Case &c : cases) {
        // Result starts at 99, so the check below shows that decoding sets it to 0.
        TMessage m{WM_TOOL_COMMAND, c.wParam, 0x10005, 99};
        TToolCommand command;
        EXPECT_EQ(DecodeToolCommand(m, command), c.valid);
        EXPECT_EQ(command.code, c.code);
        EXPECT_EQ(command.sender_tool, c.tool);
        EXPECT_EQ(command.sender_window, 0x10005u);
        EXPECT_EQ(m.Result, 0);
    }

    // The controller does not announce itself; a tool with no window or no
    // controller cannot ask the controller.
    My_types::SetCurrentTool(3);
    shell.got.clear();
    EXPECT_TRUE(PostToolCommand(other.hwnd, cmdClose));
    pump();
    EXPECT_TRUE(shell.got.isEmpty());
    My_types::SetCurrentTool(2);
    own_main_window = 0;
    EXPECT_FALSE(RequestMainController(cmdShowAbout));
    own_main_window = shell.hwnd;
    EXPECT_FALSE(RequestMainController(cmdShowAbout)) << "the controller itself";
    own_main_window = own.hwnd;
    EXPECT_TRUE(RequestMainController(cmdShowAbout));
    own_main_window = 0;
    // The globals are cleared so later tests start with no window and no shell.
    VEDRIX5::SetShellWnd(0);
}

TEST(TextMarkers, OnlySlots14To21AreWritten)
{
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3));
    Wdef::text_settings_rec32 *ts = VEDRIX5::GetTextSettings();
    const QByteArray before(reinterpret_cast<const char *>(ts), sizeof(*ts));
    // Slots 13 and 22 lie outside 14 to 21, so the whole record must stay byte-identical.
    SetTextMarker(false, 13, QStringLiteral("<s>"));
    SetTextMarker(false, 22, QStringLiteral("<s>"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(ts), sizeof(*ts)), before);

    struct Case {
        int slot;
        bool automatic;
        QString text;
        QString stored;
        bool controls;
    };
    // An automatic marker stores no text, <Enter> and <Tab> become control characters and set
    // has_controls, and 150 characters are cut to 99, leaving the last element as terminator.
    const Case cases[] = {
        {14, false, "<s>", "<s>", false},
        {15, true, "auto", "", false},
        {17, false, "<Enter><Tab>", QString::fromUtf16(u"\x1B\x1C\x1D"), true},
        {21, false, QString(150, u'z'), QString(99, u'z'), false},
        {16, false, "", "", false},
    };
    for (const Case &c : cases) {
        Wdef::text_marker_rec &e = ts->markers[c.slot - 14];
        // Filling the entry with 0xAB shows every checked byte is rewritten, not left over from
        // before.
        std::memset(&e, 0xAB, sizeof(e));
        SetTextMarker(c.automatic, c.slot, c.text);
        EXPECT_EQ(QString::fromUtf16(e.text), c.stored) << c.slot;
        EXPECT_EQ(e.automatic, c.automatic ? 1 : 0);
        EXPECT_EQ(e.has_controls, c.controls ? 1 : 0);
        EXPECT_EQ(e.unused, 0) << "the entry is zero-filled";
        EXPECT_EQ(e.text[99], 0);
    }
    // Entry k lies at 1072 + 204 (k - 14) of the record.
    const auto *bytes = reinterpret_cast<const quint8 *>(ts);
    // Slot 15 is the automatic case, and its flag sits at byte 201 of its 204-byte entry: 1072 +
    // 204 + 201 = 1477.
    EXPECT_EQ(bytes[1072 + 204 * (15 - 14) + 201], 1);
}

TEST(LanguageRecord, TravelsWholeThroughTheSharedState)
{
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3));
    Wdef::fixed_lang_details_rec32 rec;
    auto *bytes = reinterpret_cast<quint8 *>(&rec);
    // Every byte gets i * 7 truncated to 8 bits, so any dropped or shifted byte shows up in the
    // compare.
    for (size_t i = 0; i < sizeof(rec); ++i)
        bytes[i] = quint8(i * 7);
    SetSharedLangDetails(rec);
    Wdef::fixed_lang_details_rec32 back{};
    GetSharedLangDetails(back);
    EXPECT_EQ(std::memcmp(&rec, &back, sizeof(rec)), 0);
}

TEST(FileNames, LiveInTheUserFolder)
{
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(13));
    My_types::SetCurrentTool(13);
    // The tool-13 names are built under this folder, and the trailing-slash form below gives the
    // same path without a doubled slash.
    VEDRIX5::SetUserReadWriteDir(QStringLiteral("/u/qvane5"));
    EXPECT_EQ(ToolIniFileName(), QStringLiteral("/u/qvane5/glyphtally.ini"));
    EXPECT_EQ(InterfacesFolder(), QStringLiteral("/u/qvane5/interfaces"));
    EXPECT_EQ(NativeLanguageFileName(), QStringLiteral("/u/qvane5/interfaces/glyphtally.ntv.lng"));
    VEDRIX5::SetUserReadWriteDir(QStringLiteral("/u/qvane5/"));
    EXPECT_EQ(ToolIniFileName(), QStringLiteral("/u/qvane5/glyphtally.ini"));
    EXPECT_FALSE(WindowsUserName().isEmpty());
    My_types::SetCurrentTool(3);
}

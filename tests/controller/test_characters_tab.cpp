// The Characters tab driven offscreen: a click on a letter sends it to the
// active tool, "copy" puts it on the clipboard, names match Python's, and
// the interface typeface follows the text language.

#include "characters_tab.h"

#include <QFontMetrics>

#include "../framework/testtool/testtool_harness.h"
#include "MyClipboardU.h"
#include "Shellvar.h"
#include "fixed_text.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QStatusBar>
#include <QTableView>

using namespace characters_tab;
using testtool::Harness;
using qvplatform::HWND;
using qvplatform::TMessage;

namespace {

// Only a press is sent, with no release: the grid reacts to the press on the cell's centre, given
// in viewport and global coordinates.
void Click(TCharactersTab &tab, int column, int row)
{
    QTableView *grid = tab.DrawGridUnicode;
    const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
}

// Counts the tool commands whose decoded code matches; a message that does not decode adds
// nothing, and each decoded match adds the bool as 1.
int CommandsReceived(const Harness &h, quint16 code)
{
    int n = 0;
    for (TMessage m : h.Received(qvane_minimal::WM_TOOL_COMMAND)) {
        qvane_minimal::TToolCommand command;
        n += qvane_minimal::DecodeToolCommand(m, command) && command.code == code;
    }
    return n;
}

}  // namespace

TEST(CharactersTab, ClickOnALetterSendsItAndCopyPutsItOnTheClipboard)
{
    Harness h;
    // The lists have to exist before the tool window is added, and active_tool 0 points the tab at
    // that tool.
    Shellvar::CreateToolWindowLists();
    const HWND tool = h.Launch(0);
    ASSERT_NE(tool, 0u);
    Shellvar::program_tool_windows[0]->AddAWindow(tool);
    qvane_minimal::active_tool = 0;

    QStatusBar status;
    TCharactersTab tab(nullptr, &status);
    tab.resize(400, 400);
    tab.show();
    // Basic Latin starts the grid at 32: "A" (65) is cell 33, a digit "5"
    // (53) cell 21.
    ASSERT_EQ(tab.current_Unicode_start, 32);
    // Basic Latin from 32 to 0x7F with 8 cells per row: (127 - 32) / 8 + 1 = 12 rows.
    EXPECT_EQ(tab.RowCount(), (0x7F - 32) / 8 + 1);
    tab.DrawGridUnicode->viewport()->repaint();  // painting changes nothing
    // The shared character is reset to 0 and the grid repainted: it still reads 0, so only a click
    // sets it.
    VEDRIX5::SetTempOne32char(0);
    tab.DrawGridUnicode->viewport()->repaint();
    EXPECT_EQ(VEDRIX5::GetTempOne32char(), 0u);

    // A cell number splits into column = cell % 8 and row = cell / 8: 21 is column 5 of row 2, and
    // 33 is column 1 of row 4.
    Click(tab, 21 % 8, 21 / 8);
    EXPECT_EQ(VEDRIX5::GetTempOne32char(), quint32('5'));
    Click(tab, 33 % 8, 33 / 8);
    EXPECT_EQ(VEDRIX5::GetTempOne32char(), quint32('A'));
    // The stand-in answers each command with the same code.
    EXPECT_TRUE(Harness::WaitFor([&] { return CommandsReceived(h, 4620) > 0; }));
    // Two clicks were made but exactly one command with code 4620 must arrive; this wait lets any
    // further command land before the count is taken.
    Mykpsmall::MyWaitProcess();
    EXPECT_EQ(CommandsReceived(h, 4620), 1) << "the digit was not sent";
    // The status bar shows the character's name, its code in four upper-case hex digits, and the
    // grid's font family.
    EXPECT_EQ(status.currentMessage(),
              QStringLiteral("LATIN CAPITAL LETTER A (0041)(") + tab.DrawGridUnicode->font().family() +
                  u')');

    // The copy action takes the current character, which the last click made "A".
    tab.Drawgridcopy1->trigger();
    EXPECT_EQ(MyClipboardU::Clipboard().GetAsWideText(), QStringLiteral("A"));
    Shellvar::FreeToolWindowLists();
}

// In a dark desktop palette the one-character pane is dark with a light
// glyph, as the character grid beside it.
TEST(CharactersTab, OneCharacterPaneFollowsThePalette)
{
    QStatusBar status;
    TCharactersTab tab(nullptr, &status);
    QPalette dark = tab.palette();
    // Only Base and Text are changed: the pane's background must be Base, sampled one pixel inside
    // its contents, and its glyph pixels must be light.
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
    tab.setPalette(dark);
    tab.resize(400, 400);
    tab.show();
    VEDRIX5::SetTempOne32char(quint32('W'));
    const QImage pane = tab.ListBoxOneChar->grab().toImage();
    const QRect inner = tab.ListBoxOneChar->contentsRect();
    EXPECT_EQ(pane.pixelColor(inner.left() + 1, inner.top() + 1), dark.color(QPalette::Base));
    // top starts at the bottom edge and bottom at the top edge, so the first light pixel sets
    // both; with no light pixel, the count check fails first.
    int light = 0, top = inner.bottom(), bottom = inner.top();
    for (int x = inner.left(); x <= inner.right(); ++x)
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            if (pane.pixelColor(x, y).lightness() > 200) {
                ++light;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(light, 0) << "the glyph in the palette's text colour";
    // Large: the letter stands far taller than a line of the typeface.
    EXPECT_GT(bottom - top + 1, 2 * QFontMetrics(tab.ListBoxOneChar->font()).height())
        << "in a pane " << inner.width() << "x" << inner.height();
    // The shared character is cleared so that later tests do not see 'W'.
    VEDRIX5::SetTempOne32char(0);
}

TEST(CharactersTab, BlockStartsAtLeast32AndNamesMatchPython)
{
    Harness h;
    QStatusBar status;
    TCharactersTab tab(nullptr, &status);
    // Cyrillic runs from 0x400 to 0x4FF: 256 codes / 8 = 32 rows, and CellCode(column 2, row 1) =
    // 0x400 + 1 * 8 + 2 = 0x40A.
    const int cyrillic = tab.ComboBoxUnicodeBlocks->findText(QStringLiteral("Cyrillic 0400-04FF"));
    ASSERT_GE(cyrillic, 0);
    tab.ComboBoxUnicodeBlocks->setCurrentIndex(cyrillic);
    EXPECT_EQ(tab.current_Unicode_start, 0x400);
    EXPECT_EQ(tab.RowCount(), 32);
    EXPECT_EQ(tab.CellCode(2, 1), 0x40Au);

    // Includes code points beyond the BMP and 0x7, a control character that has no name.
    const QList<quint32> codes = {0x41, 0xE9, 0x3B1, 0x416, 0x5D0, 0x627, 0xE01, 0x20AC,
                                  0x4E00, 0xAC00, 0x1F600, 0x7};
    QStringList args = {QStringLiteral("-c"),
                        QStringLiteral("import sys, unicodedata\n"
                                       "for a in sys.argv[1:]:\n"
                                       "    print(unicodedata.name(chr(int(a)), ''))")};
    for (quint32 c : codes)
        args << QString::number(c);
    QString out;
    ASSERT_EQ(qvtest::runProgram(qvtest::systemPython(), args, &out), 0)
        << "python3 is missing: apt-get install python3";
    // The output ends with a newline, so the last piece is empty; value(i) also gives an empty
    // string past the end.
    const QStringList names = out.split(u'\n');
    for (int i = 0; i < codes.size(); ++i) {
        status.clearMessage();
        tab.ShowUnicodeName(codes[i]);
        // A code point without a name must leave the cleared status empty; otherwise, for example,
        // 0xE9 gives " (00E9)(" after its name. The field width 4 is a minimum, so 0x1F600 shows
        // five digits.
        const QString expected =
            names.value(i).isEmpty()
                ? QString()
                : names.value(i) + QStringLiteral(" (%1)(").arg(codes[i], 4, 16, QLatin1Char('0')).toUpper() +
                      tab.DrawGridUnicode->font().family() + u')';
        EXPECT_EQ(status.currentMessage(), expected) << codes[i];
    }
}

// The charset font lists are set here rather than read from the fonts
// installed, so the result is the same on every machine.
TEST(CharactersTab, InterfaceFontFollowsTheLanguageWithSizeLimits)
{
    Harness h;
    // The font of the current language in the shared text settings is set to "Shared Face" for
    // every case.
    Wdef::text_settings_rec32 *settings = VEDRIX5::GetTextSettings();
    auto &font = settings->current_language.font;
    fixed_text::Write(font.name, int(std::size(font.name)), QStringLiteral("Shared Face"));
    auto &thai = font_basicsU::charsetinfo[font_basicsU::THAI_CHARS].fonts;
    // A copy of the real Thai list, put back after the cases.
    const font_basicsU::TFontNameList installed = thai;
    const struct {
        const char *fonts;  // the Thai list, "|" between names
        quint8 size;
        bool withSize;
        const char *family;
        int points;
    } cases[] = {
        {"", 20, true, "Shared Face", 16},  // no Thai typeface: the shared one stays
        {"", 4, true, "Shared Face", 8},
        {"", 11, true, "Shared Face", 11},
        {"Thai One|Shared Face", 20, true, "Shared Face", 16},  // the shared one writes Thai
        {"Thai One|Thai Two", 4, true, "Thai One", 8},  // it does not: the first that does
        {"Thai One|Thai Two", 20, false, "Thai One", 10},  // without size the size stays
    };
    for (const auto &c : cases) {
        // Refilled for each case; an empty string with SkipEmptyParts adds no names, so the Thai
        // list stays empty.
        thai.Clear();
        for (const QString &name : QString::fromLatin1(c.fonts).split(u'|', Qt::SkipEmptyParts))
            thai.Add(name, font_basicsU::TRUETYPE_FONTTYPE);
        font.size = c.size;
        // A fresh control at 10 points for each case, so a call without size visibly leaves the
        // size at 10.
        QWidget control;
        QFont start = control.font();
        start.setPointSize(10);
        control.setFont(start);
        TCharactersTab::SetInterfaceFont(&control, font_basicsU::THAI_CHARS, c.withSize);
        EXPECT_EQ(control.font().family(), QString::fromLatin1(c.family)) << c.fonts << " " << int(c.size);
        EXPECT_EQ(control.font().pointSize(), c.points) << c.fonts << " " << int(c.size);
    }
    thai = installed;
}

TEST(CharactersTab, SmallTextRoutines)
{
    EXPECT_EQ(CodePointToString(0x416), QString(QChar(0x416)));
    // Only a code point that fits in one UTF-16 unit comes back as itself; 0x1F600 gives "?".
    EXPECT_EQ(CodePointToString(0x1F600), QStringLiteral("?"));

    const struct { const char *text; bool found; const char *contents; } tags[] = {
        {"a <b> x </b> c", true, " x "},
        {"</b> <b>x", false, ""},
        {"<b>no end", false, ""},
        {"<b></b>", true, ""},
    };
    for (const auto &t : tags) {
        bool found = true;
        // Both outputs start with other values, so each case proves they are written, also when
        // nothing is found.
        QString contents = QStringLiteral("junk");
        ExtractTagContents(QStringLiteral("b"), QString::fromLatin1(t.text), found, contents);
        EXPECT_EQ(found, t.found) << t.text;
        EXPECT_EQ(contents, QString::fromLatin1(t.contents)) << t.text;
    }
    bool found = false;
    QString contents;
    // The trimmed variant strips the spaces around the contents.
    ExtractTrimmedTagContents(QStringLiteral("b"), QStringLiteral("<b> x </b>"), found, contents);
    EXPECT_EQ(contents, QStringLiteral("x"));

    // The number goes in at its place in ascending order: 50 is appended, 5 is put first, and 20,
    // already present, is not added a second time.
    const struct { int number; const char *after; } numbers[] = {
        {30, "10,20,30,40"}, {50, "10,20,40,50"}, {20, "10,20,40"}, {5, "5,10,20,40"},
    };
    for (const auto &n : numbers) {
        QStringList items = {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("40")};
        AddNumberToItems(items, n.number);
        EXPECT_EQ(items.join(u','), QString::fromLatin1(n.after)) << n.number;
    }
}

// The pieces every settings page shares: the control bindings and their
// range errors, the level styling, safe selection, the column check list,
// the list message dialogue and the editor start.

#include "../framework/testtool/testtool_harness.h"

#include "Base_headingsu.h"
#include "Mykpsmall.h"
#include "QV5QuorvaneLemmatiser.h"
#include "SafeItemIndex.h"
#include "VEDRIX5.h"
#include "Wmessage.h"
#include "components_and_ControlsU.h"
#include "dialog_stuff.h"
#include "file_associationsU.h"
#include "Tag_settingsU.h"
#include "helper_boxes.h"
#include "qvtest.h"
#include "ruler_choicesU.h"
#include "settings_name_edits.h"
#include "settings_bindings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QDir>
#include <QMimeDatabase>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using settings_bindings::SettingsBindings;

namespace {

// Each test gets the shared state set up and reset to defaults, so values left by one test cannot
// reach the next.
class Shared : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3)) << VEDRIX5::LastError().toStdString();
        VEDRIX5::SetAllDefaults();
    }
};

}  // namespace

TEST_F(Shared, BindingsLoadValidateAndStoreEachKindOfControl)
{
    QWidget page;
    bool flag = true;
    qint64 whole = 7, spun = 3;
    double real = 0.5;
    QString text = QStringLiteral("abc");
    int combo = 1, radio = 2;
    // All controls are children of page, which deletes them. The group only collects the radio
    // buttons under ids 0 to 2.
    auto *check = new QCheckBox(&page);
    auto *wholeEdit = new QLineEdit(&page);
    auto *spin = new QSpinBox(&page);
    auto *realEdit = new QLineEdit(&page);
    auto *textEdit = new QLineEdit(&page);
    auto *box = new QComboBox(&page);
    box->addItems({QStringLiteral("a"), QStringLiteral("b")});
    QButtonGroup group;
    for (int i = 0; i < 3; ++i)
        group.addButton(new QRadioButton(&page), i);

    // Each Bind call pairs a control with a field name, a getter and a setter. Load calls the
    // getters, Validate checks the controls' text, and Store calls the setters.
    SettingsBindings b;
    b.BindCheck(check, QStringLiteral("Flag"), [&] { return flag; }, [&](bool v) { flag = v; });
    // The name given here starts each error message; 1 and 32767 are the inclusive limits.
    b.BindInt(wholeEdit, QStringLiteral("Minimum frequency"), 1, 32767, [&] { return whole; },
              [&](qint64 v) { whole = v; });
    b.BindInt(spin, QStringLiteral("Span"), 0, 25, [&] { return spun; }, [&](qint64 v) { spun = v; });
    b.BindDouble(realEdit, QStringLiteral("Maximum p"), 0.0, 1.0, [&] { return real; },
                 [&](double v) { real = v; });
    // The text may have at most 5 characters: "abcde" passes and "abcdef" fails.
    b.BindText(textEdit, QStringLiteral("Marker"), 5, [&] { return text; }, [&](const QString &v) { text = v; });
    b.BindIndex(box, QStringLiteral("Sort"), [&] { return combo; }, [&](int v) { combo = v; });
    // On a button group, the bound index is a button id, so the stored 2 checks the third radio
    // button.
    b.BindIndex(&group, QStringLiteral("Units"), [&] { return radio; }, [&](int v) { radio = v; });
    // FieldOf looks a control up and gives back the name it was bound with.
    EXPECT_EQ(b.FieldOf(spin), QStringLiteral("Span"));

    // Load copies each getter's value into its control: 7 becomes the text "7", and 2 checks
    // button id 2.
    b.Load();
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(wholeEdit->text(), QStringLiteral("7"));
    EXPECT_EQ(spin->value(), 3);
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(group.checkedId(), 2);

    // Each bad value names its field; nothing is stored while one is bad.
    const struct {
        // The edit that gets the bad text.
        QLineEdit *edit;
        // The text typed into it.
        const char *value;
        // The full message Validate must give, field name included.
        const char *error;
    } bad[] = {
        {wholeEdit, "0", "Minimum frequency: must be a whole number from 1 to 32767"},
        {wholeEdit, "32768", "Minimum frequency: must be a whole number from 1 to 32767"},
        {wholeEdit, "7.5", "Minimum frequency: must be a whole number from 1 to 32767"},
        {wholeEdit, "", "Minimum frequency: must be a whole number from 1 to 32767"},
        {realEdit, "1.5", "Maximum p: must be a number from 0 to 1"},
        {realEdit, "nan", "Maximum p: must be a number from 0 to 1"},
        {textEdit, "abcdef", "Marker: must be at most 5 characters long"},
    };
    // Each case reloads first, so only one edit holds a bad value at a time and the message names
    // that edit alone.
    for (const auto &c : bad) {
        b.Load();
        // The bad values cover just below and just above the range, a fraction, empty text, a
        // value out of the real range, "nan", and one character too many.
        c.edit->setText(QString::fromLatin1(c.value));
        QString error;
        EXPECT_FALSE(b.Validate(error)) << c.value;
        EXPECT_EQ(error, QString::fromLatin1(c.error));
    }

    b.Load();
    check->setChecked(false);
    // The surrounding spaces are accepted, and 32767, the upper limit itself, passes.
    wholeEdit->setText(QStringLiteral(" 32767 "));
    spin->setValue(25);
    realEdit->setText(QStringLiteral("0.05"));
    textEdit->setText(QStringLiteral("abcde"));
    box->setCurrentIndex(0);
    group.button(0)->setChecked(true);
    QString error;
    // Validate runs before Store. The setters are reached only after every control holds a valid
    // value.
    ASSERT_TRUE(b.Validate(error)) << error.toStdString();
    // Store calls every setter with its control's value, the radio group's checked id included.
    b.Store();
    EXPECT_FALSE(flag);
    EXPECT_EQ(whole, 32767);
    EXPECT_EQ(spun, 25);
    EXPECT_DOUBLE_EQ(real, 0.05);
    EXPECT_EQ(text, QStringLiteral("abcde"));
    EXPECT_EQ(combo, 0);
    EXPECT_EQ(radio, 0);

    // A stored index no item has shows no choice and stores nothing.
    combo = 9;
    radio = 9;
    // An index of 9 matches no combo item and no button id, so Load leaves the combo at -1 and no
    // button checked.
    b.Load();
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(group.checkedButton(), nullptr);
    // With nothing selected, Store leaves both fields at 9.
    b.Store();
    EXPECT_EQ(combo, 9);
    EXPECT_EQ(radio, 9);
}

TEST_F(Shared, LevelStylesKeepBasicControlsAndFollowTheLevel)
{
    using namespace components_and_ControlsU;
    QWidget form;
    auto *basic = new QWidget(&form);
    auto *marked = new QWidget(&form);
    // Marking a widget advanced also applies to its children, unless a child is marked basic
    // itself.
    MarkAdvanced(marked);
    auto *child = new QWidget(marked);
    auto *childBasic = new QWidget(marked);
    childBasic->setProperty(StyleProperty, BasicStyle);
    auto *four = new QWidget(&form);
    // A style name of four characters is expected to be styled as an advanced control not in use,
    // while the five-character ".abcd" is kept as set.
    four->setProperty(StyleProperty, QStringLiteral(".abc"));
    auto *five = new QWidget(&form);
    five->setProperty(StyleProperty, QStringLiteral(".abcd"));

    // At the simple level, ApplyFormStyles gives unmarked widgets the basic style, and advanced
    // ones the not-in-use style.
    VEDRIX5::SetSettingsSimple(true);
    ApplyFormStyles(&form);
    EXPECT_EQ(StyleNameOf(basic), BasicStyle);
    EXPECT_EQ(StyleNameOf(marked), AdvancedNotInUseStyle);
    EXPECT_EQ(StyleNameOf(child), AdvancedNotInUseStyle);
    EXPECT_EQ(StyleNameOf(childBasic), BasicStyle);
    EXPECT_EQ(StyleNameOf(four), AdvancedNotInUseStyle);
    EXPECT_EQ(StyleNameOf(five), QStringLiteral(".abcd"));

    VEDRIX5::SetSettingsSimple(false);
    // Going to the full level and calling ApplyInterfaceLevel restyles only the advanced widgets,
    // now as in use; basic ones keep their style.
    ApplyInterfaceLevel(&form);
    EXPECT_EQ(StyleNameOf(marked), AdvancedInUseStyle);
    EXPECT_EQ(StyleNameOf(child), AdvancedInUseStyle);
    EXPECT_EQ(StyleNameOf(basic), BasicStyle);
    EXPECT_EQ(StyleNameOf(childBasic), BasicStyle);
}

TEST_F(Shared, SafeSelectionAndTheColumnCheckList)
{
    QComboBox box;
    // On an empty combo, -1 stays -1.
    SafeItemIndex::SetItemIndexSafely(&box, -1);
    EXPECT_EQ(box.currentIndex(), -1);
    box.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    box.setCurrentIndex(2);
    // Index 5 on three items is out of range, so the combo falls back to item 0, not to the item 2
    // it held.
    SafeItemIndex::SetItemIndexSafely(&box, 5);
    EXPECT_EQ(box.currentIndex(), 0);
    SafeItemIndex::SetItemIndexSafely(&box, 1);
    EXPECT_EQ(box.currentIndex(), 1);
    // relation_statistic is read by the fill: the value 4 selects item 4 of the 6 choices.
    VEDRIX5::GetConcSaveRec()->relation_statistic = 4;
    dialog_stuff::FillMutualInfoCombo(&box);
    ASSERT_EQ(box.count(), 6);
    EXPECT_EQ(box.currentIndex(), 4);
    EXPECT_EQ(box.itemText(4), Wdef::MutualInfoChoices(4));
    QListWidget list;
    // On an empty list the row stays -1. On a filled list, -1 gives row 0 instead.
    SafeItemIndex::SetItemIndexSafely(&list, 0);
    EXPECT_EQ(list.currentRow(), -1);
    list.addItems({QStringLiteral("x"), QStringLiteral("y")});
    SafeItemIndex::SetItemIndexSafely(&list, -1);
    EXPECT_EQ(list.currentRow(), 0);

    // Builds n headings with captions "C0", "C1" and so on, and hints "h0", "h1" and so on.
    const auto headings = [](int n) {
        Wdef::TGrid_header_array h(n);
        for (int i = 0; i < n; ++i) {
            h[i].caption = QStringLiteral("C%1").arg(i);
            h[i].hint = QStringLiteral("h%1").arg(i);
        }
        return h;
    };
    QListWidget columns;
    // From 20 headings, 15 items are made: heading 0 is left out and the list stops at 15. The
    // predicate gets the heading's own index, so item 0 (heading 1) is unchecked and item 1
    // (heading 2) is checked.
    dialog_stuff::FillColumnCheckList(&columns, headings(20), [](int i) { return i % 2 == 0; });
    ASSERT_EQ(columns.count(), 15);
    EXPECT_EQ(columns.item(0)->text(), QStringLiteral("C1 (h1)"));
    EXPECT_EQ(columns.item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(columns.item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(columns.item(14)->text(), QStringLiteral("C15 (h15)"));
    // Three headings give two items, since the first is left out; the empty predicate is accepted.
    dialog_stuff::FillColumnCheckList(&columns, headings(3), {});
    EXPECT_EQ(columns.count(), 2);

    // A standard set, ticked by the tool's shared default columns.
    const Wdef::TGrid_header_array standard = Base_headingsu::StandardHeadings(0);
    ASSERT_GT(standard.size(), 2);
    // Every default column is ticked except column 2, which shows as item 1 because heading 0 is
    // left out.
    VEDRIX5::DefaultColumns(0).fill(true);
    VEDRIX5::DefaultColumns(0)[2] = false;
    dialog_stuff::FillColumnCheckList(&columns, 0, 0);
    // The item count is the standard set's size minus one, capped at 15.
    ASSERT_EQ(columns.count(), std::min<int>(15, int(standard.size()) - 1));
    EXPECT_EQ(columns.item(0)->text(), standard[1].caption + QStringLiteral(" (") + standard[1].hint + u')');
    EXPECT_EQ(columns.item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(columns.item(1)->checkState(), Qt::Unchecked);
}

TEST_F(Shared, ListMessageShowsTheCountFiftyEntriesAndEtc)
{
    const QString folder = qvtest::scratchDir() + QStringLiteral("/lists");
    QDir().mkpath(folder);
    // Writes n lines "word0000", "word0001" and so on, each ending in CR LF, as UTF-16 bytes; the
    // list then holds n entries.
    const auto listOf = [&](int n) {
        const QString file = folder + QStringLiteral("/stop%1.txt").arg(n);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QString text;
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("word%1\r\n").arg(i, 4, 10, QChar(u'0'));
        f.write(qvtest::Utf16Bytes(text, false));
        return file;
    };
    // The single-shot timer runs once the modal dialogue's event loop starts. It reads the lines
    // and the title, then accepts, so ShowListInMessageDialogue returns.
    const auto show = [](int kind) {
        QStringList lines;
        QString caption;
        QTimer::singleShot(0, [&] {
            lines = Wmessage::WMessageDialogue->Lines();
            caption = Wmessage::WMessageDialogue->windowTitle();
            Wmessage::WMessageDialogue->accept();
        });
        const int count = Wmessage::ShowListInMessageDialogue(1, kind);
        return std::make_tuple(count, caption, lines);
    };
    // The counts cover the singular caption, exactly 50 entries, and more than 50.
    for (int n : {1, 50, 1051}) {
        ASSERT_TRUE(QV5QuorvaneLemmatiser::LoadedOne(1, listOf(n), QV5QuorvaneLemmatiser::lkStop, {}, {}, {}));
        const auto [count, caption, lines] = show(QV5QuorvaneLemmatiser::lkStop);
        EXPECT_EQ(count, n);
        if (n == 1)
            EXPECT_EQ(caption, QStringLiteral("1 stop-list entry found"));
        else
            EXPECT_TRUE(caption.endsWith(QStringLiteral(" stop-list entries found"))) << caption.toStdString();
        // Removing every non-digit from the caption's first word gives n back, even if the number
        // is shown with group separators.
        EXPECT_EQ(caption.section(u' ', 0, 0).remove(QRegularExpression(QStringLiteral("[^0-9]"))).toInt(), n);
        // At most 50 entries are listed, plus one "etc." line beyond that: 1051 entries give 51
        // lines and 50 give 50.
        EXPECT_EQ(lines.size(), std::min(n, 50) + (n > 50 ? 1 : 0));
        EXPECT_EQ(lines.first(), QStringLiteral("word0000"));
        EXPECT_EQ(lines.last() == QStringLiteral("etc."), n > 50);
    }
    // Nothing loaded: nothing shown.
    QV5QuorvaneLemmatiser::ClearOne(1, QV5QuorvaneLemmatiser::lkStop);
    // No timer is set here, so only a return with no dialogue lets this call finish, with a count
    // of 0.
    EXPECT_EQ(Wmessage::ShowListInMessageDialogue(1, QV5QuorvaneLemmatiser::lkStop), 0);
}

// The OK and Help row of the small dialogs: OK accepts, Help shows the
// dialog's context once (the message dialogue's is the one its message set).
TEST_F(Shared, OkAcceptsAndHelpShowsTheDialogsContextOnce)
{
    QList<int> shown;
    // The help hook is replaced by a recorder and put back at the end, so no help viewer opens.
    const auto saved = Mykpsmall::ShowHelpContextProc;
    Mykpsmall::ShowHelpContextProc = [&shown](int context) { shown << context; };
    file_associationsU::TFormFileAssociations associations;
    ruler_choicesU::TRulerChoicesDlg ruler;
    Wmessage::TWMessageDialogue message;
    // The message dialogue's context comes from SetParams, so its Help must show 4242.
    message.SetParams(4242, true, QStringLiteral("list"), false);
    const std::pair<QDialog *, int> cases[] = {{&associations, 4770}, {&ruler, 1260}, {&message, 4242}};
    for (const auto &[dialog, context] : cases) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        shown.clear();
        // Help is clicked before the dialog is opened; it must record the context exactly once.
        dialog->findChild<QPushButton *>(QStringLiteral("ButtonHelp"))->click();
        EXPECT_EQ(shown, QList<int>{context});
        // open() shows the dialog without a nested event loop, so OK can be clicked from here and
        // the result checked.
        dialog->open();
        dialog->findChild<QPushButton *>(QStringLiteral("ButtonOK"))->click();
        EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
        EXPECT_FALSE(dialog->isVisible());
    }
    Mykpsmall::ShowHelpContextProc = saved;
}

// The Tags page's Edit button as a desktop user has it: no VISUAL or
// EDITOR. The file itself goes to the desktop's application for plain text
// (a file that does not exist yet is made empty first); with no such
// application the user's editor runs in a terminal emulator; with neither,
// the user is told what to install or set, and no empty file is left behind.
TEST_F(Shared, EditButtonOpensAnEditorOrSaysWhatToSet)
{
    // The folder name holds a space, so paths with spaces are tested from the start.
    const QString folder = qvtest::scratchDir() + QStringLiteral("/edit here");
    QDir().mkpath(folder);
    VEDRIX5::SetUserReadWriteDir(folder);
    qunsetenv("VISUAL");
    // With VISUAL and EDITOR unset, the desktop's plain-text handler is the first choice.
    qunsetenv("EDITOR");
    const QString handled = qvtest::scratchDir() + QStringLiteral("/handler-record.txt");
    // The installed handler writes each path it is given into the record file, followed by a
    // newline.
    qvtest::InstallPlainTextHandler(handled);
    // Any message box shown while boxes lives is recorded, text and caption, instead of being
    // shown.
    TBoxes boxes;
    Tag_settingsU::TFormTagSettings tags;
    auto *edit = tags.findChild<QPushButton *>(QStringLiteral("ButtonTagFileEdit"));
    ASSERT_NE(edit, nullptr);

    // A tag file the desktop types as HTML is edited itself, as text.
    const QString tagFile = folder + QStringLiteral("/HTML.tag");
    {
        QFile f(tagFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html>\n<head><title>tags</title></head>\n");
    }
    // Checks the precondition: the desktop really types this file as HTML. Yet it still goes to
    // the plain-text handler.
    ASSERT_EQ(QMimeDatabase().mimeTypeForFile(tagFile).name(), QStringLiteral("text/html"));
    tags.ElFileNameEditTagInclude->setText(tagFile);
    edit->click();
    EXPECT_EQ(qvtest::waitForFileText(handled), tagFile + u'\n');

    // A name holding spaces, "$" and parentheses must reach the handler unchanged, and the missing
    // file is made with size 0.
    const QString file = folder + QStringLiteral("/my tags $(x).txt");
    tags.ElFileNameEditTagInclude->setText(file);
    QFile::remove(handled);
    edit->click();
    EXPECT_EQ(qvtest::waitForFileText(handled), file + u'\n');
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QFileInfo(file).size(), 0);

    // A bare name: the file in the user folder, not the working folder.
    tags.ElFileNameEditTagInclude->setText(QStringLiteral("bare tags.txt"));
    QFile::remove(handled);
    edit->click();
    // A bare name is resolved in the user folder, and no file is made in the working folder.
    EXPECT_EQ(qvtest::waitForFileText(handled), folder + QStringLiteral("/bare tags.txt\n"));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("bare tags.txt"))));

    // No name yet: a new empty text in the user folder.
    tags.ElFileNameEditTagInclude->clear();
    QFile::remove(handled);
    edit->click();
    // With no name, the new empty file is "new text.txt" in the user folder, and no message is
    // shown.
    EXPECT_EQ(qvtest::waitForFileText(handled), folder + QStringLiteral("/new text.txt\n"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();

    // The desktop has no application for plain text: $EDITOR runs, inside
    // the terminal emulator.
    qvtest::RemovePlainTextHandler();
    const QString record = qvtest::scratchDir() + QStringLiteral("/terminal-record.txt");
    const QString terminal = qvtest::scratchDir() + QStringLiteral("/fake-terminal");
    {
        QFile f(terminal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written whole, then renamed: the test sees all of it or nothing.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part'\n"
                               "mv '%1.part' '%1'\n").arg(record).toUtf8());
        f.close();
        // The owner's execute bit is added, so the file can be started as the terminal.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    qputenv("TERMINAL", terminal.toLocal8Bit());
    qputenv("EDITOR", "sh -n");  // never run: the fake terminal only records
    tags.ElFileNameEditTagInclude->setText(file);
    edit->click();
    EXPECT_EQ(qvtest::waitForFileText(record),
              QStringLiteral("-e\n%1\n-n\n%2\n").arg(QStandardPaths::findExecutable(QStringLiteral("sh")), file));
    EXPECT_TRUE(boxes.texts.isEmpty());

    // Neither an application nor a terminal: a message that says what to
    // install or set, and the empty file made for the editor is gone again.
    const QByteArray path = qgetenv("PATH");
    // With PATH set to the user folder, neither a plain-text application nor a terminal can be
    // found.
    qputenv("PATH", folder.toLocal8Bit());
    qunsetenv("TERMINAL");
    const QString unmade = folder + QStringLiteral("/not yet.txt");
    // Both a name of a file not yet made and an empty name must give the message.
    for (const QString &name : {unmade, QString()}) {
        boxes.texts.clear();
        tags.ElFileNameEditTagInclude->setText(name);
        edit->click();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.captions.last(), QStringLiteral("Quorvane Tools")) << "the suite's caption";
        for (const char *word : {"No text editor could be started", "VISUAL", "EDITOR", "plain text", "Install"})
            EXPECT_TRUE(boxes.texts[0].contains(QLatin1String(word))) << boxes.texts[0].toStdString();
    }
    // PATH is restored before the checks, so a failed check cannot leave it changed.
    qputenv("PATH", path);
    EXPECT_FALSE(QFileInfo::exists(unmade));
    // The empty name is checked as "new text 2.txt", since "new text.txt" was already made above.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/new text 2.txt")));
    EXPECT_TRUE(QFileInfo::exists(file)) << "a file the user had is never removed";
    // EDITOR was set to "sh -n" above and is unset again here.
    qunsetenv("EDITOR");
}

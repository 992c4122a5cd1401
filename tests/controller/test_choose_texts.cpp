// The Choose Texts window driven offscreen: browsing folders and a zip
// archive, storing, OK writing and announcing the exchange file, a tool told
// that its texts are chosen, and the commands the controller passes on.

#include "../framework/testtool/testtool_harness.h"

#include "Quorvane_file_chooseU.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "helper_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

using Quorvane_file_chooseU::TFormChooseTexts;

namespace {

QString makeCorpus()
{
    const QString root = qvtest::scratchDir() + QStringLiteral("/chooser corpus");
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/sub/deeper"));
    const std::pair<const char *, QByteArray> files[] = {
        {"/a.txt", "first text"}, {"/b with blanks.txt", "second"}, {"/c.xml", "<x/>"},
        {"/sub/d.txt", "in sub"}, {"/sub/deeper/e.txt", "deeper"},
    };
    for (const auto &[name, bytes] : files) {
        QFile f(root + QString::fromLatin1(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    qvtest::writeZip(root + QStringLiteral("/archive.zip"),
                     {{QStringLiteral("top.txt"), "top"}, {QStringLiteral("docs/inner.txt"), "inner text"}});
    return root;
}

int rowNamed(TFormChooseTexts &form, const QString &name)
{
    for (qsizetype i = 0; i < form.FListOfAFolder.Count(); ++i)
        if (form.FListOfAFolder.Item(i).Shortname == name)
            return int(i);
    return -1;
}

void highlight(TFormChooseTexts &form, const QStringList &names)
{
    form.ListView_Shell->clearSelection();
    for (const QString &name : names) {
        const int row = rowNamed(form, name);
        ASSERT_GE(row, 0) << name.toStdString();
        form.ListView_Shell->selectionModel()->select(
            form.ListView_Shell->model()->index(row, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void pressStoreButton(TFormChooseTexts &form)
{
    myElSplit3::TmyElSplitterHandle *bar = form.myElButtonedSplitter1->Bar();
    ASSERT_NE(bar, nullptr);
    const QRect button = bar->SnapButtonRect(true);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, button.center());
}

quint32 commandCode(const qvplatform::TMessage &m) { return quint32(m.WParam & 0xFFFF); }

}  // namespace

TEST(ChooseTexts, BrowseStoreOkPublishesAndTellsTheTool)
{
    testtool::Harness harness;
    Shellvar::CreateToolWindowLists();
    QStringList questions;
    Mykpsmall::MsgDlgHook = [&](const QString &text, const QString &, unsigned) {
        questions << text;
        return int(Mykpsmall::mrOK);
    };
    const QString root = makeCorpus();
    const qvplatform::HWND tool = harness.Launch(1);
    ASSERT_NE(tool, 0u);
    Shellvar::program_tool_windows[1]->AddAWindow(tool);

    TFormChooseTexts form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.SwitchToTool(1);
    ASSERT_NE(form.CurrentModel(), nullptr);
    EXPECT_EQ(VEDRIX5::GetTextsChosenFor(), 1);

    // Browse by the path box, store a file and a folder with its sub-folders.
    form.LMDShellComboBox1->setEditText(root);
    QTest::keyClick(form.LMDShellComboBox1, Qt::Key_Return);
    EXPECT_EQ(form.ShellFolder(), root);
    EXPECT_EQ(form.MaskText(), QStringLiteral("*.*"));
    EXPECT_GE(rowNamed(form, QStringLiteral("archive.zip")), 0);
    highlight(form, {QStringLiteral("b with blanks.txt"), QStringLiteral("sub")});
    pressStoreButton(form);
    EXPECT_EQ(form.CurrentModel()->FileCount(), 3);
    EXPECT_EQ(form.CurrentModel()->Folders(),
              (QStringList{root + QStringLiteral("/sub"), root + QStringLiteral("/sub/deeper"), root}));
    EXPECT_TRUE(questions.isEmpty()) << "no question without .zip files ticked";

    // Into the archive and its folder without directory entries; store a member.
    form.ListView_Shell->setCurrentIndex(form.ListView_Shell->model()->index(rowNamed(form, QStringLiteral("archive.zip")), 0));
    QTest::keyClick(form.ListView_Shell, Qt::Key_Return);
    EXPECT_TRUE(form.CheckBoxZipToo->isChecked());
    ASSERT_GE(rowNamed(form, QStringLiteral("docs")), 0);
    form.ListView_Shell->setCurrentIndex(form.ListView_Shell->model()->index(rowNamed(form, QStringLiteral("docs")), 0));
    form.ListView_ShellDblClick();
    highlight(form, {QStringLiteral("inner.txt")});
    pressStoreButton(form);
    ASSERT_EQ(form.CurrentModel()->FileCount(), 4);
    EXPECT_EQ(form.CurrentModel()->ZipEntryOf(3), 2);
    EXPECT_EQ(form.CurrentModel()->FullFilename(3), root + QStringLiteral("/archive.zip"));
    form.BackClick();
    form.BackClick();
    EXPECT_EQ(form.ZipDepth, 0);
    EXPECT_GE(rowNamed(form, QStringLiteral("a.txt")), 0);

    // OK: the exchange file is written, announced, and the tool is told.
    form.MemoNotes->setPlainText(QStringLiteral("a note"));
    form.ToolButtonClose->trigger();
    EXPECT_FALSE(form.isVisible());
    const QString exchange = form.CurrentModel()->TempFilename();
    EXPECT_EQ(VEDRIX5::GetChosenTextFilename(1), exchange);
    EXPECT_EQ(VEDRIX5::GetChosenTextFilesCount(1), 4);
    chosenfilesbaseU_new::TQVFileDetails back(false, 1);
    ASSERT_EQ(back.ReadFromFile(exchange), chosenfilesbaseU_new::tvl_dat);
    EXPECT_EQ(back.FileCount(), 4);
    EXPECT_EQ(QStringList(back.Notes()), QStringList{QStringLiteral("a note")});
    const bool told = testtool::Harness::WaitFor([&] {
        for (const auto &m : harness.Received(qvane_minimal::WM_TOOL_COMMAND))
            if (commandCode(m) == qvane_minimal::cmdTextsChosen)
                return true;
        return false;
    });
    EXPECT_TRUE(told) << "the tool did not receive 1241";

    Mykpsmall::MsgDlgHook = nullptr;
    Shellvar::FreeToolWindowLists();
}

TEST(ChooseTexts, AMemberThatCannotBeUnpackedToViewIsReported)
{
    Shellvar::CreateToolWindowLists();
    const QString root = makeCorpus();
    TFormChooseTexts form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.LMDShellComboBox1->setEditText(root);
    QTest::keyClick(form.LMDShellComboBox1, Qt::Key_Return);
    form.ListView_Shell->setCurrentIndex(
        form.ListView_Shell->model()->index(rowNamed(form, QStringLiteral("archive.zip")), 0));
    QTest::keyClick(form.ListView_Shell, Qt::Key_Return);
    highlight(form, {QStringLiteral("top.txt")});

    // The archive is damaged after it was listed: viewing the member says so.
    QFile archive(root + QStringLiteral("/archive.zip"));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write("no longer an archive");
    archive.close();
    TBoxes boxes(Mykpsmall::mrOK);
    form.ViewinNotepad1Click();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(archive.fileName())) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("cannot be read as a zip archive")))
        << boxes.texts[0].toStdString();
    Shellvar::FreeToolWindowLists();
}

TEST(ChooseTexts, ToolsKeepTheirChoicesAndReloadAndCommandsWork)
{
    testtool::Harness harness;
    Shellvar::CreateToolWindowLists();
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) { return int(Mykpsmall::mrOK); };
    const QString root = makeCorpus();
    TFormChooseTexts form;
    form.show();
    form.SwitchToTool(1);
    form.SetShellFolder(root);
    highlight(form, {QStringLiteral("a.txt")});
    form.StoreHighlighted();
    ASSERT_EQ(form.CurrentModel()->FileCount(), 1);

    // Another tool starts empty; coming back finds the first tool's choice.
    form.SwitchToTool(0);
    EXPECT_EQ(form.CurrentModel()->FileCount(), 0);
    EXPECT_EQ(VEDRIX5::GetTextsChosenFor(), 0);
    EXPECT_EQ(qvane_minimal::active_tool, 3) << "the controller's active tool is not the chooser's";
    form.SwitchToTool(1);
    EXPECT_EQ(form.CurrentModel()->FileCount(), 1);

    // OK with an empty list still writes and publishes a list of none.
    form.SwitchToTool(0);
    form.ToolButtonClose->trigger();
    EXPECT_EQ(VEDRIX5::GetChosenTextFilesCount(0), 0);
    EXPECT_EQ(VEDRIX5::GetChosenTextFilename(0), form.ChosenTexts[0]->TempFilename());

    // A tool that rewrote its exchange file asks for a reload (561).
    chosenfilesbaseU_new::TQVFileDetails other(false, 1);
    other.AddAFile(root + QStringLiteral("/a.txt"));
    other.AddAFile(root + QStringLiteral("/c.xml"));
    ASSERT_TRUE(other.SavedToTempFile());
    form.ReloadChosenFiles(1);
    EXPECT_EQ(form.ChosenTexts[1]->FileCount(), 2);

    // Favourites drop entries a tool did not find, and load back.
    form.SwitchToTool(1);
    form.ChosenTexts[1]->Files()[1]->data.wanted = Wdef::fw_not_found;
    const QString favourites = qvtest::scratchDir() + QStringLiteral("/favourites.dat");
    ASSERT_TRUE(form.SaveFavouritesTo(favourites, false));
    form.ClearAllClick();
    EXPECT_EQ(form.CurrentModel()->FileCount(), 0);
    EXPECT_EQ(form.LoadChosenFile(favourites), chosenfilesbaseU_new::tvl_dat);
    EXPECT_EQ(form.CurrentModel()->FileCount(), 1);

    // Command 1240 to the chooser's window shows it again.
    form.hide();
    qvane_minimal::active_tool = 1;
    ASSERT_TRUE(qvane_minimal::PostToolCommand(form.Handle, qvane_minimal::cmdChooseTexts));
    EXPECT_TRUE(testtool::Harness::WaitFor([&] { return form.isVisible(); }));
    qvane_minimal::active_tool = 3;

    Mykpsmall::MsgDlgHook = nullptr;
    Shellvar::FreeToolWindowLists();
}

TEST(ChooseTexts, ProjectModeStoresATextSetByItsLine)
{
    testtool::Harness harness;
    Shellvar::CreateToolWindowLists();
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) { return int(Mykpsmall::mrOK); };
    const QString root = makeCorpus();
    QFile sets(harness.programDir.path() + QStringLiteral("/corpus-based_learning_about_language_textfiles.txt"));
    ASSERT_TRUE(sets.open(QIODevice::WriteOnly));
    sets.write(("Set A: " + root + "/sub\r\nno folder here\r\n").toUtf8());
    sets.close();
    VEDRIX5::SetOstrel_PROJECT(true);
    TFormChooseTexts form;
    form.show();
    EXPECT_TRUE(form.PanelOstrelMain->isVisible());
    EXPECT_FALSE(form.myElButtonedSplitter1->isVisible());
    ASSERT_EQ(form.ListBoxOstrel->count(), 2);
    form.ListBoxOstrel->setCurrentRow(0);
    form.ListBoxOstrelClick();
    EXPECT_EQ(form.CurrentModel()->FileCount(), 2);
    EXPECT_EQ(form.LabelOstrel->text(), QStringLiteral("2 files in 2 folders"));
    VEDRIX5::SetOstrel_PROJECT(false);
    Mykpsmall::MsgDlgHook = nullptr;
    Shellvar::FreeToolWindowLists();
}

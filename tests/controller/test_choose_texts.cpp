// The Choose Texts window driven offscreen: browsing folders and a zip
// archive, storing, OK writing and announcing the exchange file, a tool told
// that its texts are chosen, and the commands the controller passes on.

#include "../framework/testtool/testtool_harness.h"

#include "Quorvane_file_chooseU.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "helper_boxes.h"
#include "helper_german_interface.h"
#include "qvlocalizer.h"
#include "window_sizes.h"

#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QComboBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QIcon>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>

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

// Opens the folder or archive of that name as a double click does.
void openRow(TFormChooseTexts &form, const QString &name)
{
    form.ListView_Shell->setCurrentIndex(form.ListView_Shell->model()->index(rowNamed(form, name), 0));
    form.ListView_ShellDblClick();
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

// What every test of the window needs: the stand-in tool harness, the
// tool window lists, and message boxes answered OK; all undone when the
// test ends, also when an assertion ends it early.
struct TChooserScene {
    testtool::Harness harness;
    TBoxes boxes{Mykpsmall::mrOK};
    TChooserScene() { Shellvar::CreateToolWindowLists(); }
    ~TChooserScene() { Shellvar::FreeToolWindowLists(); }
};

TEST(ChooseTexts, BrowseStoreOkPublishesAndTellsTheTool)
{
    TChooserScene scene;
    const QStringList &questions = scene.boxes.texts;
    const QString root = makeCorpus();
    const qvplatform::HWND tool = scene.harness.Launch(1);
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
    openRow(form, QStringLiteral("docs"));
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
        for (const auto &m : scene.harness.Received(qvane_minimal::WM_TOOL_COMMAND))
            if (commandCode(m) == qvane_minimal::cmdTextsChosen)
                return true;
        return false;
    });
    EXPECT_TRUE(told) << "the tool did not receive 1241";
}

TEST(ChooseTexts, AMemberThatCannotBeUnpackedToViewIsReported)
{
    TChooserScene scene;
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
    TBoxes &boxes = scene.boxes;
    boxes.texts.clear();
    form.ViewinNotepad1Click();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(archive.fileName())) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("cannot be read as a zip archive")))
        << boxes.texts[0].toStdString();
}

TEST(ChooseTexts, ToolsKeepTheirChoicesAndReloadAndCommandsWork)
{
    TChooserScene scene;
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

}

TEST(ChooseTexts, ProjectModeStoresATextSetByItsLine)
{
    TChooserScene scene;
    const QString root = makeCorpus();
    QFile sets(scene.harness.programDir.path() + QStringLiteral("/corpus-based_learning_about_language_textfiles.txt"));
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
}

// "Save" with a name typed without an extension: the file gets the type's
// extension, so that "Get" (which lists "*.dat") finds it again.
TEST(ChooseTexts, SavedFavouritesCanBeFoundAgain)
{
    TChooserScene scene;
    QStringList &said = scene.boxes.texts;
    const QString root = makeCorpus();
    const QString folder = qvtest::scratchDir() + QStringLiteral("/favourites here");
    QDir().mkpath(folder);
    VEDRIX5::SetUserReadWriteDir(folder);
    TFormChooseTexts form;
    form.show();
    form.SwitchToTool(1);
    form.SetShellFolder(root);
    highlight(form, {QStringLiteral("a.txt"), QStringLiteral("c.xml")});
    form.StoreHighlighted();
    ASSERT_EQ(form.CurrentModel()->FileCount(), 2);

    // Answers the next file dialog with name (typed as the user would).
    const auto answer = [](const QString &name) {
        auto step = std::make_shared<std::function<void(int)>>();
        *step = [step, name](int tries) {
            QTimer::singleShot(0, [step, name, tries] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return tries > 0 ? (*step)(tries - 1) : void();
                dialog->selectFile(name);
                QMetaObject::invokeMethod(dialog, "accept");
            });
        };
        (*step)(2000);
    };
    answer(folder + QStringLiteral("/my favourites"));
    form.ToolButtonSaveFavourites->trigger();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/my favourites.dat")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/my favourites")));

    form.ClearAllClick();
    answer(folder + QStringLiteral("/my favourites.dat"));
    said.clear();
    form.ToolButtonGetFavourites->trigger();
    EXPECT_EQ(form.CurrentModel()->FileCount(), 2) << said.join(u'|').toStdString();
}

// The file dialog of "Get" offers its types in the interface language.
TEST(ChooseTexts, FavouritesFileTypesComeInTheInterfaceLanguage)
{
    TChooserScene scene;
    const qvtest::TGermanInterface german(QStringLiteral("chooser-languages"),
                                          "[ResourceStrings]\n_QVFavouriteTextFiles=Lieblingstexte (*.dat)\n"
                                          "_QVSelfEditedTextFiles=Selbst bearbeitete Textdatei (*.txt)\n");
    ASSERT_TRUE(german.Switch());
    TFormChooseTexts form;
    form.show();
    form.SwitchToTool(1);
    QStringList filters;
    qvtest::AnswerNextFileDialog([&](QFileDialog *d) {
        filters = d->nameFilters();
        d->reject();
    });
    form.ToolButtonGetFavourites->trigger();
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Lieblingstexte (*.dat)"),
                                    QStringLiteral("Selbst bearbeitete Textdatei (*.txt)")}));
}

// The window opens wide enough for every tool bar (the advanced one too),
// and at the size the user gave it the last time.
TEST(ChooseTexts, OpensShowingEveryControlAndKeepsTheUsersSize)
{
    TChooserScene scene;
    const QString folder = qvtest::scratchDir() + QStringLiteral("/sizes");
    QDir().mkpath(folder);
    VEDRIX5::SetUserReadWriteDir(folder);
    QFile::remove(window_sizes::WindowSizesFileName());
    QSize given;
    {
        TFormChooseTexts form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.ToolButtonAdvanced->trigger();
        QCoreApplication::processEvents();
        // As wide as the widest tool bar needs, where the screen is that
        // wide; the zip and sub-folder options always in reach.
        const int screen = form.screen()->availableGeometry().width();
        EXPECT_TRUE(form.CheckBoxZipToo->isVisible());
        EXPECT_TRUE(form.ElCheckBoxSubFolders->isVisible());
        for (QToolBar *bar : form.findChildren<QToolBar *>()) {
            if (!bar->isVisible())
                continue;
            EXPECT_GE(form.frameGeometry().width(), std::min(bar->sizeHint().width(), screen));
            if (bar->sizeHint().width() > screen - (form.width() - bar->width()))
                continue;  // a screen too narrow for this bar
            for (QAction *a : bar->actions()) {
                QWidget *w = bar->widgetForAction(a);
                if (w && a->isVisible()) {
                    EXPECT_TRUE(w->isVisible()) << bar->objectName().toStdString() << ": "
                                                << a->text().toStdString() << " is folded away";
                }
            }
        }
        given = (form.size() - QSize(37, 23)).expandedTo(form.minimumSizeHint());
        form.resize(given);
        form.close();
    }
    TFormChooseTexts again;
    EXPECT_EQ(again.size(), given);
}

// "highlight all", then store: the status bar counts what is stored now,
// in words that agree with the numbers.
TEST(ChooseTexts, StatusBarCountsWhatWasJustStored)
{
    TChooserScene scene;
    const QString root = makeCorpus();
    TFormChooseTexts form;
    form.show();
    form.SwitchToTool(1);
    form.SetShellFolder(root + QStringLiteral("/sub"));
    EXPECT_EQ(form.StatusPanels[1]->text(), QStringLiteral("1 folder"));
    form.btnHighlightAll->trigger();
    form.StoreHighlighted();
    ASSERT_EQ(form.CurrentModel()->FileCount(), 1);
    EXPECT_TRUE(form.StatusPanels[3]->text().startsWith(QStringLiteral("1 file stored in 1 folder")))
        << form.StatusPanels[3]->text().toStdString();
    form.btnHighlightAll->trigger();
    form.SetShellFolder(root);
    form.btnHighlightAll->trigger();
    form.StoreHighlighted();
    EXPECT_TRUE(form.StatusPanels[3]->text().startsWith(
        QStringLiteral("%1 files stored in 2 folders").arg(form.CurrentModel()->FileCount())))
        << form.StatusPanels[3]->text().toStdString();
}

// Two members of one archive are told apart in the chosen list and in the
// list saved as text: each shows the archive and its own path inside it.
TEST(ChooseTexts, ZipMembersShowTheirOwnNames)
{
    TChooserScene scene;
    const QString root = makeCorpus();
    TFormChooseTexts form;
    form.show();
    form.SwitchToTool(1);
    form.SetShellFolder(root);
    openRow(form, QStringLiteral("archive.zip"));
    highlight(form, {QStringLiteral("top.txt")});
    form.StoreHighlighted();
    openRow(form, QStringLiteral("docs"));
    highlight(form, {QStringLiteral("inner.txt")});
    form.StoreHighlighted();
    ASSERT_EQ(form.CurrentModel()->FileCount(), 2);
    QStringList shown;
    for (int row = 0; row < 2; ++row)
        shown << form.ListViewStored->model()->index(row, 1).data().toString();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("archive.zip: docs/inner.txt"), QStringLiteral("archive.zip: top.txt")}));

    const QString text = qvtest::scratchDir() + QStringLiteral("/members.txt");
    ASSERT_TRUE(form.SaveFavouritesTo(text, true));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll().mid(2);
    const QString saved = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(saved.contains(root + QStringLiteral("/archive.zip: top.txt\r\n"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(root + QStringLiteral("/archive.zip: docs/inner.txt\r\n"))) << saved.toStdString();
}

// The folder view of the settings is the left list's view when the window
// opens; each view looks its own (icons large, small, none in the list
// view, details with columns), and Word and PDF files are ghosted.
TEST(ChooseTexts, FolderViewOptionIconsAndGhostedDocuments)
{
    TChooserScene scene;
    const QString root = makeCorpus();
    QFile pdf(root + QStringLiteral("/paper.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4");
    pdf.close();
    struct Case {
        int option;
        int style;
        int iconSize;
        bool icons;
        bool columns;
    };
    for (const Case c : {Case{1, 0, 32, true, false}, Case{2, 1, 16, true, false}, Case{3, 2, 16, false, false},
                         Case{4, 3, 16, true, true}}) {
        SCOPED_TRACE(c.option);
        VEDRIX5::SetOpenAndSaveDialogOption(c.option);
        TFormChooseTexts form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.LMDShellComboBox1->setEditText(root);
        QTest::keyClick(form.LMDShellComboBox1, Qt::Key_Return);
        EXPECT_EQ(form.ViewStyle(), c.style);
        EXPECT_EQ(form.ListView_Shell->iconSize(), QSize(c.iconSize, c.iconSize));
        EXPECT_EQ(form.ListView_Shell->isColumnHidden(1), !c.columns);
        QAbstractItemModel *model = form.ListView_Shell->model();
        for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("sub")})
            EXPECT_EQ(model->index(rowNamed(form, name), 0).data(Qt::DecorationRole).value<QIcon>().isNull(), !c.icons)
                << name.toStdString();
        if (c.icons) {
            const QIcon ghost = model->index(rowNamed(form, QStringLiteral("paper.pdf")), 0)
                                    .data(Qt::DecorationRole).value<QIcon>();
            const QIcon plain = QFileIconProvider().icon(QFileIconProvider::File);
            EXPECT_EQ(ghost.pixmap(16).toImage(), plain.pixmap(16, QIcon::Disabled).toImage());
        }
    }
    // With the desktop's default the view of the last session comes back.
    VEDRIX5::SetOpenAndSaveDialogOption(0);
    VEDRIX5::SetUserHasUsedQvane(true);
    VEDRIX5::SetFileChooseListStyle(1);
    {
        TFormChooseTexts form;
        form.show();
        EXPECT_EQ(form.ViewStyle(), 1);
        form.ViewOfShellChangeClick(2);
        EXPECT_EQ(VEDRIX5::GetFileChooseListStyle(), 2);
    }
}

// In project mode the text set named in the settings is chosen and
// confirmed as the window opens; closing brings the tool forward again, and
// the Help button shows the window's help page.
TEST(ChooseTexts, ProjectSetChosenAtOnceToolBroughtForwardAndHelp)
{
    TChooserScene scene;
    int helpShown = 0;
    Mykpsmall::ShowHelpContextProc = [&](int context) { helpShown = context; };
    const QString root = makeCorpus();
    QFile sets(scene.harness.programDir.path() + QStringLiteral("/corpus-based_learning_about_language_textfiles.txt"));
    ASSERT_TRUE(sets.open(QIODevice::WriteOnly));
    sets.write(("Set A: " + root + "\r\nSet B: " + root + "/sub\r\n").toUtf8());
    sets.close();
    QWidget toolWindow;
    const qvplatform::HWND tool = qvplatform::RegisterWindow(&toolWindow, [](qvplatform::TMessage &) {});
    VEDRIX5::SetActiveChildToolWindow(1, tool);
    VEDRIX5::SetOstrel_PROJECT(true);
    VEDRIX5::SetOstrel_PROJECT_Files(QStringLiteral("Set B"));
    {
        TFormChooseTexts form;
        form.show();
        EXPECT_EQ(form.ListBoxOstrel->currentRow(), 1);
        ASSERT_NE(form.CurrentModel(), nullptr);
        EXPECT_EQ(form.CurrentModel()->FileCount(), 2);
        form.ToolButtonHelp->trigger();
        EXPECT_EQ(helpShown, Quorvane_file_chooseU::HelpContextChooseTexts);
        // Confirmed as with OK: published, and the window closes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }));
        EXPECT_EQ(VEDRIX5::GetChosenTextFilesCount(1), 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return toolWindow.isVisible(); }));
    }
    qvplatform::UnregisterWindow(tool);
    VEDRIX5::SetOstrel_PROJECT_Files(QString());
    VEDRIX5::SetOstrel_PROJECT(false);
    Mykpsmall::ShowHelpContextProc = nullptr;
}

// The Name column of the left list is as wide as the longest name it shows,
// in every view style.
TEST(ChooseTexts, NameColumnFitsTheNames)
{
    TChooserScene scene;
    const QString root = makeCorpus();
    const QString longName = QStringLiteral("BNC World edition, spoken and written texts.txt");
    QFile text(root + u'/' + longName);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    for (const int option : {2, 4}) {
        SCOPED_TRACE(option);
        VEDRIX5::SetOpenAndSaveDialogOption(option);
        TFormChooseTexts form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.LMDShellComboBox1->setEditText(root);
        QTest::keyClick(form.LMDShellComboBox1, Qt::Key_Return);
        ASSERT_GE(rowNamed(form, longName), 0);
        EXPECT_GE(form.ListView_Shell->columnWidth(0),
                  form.ListView_Shell->fontMetrics().horizontalAdvance(longName));
    }
    VEDRIX5::SetOpenAndSaveDialogOption(0);
}

// A user folder whose name is near the shared state's limit makes the
// recent-texts file's name too long for it: the tool gets that list all the
// same, through the exchange file.
TEST(ChooseTexts, RecentTextsWhoseFileNameIsTooLongReachTheToolThroughTheExchangeFile)
{
    TChooserScene scene;
    const QString root = makeCorpus();
    const QString before = VEDRIX5::GetUserReadWriteDir();
    const auto putBack = qScopeGuard([&] { VEDRIX5::SetUserReadWriteDir(before); });
    QString user = qvtest::scratchDir() + QStringLiteral("/long user");
    QDir(user).removeRecursively();
    while (user.size() < VEDRIX5::FolderNameCapacity - 30)
        user += u'/' + QString(std::min<qsizetype>(200, VEDRIX5::FolderNameCapacity - 30 - user.size()), u'u');
    ASSERT_TRUE(QDir().mkpath(user));
    ASSERT_TRUE(VEDRIX5::SetUserReadWriteDir(user));
    const QString recent = chosenfilesbaseU_new::RecentTextsFilename(1, user);
    ASSERT_GT(recent.size(), VEDRIX5::Capacity::SetChosenTextFilename);
    chosenfilesbaseU_new::TQVFileDetails texts(false, 1);
    texts.AddAFile(root + QStringLiteral("/a.txt"));
    texts.AddAFile(root + QStringLiteral("/c.xml"));
    ASSERT_TRUE(texts.WriteToFile(recent));

    TFormChooseTexts form;
    form.SwitchToTool(1);
    ASSERT_EQ(form.CurrentModel()->FileCount(), 2);
    EXPECT_EQ(VEDRIX5::GetChosenTextFilename(1), form.CurrentModel()->TempFilename());
    EXPECT_EQ(VEDRIX5::GetChosenTextFilesCount(1), 2);
    chosenfilesbaseU_new::TQVFileDetails back(false, 1);
    ASSERT_EQ(back.ReadFromFile(VEDRIX5::GetChosenTextFilename(1)), chosenfilesbaseU_new::tvl_dat);
    EXPECT_EQ(back.FileCount(), 2);
    QDir(qvtest::scratchDir() + QStringLiteral("/long user")).removeRecursively();
}

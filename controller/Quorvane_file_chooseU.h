#pragma once
// The "Choose Texts" window: the user browses folders and zip archives on
// the left, stores files, folders and zip members for one tool at a time on
// the right, keeps favourites, and with OK hands the list to the tool through
// its exchange file and the shared state.
//
// One chosen-texts model per tool index; switching the tool box keeps each
// tool's choices. The tool chosen for is recorded with SetTextsChosenFor; the
// controller's active_tool (the tool that last announced itself) is left
// alone.

#include "allfiles_in_folderU.h"
#include "chosenfilesbaseU_new.h"
#include "chosenfoldersbaseU.h"
#include "Mykpsmall.h"
#include "myElSplit3.h"
#include "qvmessages.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeView;

namespace Quorvane_file_chooseU {

using chosenfilesbaseU_new::TQVFileDetails;
using chosenfilesbaseU_new::TVLFileReadMode;

class TFormChooseTexts;

// The left list's rows, asked for on demand.
class TShellListModel : public QAbstractTableModel {
public:
    explicit TShellListModel(TFormChooseTexts *form);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    void Reset();
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endResetModel;

private:
    TFormChooseTexts *fForm;
};

// The chosen list: the current tool's model.
class TStoredListModel : public QAbstractTableModel {
public:
    explicit TStoredListModel(TFormChooseTexts *form);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    void Reset();
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endResetModel;

private:
    TFormChooseTexts *fForm;
};

class TFormChooseTexts : public QWidget {
    Q_OBJECT
public:
    explicit TFormChooseTexts(QWidget *parent = nullptr);
    ~TFormChooseTexts() override;

    // ---- components (object names as the form-state files know them) -------
    QToolBar *ToolBarMain = nullptr, *ToolBarBelow = nullptr, *ToolBarAdvanced = nullptr;
    // The ".zip files" and "sub-folders" options, a row of their own under
    // the advanced tool bar, shown with it: a tool bar outside a main window
    // cannot unfold what does not fit, and these must never be out of reach.
    QToolBar *ToolBarOptions = nullptr;
    QAction *btnBrowse = nullptr, *btnBack = nullptr, *btnHighlightAll = nullptr,
            *ToolButtonAdvanced = nullptr, *ElToolButtonStop = nullptr, *ToolButtonClearAll = nullptr,
            *ToolButtonClose = nullptr, *ToolButtonHelp = nullptr, *ToolButtonSaveFavourites = nullptr,
            *ToolButtonGetFavourites = nullptr, *ToolButtonUnicodeTest = nullptr,
            *ToolButtonLargeIcons = nullptr, *ToolButtonSmallIcons = nullptr, *ToolButtonList = nullptr,
            *ToolButtonReport = nullptr, *ToolButton10 = nullptr, *ToolButtonViewNotepad = nullptr,
            *ToolButton11 = nullptr, *ToolButton12 = nullptr, *btnRandom = nullptr;
    QComboBox *FileSpecsComboBox1 = nullptr, *ComboBoxTool = nullptr, *LMDShellComboBox1 = nullptr;
    QCheckBox *CheckBoxZipToo = nullptr, *ElCheckBoxSubFolders = nullptr;
    QTreeView *ListView_Shell = nullptr, *ListViewStored = nullptr;
    QPlainTextEdit *MemoNotes = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    std::array<QLabel *, 4> StatusPanels{};
    myElSplit3::TmyElButtonedSplitter *myElButtonedSplitter1 = nullptr;
    QWidget *Splitter2 = nullptr;
    QMenu *PopupMenuShell = nullptr, *PopupMenuStored = nullptr;
    // Project mode: ready-made text sets ("name: folder" lines) instead of
    // browsing.
    QWidget *PanelOstrelMain = nullptr;
    QListWidget *ListBoxOstrel = nullptr;
    QLabel *LabelOstrel = nullptr;
    QAction *RandomSelection1 = nullptr;

    // ---- state ----------------------------------------------------------------
    chosenfoldersbaseU::TmyUnzip Unzipper;
    allfiles_in_folderU::TFileWideStringList FListOfAFolder;
    allfiles_in_folderU::TFileItem DoubleClickedShellItem;
    bool CurrentListviewIsShell = true;
    quint8 texts_chosen_for = 1;
    QString fSelectedZipFolder, current_folder, fSaveFilename;
    bool fbtnHighlightAllPressed = false;
    bool fReady = false;
    std::array<std::unique_ptr<TQVFileDetails>, 22> ChosenTexts;
    allfiles_in_folderU::win_filesort_type ShellSortColumn = allfiles_in_folderU::win_sort_nome;
    bool ShellSortDescending = false;
    bool StoredSortAscending = true;
    int ZipDepth = 0;
    // The window's own handle for commands from the controller and tools.
    qvplatform::HWND Handle = 0;

    // The model of the tool chosen for (nullptr when none yet).
    TQVFileDetails *CurrentModel() const;
    QString ShellFolder() const { return fShellFolder; }
    void SetShellFolder(const QString &folder);
    QString MaskText() const;

    void SwitchToTool(quint8 t);
    void ReloadChosenFiles(quint8 aTool);
    void UpdateFonts();
    void ShowFolder(const QString &f);
    void StoreHighlighted();
    void RefreshStoredList();
    void ShowStatus();
    // The status bar now, also while storing holds the window busy.
    void ShowStatusNow();
    TVLFileReadMode LoadChosenFile(const QString &fileName);
    // Saves the current list as favourites: plain list (".txt") or a
    // chosen-texts file. False after telling the user.
    bool SaveFavouritesTo(const QString &fileName, bool asPlainText);
    void OfferSample();
    // Shows the text sets of the project file instead of the browsing
    // controls, when the shared project mode is on and the file has lines.
    void EnterProjectMode();
    void ListBoxOstrelClick();

    // Handlers.
    void BackClick();
    void BrowseClick();
    void HighlightAllClick();
    void ButtonSplitter1ButtonPressed(bool isLeftButton);
    void ComboBoxToolSelect();
    void ClearPreviousClick();
    void ClearAllClick();
    void FileSpecsComboBoxOptionChanged();
    void FavouritesGetClick();
    void SaveFavouritesClick(bool asPlainText = false);
    void PrintStoredClick();
    void RandomSelectionClick();
    void RandomClick();
    void ToolButtonUnicodeTClick();
    void ToolButtonCheckFilesClick();
    void ToolButtonInternetClick();
    void ToolButtonAdvancedClick();
    void ToolButtonCloseClick();
    void ElToolButtonStopClick();
    void ViewClick();
    void ViewinNotepad1Click();
    // 0 large icons, 1 small icons, 2 list, 3 details.
    void ViewOfShellChangeClick(int style);
    int ViewStyle() const { return fViewStyle; }
    void ToolButtonHelpClick();
    void refresh1Click();
    void ListView_ShellDblClick();
    void ListView_ShellColumnClick(int column);
    void ListViewStoredColumnClick(int column);
    void ListViewStoredClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void FormCreate();
    void OnMessage(qvplatform::TMessage &m);
    void NewModelForTool(quint8 t);
    void LoadRecentTexts();
    // Writes the tool's texts to their exchange file and publishes it; a
    // failed write is named and nothing is published.
    void PublishThroughExchangeFile(quint8 tool, TQVFileDetails &texts);
    bool ToolQuestionOK();
    QList<int> HighlightedShellRows() const;
    QList<int> HighlightedStoredRows() const;
    // The file to view: the first highlighted one of the list last used;
    // zip members unpacked first. Empty when none.
    QStringList FilesToView(int most, bool unpackZips);
    void StoreZipFolder(const allfiles_in_folderU::TFileItem &item);
    void SetBusy(bool busy);
    // True while a list is being filled: nothing may then replace or
    // reorder a list.
    bool BusyFilling() const { return fBusy.busy(); }

    QString fShellFolder;
    TShellListModel *fShellModel = nullptr;
    TStoredListModel *fStoredModel = nullptr;
    QStringList fRefusedFolders;
    Mykpsmall::TReentryFlag fBusy;
    int fViewStyle = 3;
    bool fListingShell = false;  // the left list's rows are being made
    friend class TShellListModel;
    friend class TStoredListModel;
};

// Help page of the window and its tool bar.
constexpr int HelpContextChooseTexts = 1240;

// The controller's one chooser, created on first use.
TFormChooseTexts *Chooser();
// The chooser when it exists, else nullptr.
extern QPointer<TFormChooseTexts> FormChooseTexts;
void FreeChooser();

}  // namespace Quorvane_file_chooseU

/*
 * A window for choosing the text files each tool works on: the left list shows a folder on disk or
 * a level inside an archive, and the right list holds the files chosen for the current tool, with
 * a notes box under it. The two table models keep no rows of their own. TShellListModel reads the
 * form's FListOfAFolder and TStoredListModel reads the TQVFileDetails that CurrentModel returns,
 * so every change to either list is wrapped in that model's begin/end reset. ChosenTexts keeps one
 * chosen list per tool, made on the first switch to that tool and filled from the tool's
 * recent-texts file. Storing copies the highlighted left rows into the current list, and OK
 * publishes it through VEDRIX5's shared state before the close notifies the tool's window.
 */
#include "Quorvane_file_chooseU.h"

#include "Day_count.h"
#include "File_utils.h"
#include "Logging_utilities.h"
#include "My_types.h"
#include "Myfilestreamu.h"
#include "Qvane_error_dlgs.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "Wingenok.h"
#include "control_texts.h"
#include "file_editing.h"
#include "qvane_minimal.h"
#include "qvresourcestrings.h"
#include "window_sizes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvane_file_chooseU {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;
using namespace allfiles_in_folderU;
using qvane_minimal::TToolCommand;

// The single chooser window; QPointer turns null when the form is deleted, so Chooser builds a
// fresh one on the next call.
QPointer<TFormChooseTexts> FormChooseTexts;

// Makes the form only on first use, as a top-level window without a parent, and hands back the
// same instance afterwards.
TFormChooseTexts *Chooser()
{
    if (!FormChooseTexts)
        FormChooseTexts = new TFormChooseTexts;
    return FormChooseTexts;
}

// Deleting through data() is a no-op when no form exists; the QPointer clears itself once the form
// is gone.
void FreeChooser()
{
    delete FormChooseTexts.data();
}

namespace {

// The drag payload is only a marker: the drop does not read row numbers from it but stores
// whatever is highlighted in the left list at that moment.
const char kShellRowsMime[] = "application/x-quorvane-shell-rows";
// Tool numbers offered in the tool combo; FormCreate skips any whose Tool_Name is empty.
const quint8 kChooserTools[] = {0, 1, 2, 11, 13, 14, 15};

// "1 file", "2 files", "1 folder", "3 folders".
QString countFiles(qint64 n)
{
    // CountText picks the singular or plural resource string for n, giving "1 file" or "2 files".
    return Wingenok::CountText(RS::_QV1Text, RS::_QVNmanyFiles, n);
}
QString countFolders(qint64 n) { return Wingenok::CountText(RS::_QV1Folder, RS::_QVNFolders, n); }

// Folder rows get no size, so the Size column stays blank for them.
QString sizeText(const TFileItem &item)
{
    if (item.ItemType == tf_folder || item.ItemType == tf_folder_in_zip)
        return {};
    // Above 2 MiB the size is shown in whole megabytes, e.g. 3,500,000 bytes gives "3Mb"; from
    // 2049 bytes up to 2 MiB in whole kilobytes, e.g. 5000 gives "4Kb"; up to 2048 as plain bytes.
    // All divisions truncate.
    if (item.Size > 2097152)
        return QString::number(item.Size / 1048576) + QStringLiteral("Mb");
    if (item.Size <= 2048)
        return QString::number(item.Size);
    return QString::number(item.Size / 1024) + QStringLiteral("Kb");
}

QString attributesText(const TFileItem &item)
{
    // Archive marks come first, then R, H and A in that order, so a hidden read-only member of an
    // archive reads "ZRH" and a folder inside an archive starts with "ZF".
    QString s;
    if (item.ItemType == tf_folder_in_zip)
        s += QStringLiteral("ZF");
    else if (item.ItemType == tf_zip_file || item.ItemType == tf_file_in_zip || item.ItemType == tf_zip_in_zip)
        s += u'Z';
    if (item.Attributes & fa_readonly)
        s += u'R';
    if (item.Attributes & fa_hidden)
        s += u'H';
    if (item.Attributes & fa_archive)
        s += u'A';
    return s;
}

// Folders on disk and folders inside an archive both count as folders for icons, sizes,
// highlight-all and the status counts.
bool isFolderRow(const TFileItem &item) { return item.ItemType == tf_folder || item.ItemType == tf_folder_in_zip; }

// The desktop's icon for a row: one for folders, one for files. Word
// documents and PDF files are ghosted: they are texts only after a question.
QIcon rowIcon(const TFileItem &item)
{
    // Both statics live for the whole program: the cache holds at most three icons (folder,
    // ghosted file, plain file), so the provider is asked at most once per kind.
    static QFileIconProvider provider;
    static QHash<QString, QIcon> cache;
    const bool ghosted = item.WordDoc || item.PDFDoc;
    // The key stands for the row's kind, not its name, so all plain files share one icon.
    const QString key = isFolderRow(item) ? QStringLiteral("/") : ghosted ? QStringLiteral("~") : QStringLiteral(".");
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    QIcon icon = provider.icon(isFolderRow(item) ? QFileIconProvider::Folder : QFileIconProvider::File);
    if (ghosted) {
        // The ghosted icon is rebuilt from the disabled-mode pixmaps at 16 and 32 pixels, which
        // cover the small and large icon views.
        QIcon faded;
        for (const int size : {16, 32})
            faded.addPixmap(icon.pixmap(size, QIcon::Disabled));
        icon = faded;
    }
    cache.insert(key, icon);
    return icon;
}

}  // namespace

// ---------------------------------------------------------------- left list

TShellListModel::TShellListModel(TFormChooseTexts *form) : QAbstractTableModel(form), fForm(form) {}

// No rows while ShowFolder is listing: the listing yields to the event loop, and a view laid out
// at that moment must not read a half-built FListOfAFolder.
int TShellListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || fForm->fListingShell ? 0 : int(fForm->FListOfAFolder.Count());
}

// Five columns, matching the five header names and the five display cases in data().
int TShellListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 5; }

QVariant TShellListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const names[] = {"Name", "Size", "Type", "Modified", "Attributes"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 5)
        return QString::fromLatin1(names[section]);
    return {};
}

// Returns nothing for invalid indexes, during a listing, and for rows past the end of the list,
// which can happen while a view still holds rows from an older listing.
QVariant TShellListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || fForm->fListingShell || index.row() >= fForm->FListOfAFolder.Count())
        return {};
    const TFileItem &item = fForm->FListOfAFolder.Item(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return item.Shortname;
        case 1: return sizeText(item);
        case 2: return item.TypeName;
        case 3:
            // A zero ModDate means no date and shows as blank; otherwise it is milliseconds since
            // the epoch, shown in the locale's short date-time format.
            return item.ModDate == 0 ? QString()
                                     : QLocale().toString(QDateTime::fromMSecsSinceEpoch(item.ModDate),
                                                          QLocale::ShortFormat);
        // The attributes column is the only one built from several fields of the item.
        case 4: return attributesText(item);
        }
    } else if (role == Qt::DecorationRole) {
        // The list view shows names only; the icon views and details show icons.
        if (index.column() == 0 && fForm->ViewStyle() != 2)
            return rowIcon(item);
    } else if (role == Qt::ForegroundRole) {
        // Archives, members of archives and encrypted files are drawn in red in every column.
        if (item.ItemType == tf_zip_file || item.ItemType == tf_file_in_zip || item.Encrypted)
            return QColor(Qt::red);
        // Read-only files are greyed in the detail columns only; the name column keeps its normal
        // colour.
        if (index.column() > 0 && (item.Attributes & fa_readonly))
            return QColor(Qt::gray);
    } else if (role == Qt::FontRole) {
        // Strike-out marks Word documents and hidden files in every column, but PDF files only in
        // the detail columns, so a PDF name stays readable.
        if (item.WordDoc || (item.Attributes & fa_hidden) || (item.PDFDoc && index.column() > 0)) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
    } else if (role == Qt::TextAlignmentRole && index.column() == 1) {
        // Sizes are right-aligned so their digits line up.
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

// Every row can be dragged, folders too, since StoreHighlighted also stores folder contents.
Qt::ItemFlags TShellListModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
}

QStringList TShellListModel::mimeTypes() const { return {QString::fromLatin1(kShellRowsMime)}; }

// The index list is ignored; the payload is always the same marker, and the drop target reads the
// current selection instead.
QMimeData *TShellListModel::mimeData(const QModelIndexList &) const
{
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kShellRowsMime), QByteArray("rows"));
    return data;
}

// An empty reset brackets nothing: it only makes the views ask for rows and data again.
void TShellListModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------- chosen list

TStoredListModel::TStoredListModel(TFormChooseTexts *form) : QAbstractTableModel(form), fForm(form) {}

// No rows when the current tool has no list yet, so the right view stays empty until SwitchToTool
// makes one.
int TStoredListModel::rowCount(const QModelIndex &parent) const
{
    const TQVFileDetails *m = fForm->CurrentModel();
    return parent.isValid() || !m ? 0 : int(m->FileCount());
}

int TStoredListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 6; }

QVariant TStoredListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Asked at every paint of the header: only the section's own text is
    // looked up.
    static const qvlocalizer::TResourceString *const names[] = {&RS::_QVFolder,  &RS::_QVFilename,
                                                                &RS::_QVSize,    &RS::_QVWords,
                                                                &RS::_QVUnicode, &RS::_QVWanted};
    // Six names in the order of the six columns that data() fills.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 6)
        return Text(*names[section]);
    return {};
}

QVariant TStoredListModel::data(const QModelIndex &index, int role) const
{
    const TQVFileDetails *m = fForm->CurrentModel();
    // While the list's Sorting flag is set every cell is empty, so a repaint during a sort does
    // not read rows that are being moved.
    if (!m || m->Sorting || !index.isValid() || index.row() >= m->FileCount())
        return {};
    // Rows index the list's file records directly; the row checks above keep the size_t cast in
    // range.
    const Wdef::TChosenFile_BaseRec &d = m->Files()[size_t(index.row())]->data;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        // The folder is stored as an index into the list's folder names, not as text on each file.
        case 0: return m->FolderName(d.folder_index);
        case 1: return m->ShownName(index.row());
        // From the size column on, the cells are numbers or states and are right-aligned below.
        case 2: return TQVFileDetails::SizeAsString(d.size);
        case 3: return TQVFileDetails::WordsAsString(d.words);
        case 4: return TQVFileDetails::KindAsString(d.kinds);
        case 5: return TQVFileDetails::WantedAsString(d.wanted);
        }
    } else if (role == Qt::TextAlignmentRole && index.column() >= 2) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

// Every row, and the empty area of the view, accepts a drop.
Qt::ItemFlags TStoredListModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
}

QStringList TStoredListModel::mimeTypes() const { return {QString::fromLatin1(kShellRowsMime)}; }

// Only the marker format is checked; the action, row, column and parent do not matter.
bool TStoredListModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const
{
    return data && data->hasFormat(QString::fromLatin1(kShellRowsMime));
}

bool TStoredListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                    const QModelIndex &parent)
{
    // The same check runs again here because a drop can arrive without a prior canDropMimeData
    // call.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The drop stores after the drag has ended.
    QMetaObject::invokeMethod(fForm, [form = fForm] { form->StoreHighlighted(); }, Qt::QueuedConnection);
    // True is returned before anything is stored, since the store runs later through the queued
    // call.
    return true;
}

void TStoredListModel::Reset()
{
    // Used after changes made outside begin/end pairs, so the views re-read the current list.
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------- the form

TFormChooseTexts::TFormChooseTexts(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // The object name identifies the window, and each control below gets one too.
    setObjectName(QStringLiteral("FormChooseTexts"));
    setWindowTitle(QStringLiteral("Choose Texts"));
    // The controls must exist first: FormCreate fills the combos, reads the tool bars' sizes and
    // lists the start folder into the left view.
    BuildControls();
    FormCreate();
}

TFormChooseTexts::~TFormChooseTexts()
{
    // The views ask their models, which read this form's lists: they go
    // first, while the form is still whole, not in QWidget's destructor.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    // The window is unregistered before the lists are freed, so no platform message reaches
    // OnMessage on a half-destroyed form.
    if (Handle)
        qvplatform::UnregisterWindow(Handle);
    // Each tool's list is freed in turn; the log line is written only for tools that had one.
    for (quint8 t = 0; t < ChosenTexts.size(); ++t) {
        if (ChosenTexts[t])
            Logging_utilities::LogIfKeeping(QStringLiteral("freeing ") + My_types::Tool_Name(t) +
                                            QStringLiteral(" chosen texts"));
        ChosenTexts[t].reset();
    }
}

void TFormChooseTexts::BuildControls()
{
    // No margins or spacing: the tool bars, splitter and status bar sit edge to edge.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Makes a named tool-bar action whose only text is the given string.
    const auto action = [](QToolBar *bar, const char *name, const QString &text) {
        // Its tool tip is its text (Qt's default), in the interface language too.
        QAction *a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };

    ToolBarMain = new QToolBar(this);
    ToolBarMain->setObjectName(QStringLiteral("ToolBarMain"));
    btnBrowse = action(ToolBarMain, "btnBrowse", QStringLiteral("browse for drive or folder"));
    btnBack = action(ToolBarMain, "btnBack", QStringLiteral("back"));
    btnHighlightAll = action(ToolBarMain, "btnHighlightAll", QStringLiteral("highlight all"));
    // The checked state is what HighlightAllClick reads to decide between highlighting every file
    // row and clearing the highlight.
    btnHighlightAll->setCheckable(true);
    ToolButtonHelp = action(ToolBarMain, "ToolButtonHelp", QStringLiteral("Help"));
    ToolButtonAdvanced = action(ToolBarMain, "ToolButtonAdvanced", QStringLiteral("show/hide advanced options"));
    ElToolButtonStop = action(ToolBarMain, "ElToolButtonStop", QStringLiteral("stop"));
    ToolButtonClearAll = action(ToolBarMain, "ToolButtonClearAll", QStringLiteral("Clear"));
    ToolButtonClose = action(ToolBarMain, "ToolButtonClose", QStringLiteral("OK"));
    layout->addWidget(ToolBarMain);

    ToolBarBelow = new QToolBar(this);
    ToolBarBelow->setObjectName(QStringLiteral("ToolBarBelow"));
    ToolButtonSaveFavourites = action(ToolBarBelow, "ToolButtonSaveFavourites", QStringLiteral("Save"));
    ToolButtonGetFavourites = action(ToolBarBelow, "ToolButtonGetFavourites", QStringLiteral("Get"));
    ToolButtonUnicodeTest = action(ToolBarBelow, "ToolButtonUnicodeTest", QStringLiteral("Test"));
    FileSpecsComboBox1 = new QComboBox(ToolBarBelow);
    FileSpecsComboBox1->setObjectName(QStringLiteral("FileSpecsComboBox1"));
    // Editable, so any mask can be typed; MaskText turns an empty entry into "*.*".
    FileSpecsComboBox1->setEditable(true);
    // FormCreate may append the saved default mask after these and then selects the last entry.
    FileSpecsComboBox1->addItems({QStringLiteral("*.txt"), QStringLiteral("*.htm;*.html"), QStringLiteral("*.xml"),
                                  QStringLiteral("*.*")});
    ToolBarBelow->addWidget(FileSpecsComboBox1);
    ComboBoxTool = new QComboBox(ToolBarBelow);
    ComboBoxTool->setObjectName(QStringLiteral("ComboBoxTool"));
    // The hint comes from the resource strings, so it follows the interface language.
    control_texts::SetHint(ComboBoxTool, qvresourcestrings::_QVHintToolYoureChoosingFor);
    ToolBarBelow->addWidget(ComboBoxTool);
    LMDShellComboBox1 = new QComboBox(ToolBarBelow);
    LMDShellComboBox1->setObjectName(QStringLiteral("LMDShellComboBox1"));
    // The typed folder is used only when Return is pressed in it (see the returnPressed
    // connection).
    LMDShellComboBox1->setEditable(true);
    LMDShellComboBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ToolBarBelow->addWidget(LMDShellComboBox1);
    layout->addWidget(ToolBarBelow);

    ToolBarAdvanced = new QToolBar(this);
    ToolBarAdvanced->setObjectName(QStringLiteral("ToolBarAdvanced"));
    ToolButtonLargeIcons = action(ToolBarAdvanced, "ToolButtonLargeIcons", QStringLiteral("large icons"));
    ToolButtonSmallIcons = action(ToolBarAdvanced, "ToolButtonSmallIcons", QStringLiteral("small icons"));
    ToolButtonList = action(ToolBarAdvanced, "ToolButtonList", QStringLiteral("list"));
    ToolButtonReport = action(ToolBarAdvanced, "ToolButtonReport", QStringLiteral("details"));
    ToolButton10 = action(ToolBarAdvanced, "ToolButton10", QStringLiteral("view in Viewer"));
    ToolButtonViewNotepad = action(ToolBarAdvanced, "ToolButtonViewNotepad", QStringLiteral("view in Notepad"));
    ToolButton11 = action(ToolBarAdvanced, "ToolButton11", QStringLiteral("check files exist"));
    ToolButton12 = action(ToolBarAdvanced, "ToolButton12", QStringLiteral("get from Internet"));
    btnRandom = action(ToolBarAdvanced, "btnRandom", QStringLiteral("random order"));
    // The advanced and options bars start hidden and are shown or hidden together by
    // ToolButtonAdvancedClick.
    ToolBarAdvanced->hide();
    layout->addWidget(ToolBarAdvanced);
    ToolBarOptions = new QToolBar(this);
    ToolBarOptions->setObjectName(QStringLiteral("ToolBarOptions"));
    CheckBoxZipToo = new QCheckBox(QStringLiteral(".zip files"), ToolBarOptions);
    CheckBoxZipToo->setObjectName(QStringLiteral("CheckBoxZipToo"));
    ToolBarOptions->addWidget(CheckBoxZipToo);
    ElCheckBoxSubFolders = new QCheckBox(QStringLiteral("sub-folders"), ToolBarOptions);
    ElCheckBoxSubFolders->setObjectName(QStringLiteral("ElCheckBoxSubFolders"));
    // Folders are stored with their sub-folders unless this is unchecked.
    ElCheckBoxSubFolders->setChecked(true);
    ToolBarOptions->addWidget(ElCheckBoxSubFolders);
    ToolBarOptions->hide();
    layout->addWidget(ToolBarOptions);

    myElButtonedSplitter1 = new myElSplit3::TmyElButtonedSplitter(Qt::Horizontal, this);
    myElButtonedSplitter1->setObjectName(QStringLiteral("myElButtonedSplitter1"));
    // The splitter's button is wired to StoreHighlighted, so pressing it stores the left list's
    // highlighted rows into the right list.
    myElButtonedSplitter1->SnapBottomRight = false;
    myElButtonedSplitter1->SetShowSnapButton(true);
    // A wider handle than usual leaves room for the splitter's button.
    myElButtonedSplitter1->setHandleWidth(14);
    // Both lists: flat, multi-select rows, a context menu.
    const auto list = [](QWidget *parent, const char *name, QAbstractItemModel *model) {
        auto *view = new QTreeView(parent);
        view->setObjectName(QString::fromLatin1(name));
        view->setModel(model);
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->header()->setSectionsClickable(true);
        return view;
    };
    fShellModel = new TShellListModel(this);
    ListView_Shell = list(myElButtonedSplitter1, "ListView_Shell", fShellModel);
    // The left list only gives rows and the right one only takes them, so a drag always goes from
    // disk or archive to the chosen list.
    ListView_Shell->setDragEnabled(true);
    ListView_Shell->setDragDropMode(QAbstractItemView::DragOnly);
    myElButtonedSplitter1->addWidget(ListView_Shell);

    auto *right = new QSplitter(Qt::Vertical, myElButtonedSplitter1);
    right->setObjectName(QStringLiteral("Splitter2"));
    Splitter2 = right;
    fStoredModel = new TStoredListModel(this);
    ListViewStored = list(right, "ListViewStored", fStoredModel);
    ListViewStored->setAcceptDrops(true);
    ListViewStored->setDragDropMode(QAbstractItemView::DropOnly);
    MemoNotes = new QPlainTextEdit(right);
    MemoNotes->setObjectName(QStringLiteral("MemoNotes"));
    right->addWidget(ListViewStored);
    right->addWidget(MemoNotes);
    // The chosen list takes the stretch weight of 4, so extra height goes to it rather than to the
    // notes box.
    right->setStretchFactor(0, 4);
    myElButtonedSplitter1->addWidget(right);
    layout->addWidget(myElButtonedSplitter1, 1);

    // The project panel replaces the browsing controls when EnterProjectMode finds a project file;
    // otherwise it stays hidden.
    PanelOstrelMain = new QWidget(this);
    PanelOstrelMain->setObjectName(QStringLiteral("PanelOstrelMain"));
    auto *project = new QHBoxLayout(PanelOstrelMain);
    ListBoxOstrel = new QListWidget(PanelOstrelMain);
    ListBoxOstrel->setObjectName(QStringLiteral("ListBoxOstrel"));
    LabelOstrel = new QLabel(QStringLiteral("Click in the list at the left to store texts."), PanelOstrelMain);
    LabelOstrel->setObjectName(QStringLiteral("LabelOstrel"));
    LabelOstrel->setWordWrap(true);
    project->addWidget(ListBoxOstrel, 1);
    project->addWidget(LabelOstrel, 1);
    PanelOstrelMain->hide();
    layout->addWidget(PanelOstrelMain, 1);
    connect(ListBoxOstrel, &QListWidget::itemClicked, this, &TFormChooseTexts::ListBoxOstrelClick);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // Each status panel is sized from a sample count: with a width of 80 pixels the file and
    // folder panels get 80, the highlight panel 120, and the last panel takes the rest.
    const int panelWidth = fontMetrics().horizontalAdvance(QStringLiteral("99,999 files"));
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i < 3)
            StatusPanels[i]->setMinimumWidth(i == 2 ? panelWidth * 3 / 2 : panelWidth);
        StatusBar1->addWidget(StatusPanels[i], i == 3 ? 1 : 0);
    }
    layout->addWidget(StatusBar1);

    PopupMenuShell = new QMenu(this);
    PopupMenuShell->setObjectName(QStringLiteral("PopupMenuShell"));
    connect(PopupMenuShell->addAction(QStringLiteral("view (Viewer)")), &QAction::triggered, this,
            &TFormChooseTexts::ViewClick);
    connect(PopupMenuShell->addAction(QStringLiteral("view (Notepad)")), &QAction::triggered, this,
            &TFormChooseTexts::ViewinNotepad1Click);
    // F5 is also handled by eventFilter, so it refreshes from either list.
    QAction *refresh = PopupMenuShell->addAction(QStringLiteral("refresh"));
    refresh->setShortcut(Qt::Key_F5);
    connect(refresh, &QAction::triggered, this, &TFormChooseTexts::refresh1Click);

    PopupMenuStored = new QMenu(this);
    PopupMenuStored->setObjectName(QStringLiteral("PopupMenuStored"));
    QAction *clearSelected = PopupMenuStored->addAction(QStringLiteral("clear selected from list"));
    // Delete and Shift+Delete are handled by eventFilter too when the chosen list has focus.
    clearSelected->setShortcut(Qt::Key_Delete);
    connect(clearSelected, &QAction::triggered, this, &TFormChooseTexts::ClearPreviousClick);
    QAction *clearAll = PopupMenuStored->addAction(QStringLiteral("clear all"));
    clearAll->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    connect(clearAll, &QAction::triggered, this, &TFormChooseTexts::ClearAllClick);
    connect(PopupMenuStored->addAction(QStringLiteral("view (Viewer)")), &QAction::triggered, this,
            &TFormChooseTexts::ViewClick);
    connect(PopupMenuStored->addAction(QStringLiteral("view (Notepad)")), &QAction::triggered, this,
            &TFormChooseTexts::ViewinNotepad1Click);
    // Random selection is shown only when the chosen list has focus as the menu opens (see its
    // customContextMenuRequested handler).
    RandomSelection1 = PopupMenuStored->addAction(QStringLiteral("random selection"));
    connect(RandomSelection1, &QAction::triggered, this, &TFormChooseTexts::RandomSelectionClick);
    QAction *print = PopupMenuStored->addAction(QStringLiteral("print"));
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(print, &QAction::triggered, this, &TFormChooseTexts::PrintStoredClick);
    // The same save path as the Save button, but with the plain-text filter preselected.
    connect(PopupMenuStored->addAction(QStringLiteral("save as text")), &QAction::triggered, this,
            [this] { SaveFavouritesClick(true); });
    connect(ListView_Shell, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenuShell->popup(ListView_Shell->viewport()->mapToGlobal(p)); });
    connect(ListViewStored, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        RandomSelection1->setVisible(ListViewStored->hasFocus());
        PopupMenuStored->popup(ListViewStored->viewport()->mapToGlobal(p));
    });

    connect(btnBrowse, &QAction::triggered, this, &TFormChooseTexts::BrowseClick);
    connect(btnBack, &QAction::triggered, this, &TFormChooseTexts::BackClick);
    connect(btnHighlightAll, &QAction::triggered, this, &TFormChooseTexts::HighlightAllClick);
    connect(ToolButtonHelp, &QAction::triggered, this, &TFormChooseTexts::ToolButtonHelpClick);
    connect(ToolButtonAdvanced, &QAction::triggered, this, &TFormChooseTexts::ToolButtonAdvancedClick);
    connect(ElToolButtonStop, &QAction::triggered, this, &TFormChooseTexts::ElToolButtonStopClick);
    // The Clear button deletes the highlighted chosen rows; ClearPreviousClick falls back to
    // clearing everything when none or all are highlighted.
    connect(ToolButtonClearAll, &QAction::triggered, this, &TFormChooseTexts::ClearPreviousClick);
    connect(ToolButtonClose, &QAction::triggered, this, &TFormChooseTexts::ToolButtonCloseClick);
    connect(ToolButtonSaveFavourites, &QAction::triggered, this, [this] { SaveFavouritesClick(false); });
    connect(ToolButtonGetFavourites, &QAction::triggered, this, &TFormChooseTexts::FavouritesGetClick);
    connect(ToolButtonUnicodeTest, &QAction::triggered, this, &TFormChooseTexts::ToolButtonUnicodeTClick);
    // Each view button passes its style number: 0 large icons, 1 small icons, 2 list, 3 details.
    const std::pair<QAction *, int> styles[] = {
        {ToolButtonLargeIcons, 0}, {ToolButtonSmallIcons, 1}, {ToolButtonList, 2}, {ToolButtonReport, 3}};
    for (const auto &[a, style] : styles)
        connect(a, &QAction::triggered, this, [this, style = style] { ViewOfShellChangeClick(style); });
    connect(ToolButton10, &QAction::triggered, this, &TFormChooseTexts::ViewClick);
    connect(ToolButtonViewNotepad, &QAction::triggered, this, &TFormChooseTexts::ViewinNotepad1Click);
    connect(ToolButton11, &QAction::triggered, this, &TFormChooseTexts::ToolButtonCheckFilesClick);
    connect(ToolButton12, &QAction::triggered, this, &TFormChooseTexts::ToolButtonInternetClick);
    connect(btnRandom, &QAction::triggered, this, &TFormChooseTexts::RandomClick);
    connect(FileSpecsComboBox1, &QComboBox::currentTextChanged, this,
            &TFormChooseTexts::FileSpecsComboBoxOptionChanged);
    // activated fires only on a choice made by the user, so SwitchToTool setting the current index
    // does not call back into itself.
    connect(ComboBoxTool, &QComboBox::activated, this, &TFormChooseTexts::ComboBoxToolSelect);
    connect(LMDShellComboBox1->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { SetShellFolder(LMDShellComboBox1->currentText()); });
    connect(ListView_Shell, &QAbstractItemView::doubleClicked, this, &TFormChooseTexts::ListView_ShellDblClick);
    connect(ListView_Shell->header(), &QHeaderView::sectionClicked, this,
            &TFormChooseTexts::ListView_ShellColumnClick);
    connect(ListViewStored->header(), &QHeaderView::sectionClicked, this,
            &TFormChooseTexts::ListViewStoredColumnClick);
    // Whichever list last changed its selection is where FilesToView takes files from.
    connect(ListView_Shell->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        CurrentListviewIsShell = true;
        ShowStatus();
    });
    connect(ListViewStored, &QAbstractItemView::clicked, this, &TFormChooseTexts::ListViewStoredClick);
    connect(ListViewStored->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { CurrentListviewIsShell = false; });
    // Either button side of the splitter stores the highlighted rows; which side it was is not
    // used.
    myElButtonedSplitter1->OnButtonPressed = [this](myElSplit3::TmyElButtonedSplitter *, bool isLeft) {
        ButtonSplitter1ButtonPressed(isLeft);
    };
    // Key presses in both lists go through eventFilter first.
    for (QWidget *w : {static_cast<QWidget *>(ListView_Shell), static_cast<QWidget *>(ListViewStored)})
        w->installEventFilter(this);
}

void TFormChooseTexts::FormCreate()
{
    // The handle ties platform messages for this window to OnMessage and is released in the
    // destructor.
    Handle = qvplatform::RegisterWindow(this, [this](qvplatform::TMessage &m) { OnMessage(m); });
    ElToolButtonStop->setVisible(false);
    // Clear stays disabled until something is stored or loaded.
    ToolButtonClearAll->setEnabled(false);
    // The tools texts are chosen for, by name.
    QList<std::pair<QString, quint8>> tools;
    // Tools are offered sorted by name; each item keeps its tool number as data for SwitchToTool
    // and findData.
    for (quint8 t : kChooserTools) {
        if (!My_types::Tool_Name(t).isEmpty())
            tools.append({My_types::Tool_Name(t), t});
    }
    std::sort(tools.begin(), tools.end());
    for (const auto &[name, t] : tools)
        ComboBoxTool->addItem(name, int(t));
    // No tool is selected yet; showEvent sees the -1 index and switches to the tool in
    // texts_chosen_for.
    ComboBoxTool->setCurrentIndex(-1);
    const QString specs = VEDRIX5::GetDefaultTextSpecs();
    // The saved default mask is added only when it is not already in the list.
    if (!specs.isEmpty() && FileSpecsComboBox1->findText(specs) < 0)
        FileSpecsComboBox1->addItem(specs);
    // These changes emit currentTextChanged while fReady is still false, so
    // FileSpecsComboBoxOptionChanged does not list a folder yet.
    FileSpecsComboBox1->setCurrentIndex(FileSpecsComboBox1->count() - 1);
    fReady = true;
    // The start folder falls back from the default text folder to the user's read-write folder and
    // then to the home folder, each used only if it exists.
    QString folder = VEDRIX5::GetDefaultTextDir();
    if (!File_utils::DriveAndFolderExist(folder))
        folder = VEDRIX5::GetUserReadWriteDir();
    if (!File_utils::DriveAndFolderExist(folder))
        folder = QDir::homePath();
    SetShellFolder(folder);
    UpdateFonts();
    // Wide enough for every tool bar, the advanced one too while it is
    // hidden: a tool bar outside a main window cannot unfold what it hides.
    QSize fits = sizeHint().expandedTo(QSize(900, 600));
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // The window is made at least as wide as its widest tool bar plus the layout margins, measured
    // even for the hidden ones.
    for (const QToolBar *bar : findChildren<QToolBar *>())
        fits.setWidth(std::max(fits.width(), bar->sizeHint().width() + margins.left() + margins.right()));
    // The computed size is passed as the size to fall back on.
    window_sizes::RestoreWindowSize(this, fits);
}

TQVFileDetails *TFormChooseTexts::CurrentModel() const
{
    // Null when texts_chosen_for is out of range or that tool has no list yet; callers must check.
    return texts_chosen_for < ChosenTexts.size() ? ChosenTexts[texts_chosen_for].get() : nullptr;
}

QString TFormChooseTexts::MaskText() const
{
    // An empty or blank mask means every file.
    const QString mask = FileSpecsComboBox1->currentText().trimmed();
    return mask.isEmpty() ? QStringLiteral("*.*") : mask;
}

void TFormChooseTexts::SetShellFolder(const QString &folder)
{
    // Paths are trimmed, given forward slashes and cleaned, e.g. "C:\texts\.\old\..\" becomes
    // "C:/texts"; an empty result changes nothing.
    QString f = QDir::cleanPath(QDir::fromNativeSeparators(folder.trimmed()));
    if (f.isEmpty())
        return;
    fShellFolder = f;
    // Choosing a disk folder always leaves any archive being browsed.
    ZipDepth = 0;
    fSelectedZipFolder.clear();
    // The combo text is set only when it differs, so a path the user just typed and confirmed is
    // not written over.
    if (LMDShellComboBox1->currentText() != f)
        LMDShellComboBox1->setEditText(f);
    ShowFolder(File_utils::IncludeTrailingPathDelimiter(f));
}

void TFormChooseTexts::OnMessage(qvplatform::TMessage &m)
{
    TToolCommand command;
    // Only tool commands that decode are handled; other messages are ignored.
    if (m.Msg != qvane_minimal::WM_TOOL_COMMAND || !qvane_minimal::DecodeToolCommand(m, command))
        return;
    // A choose-texts command brings the window up on the tool that is active at that moment.
    if (command.code == qvane_minimal::cmdChooseTexts) {
        show();
        SwitchToTool(qvane_minimal::active_tool);
        raise();
        activateWindow();
    }
}

void TFormChooseTexts::UpdateFonts()
{
    const Wdef::text_settings_rec32 *settings = VEDRIX5::GetTextSettings();
    if (!settings)
        return;
    // The font name is a null-terminated UTF-16 string in the settings; at most its first 101
    // characters are used as the family.
    const char16_t *name = settings->current_language.font.name;
    const QString family = QString::fromUtf16(name, std::char_traits<char16_t>::length(name)).left(101);
    // With no family in the settings the current fonts stay as they are.
    if (family.isEmpty())
        return;
    for (QWidget *w : {static_cast<QWidget *>(StatusBar1), static_cast<QWidget *>(MemoNotes),
                       static_cast<QWidget *>(ListView_Shell), static_cast<QWidget *>(ListViewStored)}) {
        QFont f = w->font();
        f.setFamily(family);
        w->setFont(f);
    }
}

// ---------------------------------------------------------------- tools

void TFormChooseTexts::NewModelForTool(quint8 t)
{
    // Each new list writes its progress (archive counts, percentages, folder names) into the last
    // status panel; the last constructor argument is a callback that throws when it is called.
    auto model = std::make_unique<TQVFileDetails>(false, t, nullptr,
                                                  [](void *) { throw std::out_of_range("Text filename handling error"); });
    model->OnZipRead = [this](qint64 count, qint64) { StatusPanels[3]->setText(QString::number(count)); };
    model->OnFilesPercent = [this](int percent) { StatusPanels[3]->setText(QStringLiteral("%1%").arg(percent)); };
    model->OnFolder = [this](const QString &folder) { StatusPanels[3]->setText(folder); };
    // Refused folders are collected without duplicates and reported once StoreHighlighted has
    // finished.
    model->OnRefusedFolder = [this](const QString &folder) {
        if (!fRefusedFolders.contains(folder))
            fRefusedFolders << folder;
    };
    // Replacing the unique_ptr frees the old list, so when it is the list the right view shows,
    // the view must be reset around the swap.
    fStoredModel->beginResetModel();
    ChosenTexts[t] = std::move(model);
    fStoredModel->endResetModel();
}

void TFormChooseTexts::SwitchToTool(quint8 t)
{
    // While something is being filled or stored, the tool cannot change under it.
    if (BusyFilling())
        return;
    if (t >= ChosenTexts.size())
        return;
    const int item = ComboBoxTool->findData(int(t));
    // Nothing to do when the combo, texts_chosen_for and the list already agree.
    if (ComboBoxTool->currentIndex() == item && item >= 0 && texts_chosen_for == t && ChosenTexts[t])
        return;
    // A tool that is not in the combo leaves the combo with no selection (index -1).
    ComboBoxTool->setCurrentIndex(item);
    const quint8 previous = texts_chosen_for;
    // CurrentModel depends on texts_chosen_for, so the view is reset around the change.
    fStoredModel->beginResetModel();
    texts_chosen_for = t;
    fStoredModel->endResetModel();
    VEDRIX5::SetTextsChosenFor(t);
    const bool fresh = !ChosenTexts[t];
    // A tool seen for the first time gets a new list, filled from its recent-texts file if there
    // is one.
    if (fresh) {
        NewModelForTool(t);
        LoadRecentTexts();
    }
    MemoNotes->setPlainText(CurrentModel()->Notes().join(u'\n'));
    const TQVFileDetails *before = previous < ChosenTexts.size() ? ChosenTexts[previous].get() : nullptr;
    // The sample is offered only when the new list is empty and either it is new or the tool
    // switched from was empty too, so a user who has just chosen texts elsewhere is not offered
    // it.
    if (CurrentModel()->FileCount() == 0 && (fresh || !before || before->FileCount() == 0))
        OfferSample();
    RefreshStoredList();
    ShowStatus();
}

void TFormChooseTexts::ComboBoxToolSelect()
{
    const QVariant tool = ComboBoxTool->currentData();
    // An invalid item (no selection) is ignored.
    if (tool.isValid())
        SwitchToTool(quint8(tool.toInt()));
}

void TFormChooseTexts::LoadRecentTexts()
{
    if (!CurrentModel())
        return;
    // Each tool has its own recent-texts file in the user's read-write folder, and it becomes the
    // name Save starts from.
    fSaveFilename = chosenfilesbaseU_new::RecentTextsFilename(texts_chosen_for, VEDRIX5::GetUserReadWriteDir());
    // Only a file read in the program's own list format counts; a missing file or any other result
    // leaves the list as it is, and nothing is published.
    if (!File_utils::DriveAndFileExist(fSaveFilename) ||
        LoadChosenFile(fSaveFilename) != chosenfilesbaseU_new::tvl_dat)
        return;
    // A name the shared state cannot hold (in a user folder whose name is
    // near its limit) reaches the tool as OK's list does.
    if (!VEDRIX5::SetChosenTextFiles(texts_chosen_for, fSaveFilename, CurrentModel()->FileCount()))
        PublishThroughExchangeFile(texts_chosen_for, *CurrentModel());
}

// The temporary exchange file carries the list to the tool when a file name cannot; a failed write
// is reported and nothing is published.
void TFormChooseTexts::PublishThroughExchangeFile(quint8 tool, TQVFileDetails &texts)
{
    // Published only after the write succeeded.
    if (texts.SavedToTempFile())
        VEDRIX5::SetChosenTextFiles(tool, texts.TempFilename(), texts.FileCount());
    else
        Qvane_error_dlgs::FailedToSave(texts.TempFilename());
}

void TFormChooseTexts::OfferSample()
{
    TQVFileDetails *m = CurrentModel();
    // The sample is offered only to a user who has not used the program yet.
    if (!m || VEDRIX5::GetUserHasUsedQvane())
        return;
    // With a German system locale the German sample and two extra lines of advice are used.
    const bool german = QLocale::system().language() == QLocale::German;
    const QString name = german ? QStringLiteral("Kinderrechtskonvention_Auszug.txt")
                                : QStringLiteral("Brellick Tale of 2 Cities chapter one.txt");
    const QString file = File_utils::IncludeTrailingPathDelimiter(VEDRIX5::GetDefaultTextDir()) + name;
    // Nothing is offered when the sample file is not in the default text folder.
    if (!File_utils::DriveAndFileExist(file))
        return;
    Wdef::TChosenFile_BaseRec d;
    d.date = Day_count::FileAgeAsDayCount(file);
    d.size = File_utils::FileSize(file);
    d.short_name = name;
    // The sample is added by name and folder like any stored file; the notes box tells the user it
    // was added.
    m->AddIfNotInAlready(d, QFileInfo(file).absolutePath());
    QStringList lines{Text(RS::_QVAutomaticallyLoaded).arg(name)};
    if (german)
        lines << Text(RS::_QVToChooseTheRightLanguage) << Text(RS::_QVSettingsTextAndLanguages);
    MemoNotes->setPlainText(lines.join(u'\n'));
    RefreshStoredList();
    ShowStatus();
}

void TFormChooseTexts::ReloadChosenFiles(quint8 aTool)
{
    // A reload during filling is skipped so it does not replace rows being added.
    if (BusyFilling())
        return;
    if (aTool >= ChosenTexts.size() || !ChosenTexts[aTool])
        return;
    // Only the shown list needs the view reset; other tools' lists reload quietly.
    if (aTool == texts_chosen_for)
        fStoredModel->beginResetModel();
    ChosenTexts[aTool]->LoadedFromTempFile();
    if (aTool == texts_chosen_for)
        fStoredModel->endResetModel();
}

// ---------------------------------------------------------------- browsing

void TFormChooseTexts::ShowFolder(const QString &f)
{
    // current_folder is set even when the listing below is of an archive level.
    current_folder = f;
    // Whether an archive is being shown depends on the last double-clicked item together with
    // ZipDepth.
    const bool inZip = DoubleClickedShellItem.ItemType == tf_zip_file ||
                       DoubleClickedShellItem.ItemType == tf_folder_in_zip;
    fShellModel->beginResetModel();
    // The listing yields; a view laid out meanwhile sees no rows.
    fListingShell = true;
    if (inZip && ZipDepth > 0)
        ListZipLevel(DoubleClickedShellItem.ItemType == tf_zip_file ? zipinfo_rec{} : DoubleClickedShellItem.ZipRec,
                     Unzipper, FListOfAFolder);
    else
        ListFolder(f, MaskText(), lf_files | lf_folders | lf_hidden, FListOfAFolder, ShellSortDescending,
                   ShellSortColumn, true);
    fListingShell = false;
    fShellModel->endResetModel();
    // The Name column as wide as the names it shows (at least its heading).
    ListView_Shell->resizeColumnToContents(0);
    ListView_Shell->clearSelection();
    // Folders are counted apart from the rest: 12 rows with 3 folders show "9 files" and "3
    // folders".
    const qsizetype files = FListOfAFolder.Count() - FListOfAFolder.folders;
    StatusPanels[0]->setText(countFiles(files));
    StatusPanels[1]->setText(countFolders(FListOfAFolder.folders));
}

void TFormChooseTexts::ListView_ShellDblClick()
{
    const QModelIndex current = ListView_Shell->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    const TFileItem item = FListOfAFolder.GetFileItem(row);
    const QString name = FListOfAFolder.Strings(row);
    // The old item is cleared first, so a double-click on a plain file leaves no archive item
    // behind.
    DoubleClickedShellItem = TFileItem{};
    // Opening an archive turns the archive box on, so the branch below is taken even if it was
    // off.
    if (item.ItemType == tf_zip_file)
        CheckBoxZipToo->setChecked(true);
    if (CheckBoxZipToo->isChecked() && item.ItemType == tf_zip_file) {
        // Opening an archive always starts at depth 1 on a newly built tree of its members.
        ZipDepth = 0;
        fSelectedZipFolder = name;
        Unzipper.BuildZipTree(name);
        DoubleClickedShellItem = item;
        ++ZipDepth;
        ShowFolder(name);
    } else if (CheckBoxZipToo->isChecked() && item.ItemType == tf_folder_in_zip) {
        fSelectedZipFolder = name;
        DoubleClickedShellItem = item;
        ++ZipDepth;
        ShowFolder(name);
    } else if (ZipDepth == 0 && item.ItemType == tf_folder) {
        DoubleClickedShellItem = item;
        SetShellFolder(name);
    }
    ShowStatus();
    ListView_Shell->clearSelection();
}

void TFormChooseTexts::BackClick()
{
    ListView_Shell->clearSelection();
    // Inside an archive Back goes up one level; outside it goes to the parent folder on disk.
    if (ZipDepth > 0) {
        --ZipDepth;
        const QString path = DoubleClickedShellItem.ZipRec.path;
        if (ZipDepth > 0 && DoubleClickedShellItem.ItemType == tf_folder_in_zip && !path.isEmpty()) {
            // Up one folder inside the archive.
            const QString parent = path.left(path.lastIndexOf(u'/', -2) + 1);
            TFileItem up;
            // An empty parent is listed as the archive itself, otherwise as a folder inside it
            // with its depth counted from its slashes ("a/" is level 1).
            up.ItemType = parent.isEmpty() ? tf_zip_file : tf_folder_in_zip;
            up.ZipRec.path = parent;
            up.ZipRec.level = int(parent.count(u'/'));
            DoubleClickedShellItem = up;
            // The shown name is the archive's name, plus "/a" for the parent "a/".
            fSelectedZipFolder = Unzipper.ArchiveName() + (parent.isEmpty() ? QString() : u'/' + parent.chopped(1));
            ShowFolder(fSelectedZipFolder);
        } else {
            // Leaving the archive's root goes back to the disk folder the archive lies in.
            ZipDepth = 0;
            DoubleClickedShellItem = TFileItem{};
            DoubleClickedShellItem.ItemType = tf_folder;
            ShowFolder(File_utils::IncludeTrailingPathDelimiter(fShellFolder));
        }
    } else {
        DoubleClickedShellItem = TFileItem{};
        DoubleClickedShellItem.ItemType = tf_folder;
        // Outside an archive Back is the parent folder of the folder shown.
        const QString parent = QFileInfo(fShellFolder).absolutePath();
        SetShellFolder(parent);
    }
    ShowStatus();
    if (ListView_Shell->isVisible())
        ListView_Shell->setFocus();
}

void TFormChooseTexts::BrowseClick()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, Text(RS::_QVSelectFolder), fShellFolder);
    if (!folder.isEmpty())
        SetShellFolder(folder);
}

void TFormChooseTexts::ListView_ShellColumnClick(int column)
{
    // Columns past the fourth index sort by the last key; clicking the same column again turns the
    // direction.
    const auto key = win_filesort_type(std::clamp(column, 0, 4));
    if (key == ShellSortColumn)
        ShellSortDescending = !ShellSortDescending;
    ShellSortColumn = key;
    const QModelIndex current = ListView_Shell->currentIndex();
    // The current row is remembered by name and found again after the re-sort, since its row
    // number changes.
    const QString selected = current.isValid() ? FListOfAFolder.Strings(current.row()) : QString();
    fShellModel->beginResetModel();
    FListOfAFolder.ReSort(ShellSortColumn, ShellSortDescending);
    fShellModel->endResetModel();
    if (!selected.isEmpty()) {
        const QModelIndex again = fShellModel->index(int(FListOfAFolder.IndexOf(selected)), 0);
        ListView_Shell->setCurrentIndex(again);
        ListView_Shell->scrollTo(again);
    }
}

void TFormChooseTexts::HighlightAllClick()
{
    fbtnHighlightAllPressed = btnHighlightAll->isChecked();
    {
        // Signals are blocked so highlighting every row does not call ShowStatus and set
        // CurrentListviewIsShell once per change; both are done once afterwards.
        const QSignalBlocker block(ListView_Shell->selectionModel());
        ListView_Shell->clearSelection();
        if (fbtnHighlightAllPressed) {
            QItemSelection selection;
            for (int row = 0; row < FListOfAFolder.Count(); ++row) {
                // Only file rows are highlighted; folders are never selected by highlight-all.
                if (!isFolderRow(FListOfAFolder.Item(row)))
                    selection.select(fShellModel->index(row, 0), fShellModel->index(row, 4));
            }
            ListView_Shell->selectionModel()->select(selection, QItemSelectionModel::Select);
        }
    }
    // With the selection signals blocked the view is not told of the change, so it is repainted by
    // hand.
    ListView_Shell->viewport()->update();
    ShowStatus();
}

void TFormChooseTexts::FileSpecsComboBoxOptionChanged()
{
    // A new mask relists the disk folder, but not during FormCreate and not while inside an
    // archive.
    if (fReady && ZipDepth == 0)
        ShowFolder(File_utils::IncludeTrailingPathDelimiter(fShellFolder));
}

void TFormChooseTexts::refresh1Click()
{
    // Refreshing inside an archive does nothing; only disk folders are read again.
    if (ZipDepth == 0)
        ShowFolder(File_utils::IncludeTrailingPathDelimiter(fShellFolder));
}

void TFormChooseTexts::ViewOfShellChangeClick(int style)
{
    // Large and small icons, list, details: the list shows its details only
    // in the last style.
    if (style < 0 || style > 3)
        return;
    fViewStyle = style;
    VEDRIX5::SetFileChooseListStyle(style);
    // Large icons are 32 pixels and every other style uses 16.
    const int iconSize = style == 0 ? 32 : 16;
    ListView_Shell->setIconSize(QSize(iconSize, iconSize));
    // Only the details style shows the size, type, date and attribute columns.
    for (int c = 1; c < 5; ++c)
        ListView_Shell->setColumnHidden(c, style != 3);
    // The name column's icons depend on the style (the list style shows none), so every row's icon
    // is asked for again.
    if (const int rows = fShellModel->rowCount({}); rows > 0)
        Q_EMIT fShellModel->dataChanged(fShellModel->index(0, 0), fShellModel->index(rows - 1, 0),
                                        {Qt::DecorationRole});
}

// ---------------------------------------------------------------- storing

QList<int> TFormChooseTexts::HighlightedShellRows() const
{
    // Rows come back sorted ascending, whatever order they were selected in.
    QList<int> rows;
    for (const QModelIndex &i : ListView_Shell->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<int> TFormChooseTexts::HighlightedStoredRows() const
{
    // Ascending order lets ClearPreviousClick walk them from the end so deletions do not shift the
    // rows still to go.
    QList<int> rows;
    for (const QModelIndex &i : ListViewStored->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TFormChooseTexts::ToolQuestionOK()
{
    // No question is asked when any tool window is open or the chosen tool has windows of its own.
    if (Shellvar::OpenToolWindowCount() > 0 ||
        (Shellvar::program_tool_windows[texts_chosen_for] &&
         Shellvar::program_tool_windows[texts_chosen_for]->Count() > 0))
        return true;
    // Otherwise the user confirms choosing texts for this tool; refusing returns focus to the tool
    // combo.
    if (Qvane_error_dlgs::ChoosingTextFilesForOK(My_types::Tool_Name(texts_chosen_for)) == Mykpsmall::mrOK)
        return true;
    ComboBoxTool->setFocus();
    return false;
}

void TFormChooseTexts::SetBusy(bool busy)
{
    // The stop button is shown only while busy; the override cursor is stacked, so each busy call
    // must be matched by one restore.
    ElToolButtonStop->setVisible(busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TFormChooseTexts::StoreZipFolder(const TFileItem &item)
{
    TQVFileDetails *m = CurrentModel();
    const QString archive = Unzipper.ArchiveName();
    const QString prefix = item.ZipRec.path;
    // The archive's rows are stored one by one: folders, and rows outside the folder's path, are
    // skipped.
    for (const chosenfoldersbaseU::TZipRow &row : Unzipper.ZipDetailsList) {
        if (row.folder || !row.info.path.startsWith(prefix))
            continue;
        // Without sub-folders only rows whose path is exactly the folder's count, so with prefix
        // "docs/" a row under "docs/old/" is left out.
        if (!ElCheckBoxSubFolders->isChecked() && row.info.path != prefix)
            continue;
        // The mask is matched against the last part of the member's name only.
        if (MaskText() != u"*.*" && !Perusedir::MatchesMask(row.name.section(u'/', -1), MaskText()))
            continue;
        Wdef::TChosenFile_BaseRec d;
        d.zip_entry = row.info.indexnum;
        d.date = row.modified ? Day_count::FileTimeToDayCount(row.modified) : 0;
        d.size = row.size;
        // Each member is stored under the archive's own name and folder, told apart by its entry
        // index.
        d.short_name = QFileInfo(archive).fileName();
        m->AddIfNotInAlready(d, QFileInfo(archive).absolutePath());
        // Yielding after each member keeps the window painting and lets the stop button be
        // clicked.
        Mykpsmall::MyYieldProcess();
    }
}

void TFormChooseTexts::StoreHighlighted()
{
    // The guard refuses a second entry while a store, test or check is running, e.g. from a drop
    // queued during a store.
    Mykpsmall::TReentryGuard guard(fBusy);
    if (!guard.entered())
        return;
    // With no list for the current tool, the chooser switches to tool 1 and stores nothing this
    // time.
    if (!CurrentModel()) {
        SwitchToTool(1);
        return;
    }
    if (!ToolQuestionOK())
        return;
    const QList<int> rows = HighlightedShellRows();
    // Folders are named in the question below, joined with commas.
    QStringList folders;
    for (int row : rows) {
        if (FListOfAFolder.Item(row).ItemType == tf_folder)
            folders << FListOfAFolder.Item(row).Shortname;
    }
    // The question is asked only when folders are highlighted and archives would be searched too.
    if (!folders.isEmpty() && CheckBoxZipToo->isChecked()) {
        QString question = MaskText() == u"*.*"
                               ? Text(RS::_QVStoreAllDir).arg(folders.join(u','))
                               : Text(RS::_QVStoreDir).arg(MaskText(), folders.join(u','));
        if (ElCheckBoxSubFolders->isChecked())
            question += u'\r' + Text(RS::_QVAndSubFolders);
        question += u'\r' + Text(RS::_QVAndZipFiles);
        if (Mykpsmall::MyPMsgDlg(question + u'?', windowTitle(), Mykpsmall::MB_OKCANCEL | Mykpsmall::MB_ICONQUESTION) !=
            Mykpsmall::mrOK)
            return;
    }
    // The busy cursor and stop button appear only when folders must be walked; single files are
    // quick.
    SetBusy(!folders.isEmpty());
    ToolButtonClearAll->setEnabled(false);
    QElapsedTimer clock;
    clock.start();
    fRefusedFolders.clear();
    const QString folder = TQVFileDetails::NormalisedFolder(fShellFolder);
    // The folder shown becomes the default text folder for later sessions.
    VEDRIX5::SetDefaultTextDir(folder);
    TQVFileDetails *m = CurrentModel();
    fStoredModel->beginResetModel();
    // The loop ends early once the list's Processing_Files flag is cleared, which lets a stop end
    // a long store.
    m->Processing_Files = true;
    try {
        for (int row : rows) {
            if (!m->Processing_Files)
                break;
            const TFileItem item = FListOfAFolder.GetFileItem(row);
            if (item.ItemType == tf_folder) {
                m->AddedFolderContents(folder + u'/' + item.Shortname, MaskText(), ElCheckBoxSubFolders->isChecked(),
                                       CheckBoxZipToo->isChecked());
            } else if (item.ItemType == tf_folder_in_zip) {
                StoreZipFolder(item);
            } else {
                // Word and PDF files are asked about one at a time; refusing skips just that file.
                if ((item.WordDoc || item.PDFDoc) &&
                    !Qvane_error_dlgs::AreYouSureYouWantTo(Text(RS::_QVIncludeDocs)))
                    continue;
                Wdef::TChosenFile_BaseRec d;
                d.date = item.ModDate ? Day_count::FileTimeToDayCount(item.ModDate) : 0;
                d.size = item.Size;
                // Members of an archive and archives inside an archive are stored under the outer
                // archive's name with their entry index.
                if (item.ItemType == tf_file_in_zip || item.ItemType == tf_zip_in_zip) {
                    const QFileInfo archive(Unzipper.ArchiveName());
                    d.zip_entry = item.ZipRec.indexnum;
                    d.short_name = archive.fileName();
                    m->AddIfNotInAlready(d, archive.absolutePath());
                } else {
                    d.short_name = item.Shortname;
                    m->AddIfNotInAlready(d, folder);
                }
            }
            Mykpsmall::MyYieldProcess();
        }
        // Duplicates are checked only when archive members were added.
        if (m->ZipsAdded() > 0)
            m->CheckDuplicates();
    } catch (...) {
        fStoredModel->endResetModel();
        SetBusy(false);
        throw;
    }
    fStoredModel->endResetModel();
    SetBusy(false);
    RefreshStoredList();
    ShowStatusNow();  // the new count, with every row still highlighted
    ToolButtonClearAll->setEnabled(m->FileCount() > 0);
    // A store over five seconds adds its time in whole seconds, e.g. 12,400 ms adds 12.
    if (clock.elapsed() > 5000)
        StatusPanels[3]->setText(StatusPanels[3]->text() + QStringLiteral(" (") +
                                 Text(RS::_QVTookNSeconds).arg(clock.elapsed() / 1000) + u')');
    // Folders the list refused while storing are reported in one message at the end.
    if (!fRefusedFolders.isEmpty())
        Qvane_error_dlgs::FoldersNotStored(fRefusedFolders);
}

void TFormChooseTexts::ButtonSplitter1ButtonPressed(bool) { StoreHighlighted(); }

void TFormChooseTexts::ElToolButtonStopClick()
{
    // Stopping asks the list to end its collecting; without a list there is nothing to stop.
    if (CurrentModel())
        CurrentModel()->StopCollecting();
}

// ---------------------------------------------------------------- the chosen list

void TFormChooseTexts::RefreshStoredList()
{
    // The total size of the chosen files is published each time the list is redrawn.
    fStoredModel->Reset();
    if (CurrentModel())
        VEDRIX5::SetTotalBytes(CurrentModel()->TotalBytes());
}

void TFormChooseTexts::ShowStatus()
{
    // Selecting every row one by one while busy would redraw it each time.
    if (fbtnHighlightAllPressed && fBusy.busy())
        return;
    ShowStatusNow();
}

void TFormChooseTexts::ShowStatusNow()
{
    // Only files are counted as highlighted; highlighted folders are left out.
    int highlighted = 0;
    for (int row : HighlightedShellRows()) {
        if (!isFolderRow(FListOfAFolder.Item(row)))
            ++highlighted;
    }
    StatusPanels[2]->setText(QString::number(highlighted) + u' ' + Text(RS::_QVHighLighted));
    const TQVFileDetails *m = CurrentModel();
    if (!m) {
        StatusPanels[3]->clear();
        Shellvar::chosen_texts_summary.clear();
        return;
    }
    const qint64 total = m->TotalBytes();
    // Up to 1 MiB the total is given in bytes, above it in whole kilobytes, e.g. 3,000,000 bytes
    // shows 2929.
    const QString size = total <= 1048576
                             ? Text(RS::_QVBytes).arg(Wingenok::IntToDecStr(total))
                             : Text(RS::_QVKBytes).arg(Wingenok::IntToDecStr(total / 1024));
    StatusPanels[3]->setText(
        Text(RS::_QVXStoredInY).arg(countFiles(m->FileCount()), countFolders(m->FolderCount())) +
        QStringLiteral(" (") + size + u')');
    // The summary is one file's name, a count of files in the single folder, or a count of folders
    // when there are several.
    QString summary = My_types::Tool_Name(texts_chosen_for) + QStringLiteral(": ");
    if (m->FileCount() == 0)
        summary += Text(RS::_QVNoTextsChosen);
    else if (m->FileCount() == 1)
        summary += m->Files()[0]->data.short_name;
    else if (m->FolderCount() == 1)
        summary += Text(RS::_QVXInY).arg(countFiles(m->FileCount()), m->FolderName(0));
    else
        summary += countFolders(m->FolderCount());
    Shellvar::chosen_texts_summary = summary;
    // Having any file chosen marks the user as having used the program, which ends the sample
    // offers.
    if (m->FileCount() > 0)
        VEDRIX5::SetUserHasUsedQvane(true);
}

void TFormChooseTexts::ListViewStoredClick()
{
    const TQVFileDetails *m = CurrentModel();
    const QModelIndex current = ListViewStored->currentIndex();
    if (!m || !current.isValid() || current.row() >= m->FileCount())
        return;
    // Shows the row's place and full name, e.g. "3/40: " followed by the path.
    StatusPanels[3]->setText(QStringLiteral("%1/%2: ").arg(QString::number(current.row() + 1),
                                                           QString::number(m->FileCount())) +
                             m->FullFilename(current.row()));
}

void TFormChooseTexts::ListViewStoredColumnClick(int column)
{
    if (BusyFilling())
        return;
    TQVFileDetails *m = CurrentModel();
    if (!m)
        return;
    // Folder, name, size, words and kinds are keys 0 to 4; the wanted column
    // sorts by the wanted state. A click makes its column the main key; a
    // second click on it turns the direction.
    using namespace chosenfilesbase_types;
    // Keys in column order, so a column number picks its sort key directly.
    static const TChosenFileSort_type keys[] = {chosen_caminho,  chosen_nome_arquivo,    chosen_tamanho,
                                                chosen_palavras, chosen_tipo_de_arquivo, chosen_whether_unwanted};
    if (column < 0 || column > 5)
        return;
    if (m->MainSort() == keys[column]) {
        StoredSortAscending = !StoredSortAscending;
    } else {
        m->CurrentSort[0] = keys[column];
        StoredSortAscending = true;
    }
    const QModelIndex current = ListViewStored->currentIndex();
    // The current row is found again only for lists under 2000 files, since the search below runs
    // through every row.
    const bool findAgain = current.isValid() && m->FileCount() < 2000;
    // A row is matched by zip entry and full name together, as members of one archive share its
    // name.
    const QString selected = findAgain ? m->FullFilename(current.row()) : QString();
    const qint32 selectedZip = findAgain ? m->ZipEntryOf(current.row()) : 0;
    // The view is disabled during the sort so it takes no clicks while rows move.
    ListViewStored->setEnabled(false);
    fStoredModel->beginResetModel();
    m->DoASort(StoredSortAscending);
    fStoredModel->endResetModel();
    ListViewStored->setEnabled(true);
    if (findAgain) {
        for (qint64 i = 0; i < m->FileCount(); ++i) {
            if (m->ZipEntryOf(i) == selectedZip && m->FullFilename(i) == selected) {
                ListViewStored->setCurrentIndex(fStoredModel->index(int(i), 0));
                break;
            }
        }
    }
}

void TFormChooseTexts::ClearPreviousClick()
{
    if (BusyFilling())
        return;
    TQVFileDetails *m = CurrentModel();
    if (!m)
        return;
    const QList<int> rows = HighlightedStoredRows();
    // With no row or every row highlighted the whole list is cleared instead.
    if (!rows.isEmpty() && rows.size() < m->FileCount()) {
        fStoredModel->beginResetModel();
        // Deleting from the highest row down keeps the lower row numbers valid.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            m->Delete(*it);
        fStoredModel->endResetModel();
        // After deleting one row that was not last, the row that moved into its place becomes
        // current: deleting row 3 of 10 makes the old row 4 current.
        if (rows.size() == 1 && rows.first() < m->FileCount() - 1)
            ListViewStored->setCurrentIndex(fStoredModel->index(rows.first(), 0));
    } else {
        ClearAllClick();
        return;
    }
    RefreshStoredList();
    ShowStatus();
}

void TFormChooseTexts::ClearAllClick()
{
    if (BusyFilling())
        return;
    // Clearing all replaces the tool's list with a new, empty one, so its sort keys and flags
    // start afresh too.
    NewModelForTool(texts_chosen_for);
    MemoNotes->clear();
    ToolButtonClearAll->setEnabled(false);
    RefreshStoredList();
    ShowStatus();
}

void TFormChooseTexts::RandomSelectionClick()
{
    if (BusyFilling())
        return;
    TQVFileDetails *m = CurrentModel();
    if (!m || m->FileCount() == 0)
        return;
    bool ok = false;
    // The number asked for runs from 0 to the number of files and starts at all of them.
    const int n = QInputDialog::getInt(this, Text(RS::_QVRandomSelection), Text(RS::_QVHowMany),
                                       int(m->FileCount()), 0, int(m->FileCount()), 1, &ok);
    // Zero or all files means nothing to remove, so the list stays as it is.
    if (!ok || n <= 0 || n >= m->FileCount())
        return;
    fStoredModel->beginResetModel();
    // A random sort puts the files in random order; the earlier sort keys are put back afterwards.
    const auto keys = m->CurrentSort;
    m->CurrentSort[0] = chosenfilesbase_types::chosen_randomico;
    m->DoASort(true);
    m->CurrentSort = keys;
    // The first n files of the shuffled list stay: with 50 files and n of 10, the last 40 are
    // deleted.
    while (m->FileCount() > n)
        m->Delete(m->FileCount() - 1);
    fStoredModel->endResetModel();
    StatusPanels[3]->setText(Wingenok::CountText(RS::_QV1RandomlySortedFile, RS::_QVNRandomlySortedFiles, n));
}

void TFormChooseTexts::RandomClick()
{
    if (BusyFilling())
        return;
    TQVFileDetails *m = CurrentModel();
    if (m) {
        fStoredModel->beginResetModel();
        const auto keys = m->CurrentSort;
        m->CurrentSort[0] = chosenfilesbase_types::chosen_randomico;
        m->DoASort(true);
        m->CurrentSort = keys;
        fStoredModel->endResetModel();
    }
    // The file rows of the left list change places; folders stay on top.
    fShellModel->beginResetModel();
    // Folders are the first rows of the list, so only the rows after them are shuffled.
    const qsizetype first = FListOfAFolder.folders, count = FListOfAFolder.Count() - first;
    // Each file row swaps with a random file row, possibly itself.
    for (qsizetype i = 0; i < count; ++i)
        FListOfAFolder.Exchange(first + i, first + QRandomGenerator::global()->bounded(count));
    fShellModel->endResetModel();
}

void TFormChooseTexts::PrintStoredClick()
{
    if (!CurrentModel())
        return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // Nothing is printed when the dialog is cancelled.
    if (dialog.exec() == QDialog::Accepted)
        CurrentModel()->Print(ListViewStored->font(), texts_chosen_for, printer);
}

void TFormChooseTexts::ToolButtonUnicodeTClick()
{
    Mykpsmall::TReentryGuard guard(fBusy);
    TQVFileDetails *m = CurrentModel();
    if (!guard.entered() || !m)
        return;
    SetBusy(true);
    bool mixed = false, utf8 = false;
    // The test only reports whether UTF-8 or mixed formats are present; conversion happens only if
    // the user agrees.
    m->CheckForUnicode(mixed, utf8);
    SetBusy(false);
    if ((mixed || utf8) && Qvane_error_dlgs::ConvertMixedFormatsToUNicode()) {
        SetBusy(true);
        QStringList failed;
        m->ConvertUTF8sToUnicode(&failed);
        SetBusy(false);
        // Each file that could not be converted is reported on its own.
        for (const QString &f : failed)
            Qvane_error_dlgs::FailedToSave(f);
    }
    RefreshStoredList();
}

void TFormChooseTexts::ToolButtonCheckFilesClick()
{
    Mykpsmall::TReentryGuard guard(fBusy);
    TQVFileDetails *m = CurrentModel();
    if (!guard.entered() || !m || m->FileCount() == 0)
        return;
    const qint64 before = m->FileCount();
    fStoredModel->beginResetModel();
    // Files no longer on disk are dropped; the message compares the count left with the count
    // before.
    const qint64 left = m->CheckFilesExist();
    fStoredModel->endResetModel();
    Qvane_error_dlgs::NFilesPresentOnDisk(left, before);
    RefreshStoredList();
    ShowStatus();
}

void TFormChooseTexts::ToolButtonInternetClick() { qvane_minimal::LaunchTool(12, QString(), false); }

void TFormChooseTexts::ToolButtonAdvancedClick()
{
    // Both hidden bars follow the advanced bar's state.
    const bool show = !ToolBarAdvanced->isVisible();
    ToolBarAdvanced->setVisible(show);
    ToolBarOptions->setVisible(show);
}

QStringList TFormChooseTexts::FilesToView(int most, bool unpackZips)
{
    QStringList files;
    // Files come from whichever list last had its selection changed, at most `most` of them.
    if (CurrentListviewIsShell) {
        for (int row : HighlightedShellRows()) {
            const TFileItem item = FListOfAFolder.GetFileItem(row);
            if (item.ItemType == tf_ordinary_file) {
                files << FListOfAFolder.Strings(row);
            } else if (unpackZips && item.ItemType == tf_file_in_zip) {
                QString temp, error;
                if (Myfilestreamu::OpenedAZipFileToTempDir(Unzipper.ArchiveName(), item.ZipRec.indexnum, temp,
                                                           Myfilestreamu::kZipMemberCap, &error)) {
                    Qvane_error_dlgs::UsingTempFile(temp);
                    files << temp;
                } else {
                    Qvane_error_dlgs::FailedToRead(error);
                }
            }
            if (files.size() >= most)
                break;
        }
    } else if (const TQVFileDetails *m = CurrentModel()) {
        for (int row : HighlightedStoredRows()) {
            // A zero zip entry marks a file on disk; any other is a member of an archive.
            if (m->ZipEntryOf(row) == 0) {
                files << m->FullFilename(row);
            } else if (unpackZips) {
                QString error;
                const QString temp = m->TempFilewithZipOpened(row, &error);
                if (!temp.isEmpty()) {
                    Qvane_error_dlgs::UsingTempFile(temp);
                    files << temp;
                } else {
                    Qvane_error_dlgs::FailedToRead(error);
                }
            }
            if (files.size() >= most)
                break;
        }
    }
    return files;
}

void TFormChooseTexts::ViewClick()
{
    // At most ten files, each passed quoted; archive members are not unpacked for this view.
    for (const QString &file : FilesToView(10, false))
        qvane_minimal::LaunchTool(11, u'"' + file + u'"', false);
}

void TFormChooseTexts::ViewinNotepad1Click()
{
    // With no editor to be found the user is told what to install or set.
    const QStringList files = FilesToView(1, true);
    if (!files.isEmpty())
        file_editing::EditInNotepad(this, files.first(), QFileInfo(files.first()).absolutePath());
}

// ---------------------------------------------------------------- favourites

TVLFileReadMode TFormChooseTexts::LoadChosenFile(const QString &fileName)
{
    // No reading while filling, and none without a list for the current tool.
    if (BusyFilling())
        return chosenfilesbaseU_new::tvl_failed;
    TQVFileDetails *m = CurrentModel();
    if (!m)
        return chosenfilesbaseU_new::tvl_failed;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    fStoredModel->beginResetModel();
    TVLFileReadMode mode = chosenfilesbaseU_new::tvl_failed;
    // A read that throws counts as a failed read; the view reset and cursor still close below.
    try {
        mode = m->ReadFromFile(fileName);
    } catch (const std::exception &) {
        mode = chosenfilesbaseU_new::tvl_failed;
    }
    fStoredModel->endResetModel();
    QApplication::restoreOverrideCursor();
    if (mode == chosenfilesbaseU_new::tvl_failed) {
        Qvane_error_dlgs::IsntACurrentQvaneFile(fileName, m->LastReadError());
    } else {
        VEDRIX5::SetUserHasUsedQvane(true);
        MemoNotes->setPlainText(m->Notes().join(u'\n'));
    }
    RefreshStoredList();
    ShowStatus();
    return mode;
}

void TFormChooseTexts::FavouritesGetClick()
{
    if (!CurrentModel() || !ToolQuestionOK())
        return;
    // The dialog starts at the last list file, or else in the user's read-write folder.
    const QString start = fSaveFilename.isEmpty() ? VEDRIX5::GetUserReadWriteDir() : fSaveFilename;
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), start,
        Text(RS::_QVFavouriteTextFiles) + QStringLiteral(";;") + Text(RS::_QVSelfEditedTextFiles));
    if (file.isEmpty())
        return;
    const TVLFileReadMode mode = LoadChosenFile(file);
    if (mode == chosenfilesbaseU_new::tvl_failed)
        return;
    // Only files in the program's own format become the name Save starts from; plain text lists do
    // not.
    if (mode == chosenfilesbaseU_new::tvl_dat)
        fSaveFilename = file;
    Qvane_error_dlgs::NFilesLoaded(CurrentModel()->FileCount());
    ToolButtonClearAll->setEnabled(CurrentModel()->FileCount() > 0);
}

bool TFormChooseTexts::SaveFavouritesTo(const QString &fileName, bool asPlainText)
{
    if (BusyFilling())
        return false;
    TQVFileDetails *m = CurrentModel();
    if (!m)
        return false;
    fStoredModel->beginResetModel();
    // Files marked as not found are dropped before saving, walking from the end so indexes stay
    // valid.
    for (qint64 i = m->FileCount() - 1; i >= 0; --i) {
        if (m->Files()[size_t(i)]->data.wanted == Wdef::fw_not_found)
            m->Delete(i);
    }
    fStoredModel->endResetModel();
    // The list's notes are replaced by the notes box, one note per line; an empty box saves no
    // notes.
    m->Notes().clear();
    if (!MemoNotes->toPlainText().isEmpty())
        m->Notes().append(MemoNotes->toPlainText().split(u'\n'));
    const bool ok = asPlainText ? m->WriteToFileAsPlainText(fileName) : m->WriteToFile(fileName);
    if (ok)
        Qvane_error_dlgs::NFilesSaved(m->FileCount(), fileName);
    else
        Qvane_error_dlgs::FailedToSave(fileName);
    return ok;
}

void TFormChooseTexts::SaveFavouritesClick(bool asPlainText)
{
    TQVFileDetails *m = CurrentModel();
    // With nothing chosen the user is told so and no dialog opens.
    if (!m || m->FileCount() == 0) {
        Qvane_error_dlgs::NoFilesSelected();
        return;
    }
    // The proposed name is the last list's base name in the user's read-write folder.
    const QString start = File_utils::IncludeTrailingPathDelimiter(VEDRIX5::GetUserReadWriteDir()) +
                          QFileInfo(fSaveFilename).completeBaseName();
    const QString favourites = Text(RS::_QVFavouriteTextFiles);
    const QString plain = Text(RS::_QVSelfEditedTextFiles);
    // The filter for the caller's format is preselected, but the one the user ends on decides the
    // format.
    QString filter = asPlainText ? plain : favourites;
    const QString file = QFileDialog::getSaveFileName(
        this, QString(), start, favourites + QStringLiteral(";;") + plain, &filter);
    if (file.isEmpty())
        return;
    // The format follows the chosen filter, not the extension typed.
    const bool plainText = filter == plain;
    // A name given without an extension gets the chosen type's, so that
    // "Get", which lists by extension, finds the file again.
    fSaveFilename = QFileInfo(file).suffix().isEmpty()
                        ? file + (plainText ? QStringLiteral(".txt") : QStringLiteral(".dat"))
                        : file;
    SaveFavouritesTo(fSaveFilename, plainText);
}

// ---------------------------------------------------------------- OK and closing

void TFormChooseTexts::ToolButtonCloseClick()
{
    if (BusyFilling())
        return;
    const quint8 tool = texts_chosen_for;
    // The tool's published list is cleared first, so it is replaced only by a list whose write
    // succeeded.
    VEDRIX5::SetChosenTextFiles(tool, QString(), 0);
    if (TQVFileDetails *m = CurrentModel()) {
        m->Notes().clear();
        // The notes box is saved into the list's notes before it is written.
        if (!MemoNotes->toPlainText().isEmpty())
            m->Notes().append(MemoNotes->toPlainText().split(u'\n'));
        PublishThroughExchangeFile(tool, *m);
    }
    close();
}

void TFormChooseTexts::EnterProjectMode()
{
    QStringList lines;
    // The project lines come from a fixed file in the program folder; without it, or with only
    // blank lines, project mode is turned off.
    const QString file = My_types::ProgramFolder() + QStringLiteral("/corpus-based_learning_about_language_textfiles.txt");
    if (File_utils::DriveAndFileExist(file))
        File_utils::LoadTextLines(file, lines);
    lines.removeAll(QString());
    VEDRIX5::SetOstrel_PROJECT(!lines.isEmpty());
    if (lines.isEmpty())
        return;
    ListBoxOstrel->clear();
    ListBoxOstrel->addItems(lines);
    // In project mode the browsing controls are hidden and the panel of project lines takes their
    // place.
    for (QWidget *w : {static_cast<QWidget *>(myElButtonedSplitter1), static_cast<QWidget *>(ToolBarAdvanced),
                       static_cast<QWidget *>(ToolBarOptions),
                       static_cast<QWidget *>(FileSpecsComboBox1), static_cast<QWidget *>(LMDShellComboBox1)})
        w->hide();
    PanelOstrelMain->show();
    // The set named in the settings is chosen at once, as if clicked and
    // confirmed: by its whole line or by its name before the colon.
    const QString wanted = VEDRIX5::GetOstrel_PROJECT_Files().trimmed();
    if (wanted.isEmpty())
        return;
    for (int i = 0; i < ListBoxOstrel->count(); ++i) {
        const QString line = ListBoxOstrel->item(i)->text();
        // A line "Set A: C:/texts" matches a setting of "set a" as well as the whole line; case is
        // ignored.
        if (line.trimmed().compare(wanted, Qt::CaseInsensitive) == 0 ||
            line.section(u':', 0, 0).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            ListBoxOstrel->setCurrentRow(i);
            ListBoxOstrelClick();
            // Confirmed once showing is over: closing inside it is not.
            QTimer::singleShot(0, this, &TFormChooseTexts::ToolButtonCloseClick);
            return;
        }
    }
}

void TFormChooseTexts::ListBoxOstrelClick()
{
    if (BusyFilling())
        return;
    const QListWidgetItem *line = ListBoxOstrel->currentItem();
    // Only a line with a colon names a folder; other lines are ignored.
    const qsizetype colon = line ? line->text().indexOf(u':') : -1;
    if (colon < 0)
        return;
    // The list is cleared first, so each project line replaces the texts chosen before.
    ClearAllClick();
    const QString head = line->text().mid(colon + 1).trimmed();
    fStoredModel->beginResetModel();
    // Every file in the folder after the colon is stored, sub-folders included, archives not.
    CurrentModel()->AddedFolderContents(head, QStringLiteral("*.*"), true, false);
    fStoredModel->endResetModel();
    LabelOstrel->setText(Text(RS::_QVXInY)
                             .arg(countFiles(CurrentModel()->FileCount()),
                                  countFolders(CurrentModel()->FolderCount())));
    RefreshStoredList();
    ShowStatus();
}

void TFormChooseTexts::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // On first showing, or with no tool selected, the chooser switches to the tool in
    // texts_chosen_for.
    if (!CurrentModel() || ComboBoxTool->currentIndex() < 0)
        SwitchToTool(texts_chosen_for);
    RefreshStoredList();
    if (VEDRIX5::GetOstrel_PROJECT())
        EnterProjectMode();
    LMDShellComboBox1->setFocus();
    // The folder view of the settings (1 to 4: large icons, small icons,
    // list, details); with the desktop's default, the view of the last
    // session, kept in the history file.
    const int option = VEDRIX5::GetOpenAndSaveDialogOption();
    // Settings 1 to 4 map to styles 0 to 3; otherwise the style saved last time is used, and only
    // for a user who has used the program before.
    if (option >= 1 && option <= 4)
        ViewOfShellChangeClick(option - 1);
    else if (VEDRIX5::GetUserHasUsedQvane())
        ViewOfShellChangeClick(VEDRIX5::GetFileChooseListStyle());
}

void TFormChooseTexts::closeEvent(QCloseEvent *event)
{
    window_sizes::SaveWindowSize(this);
    // The status is shown once more so the shared summary matches the list at closing.
    ShowStatus();
    const auto &list = Shellvar::program_tool_windows[texts_chosen_for];
    // The tool comes forward again: its active child window, else its front window.
    qvplatform::HWND front = VEDRIX5::GetActiveChildToolWindow(texts_chosen_for);
    // Without an active child window, the front window in the tool's list is used.
    if (!front && list)
        front = list->ActiveWindow();
    if (front)
        qvplatform::PostMessage(front, qvplatform::WM_BRING_TO_FRONT, 0, 0);
    if (list) {
        const qvplatform::HWND window = list->ActiveWindow();
        // The tool's active window is told the texts are chosen.
        if (window)
            qvane_minimal::PostToolCommand(window, qvane_minimal::cmdTextsChosen);
    }
    QWidget::closeEvent(event);
}

void TFormChooseTexts::ToolButtonHelpClick()
{
    // Help opens only when a help handler has been set.
    if (Mykpsmall::ShowHelpContextProc)
        Mykpsmall::ShowHelpContextProc(HelpContextChooseTexts);
}

void TFormChooseTexts::keyPressEvent(QKeyEvent *event)
{
    // Keys on the form itself go through the same filter with the form as watched, so Return and
    // Delete, which need a list, fall through to QWidget.
    if (!eventFilter(this, event))
        QWidget::keyPressEvent(event);
}

bool TFormChooseTexts::eventFilter(QObject *watched, QEvent *event)
{
    // Everything but key presses passes on unchanged.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    // Backspace goes back one level wherever the key was pressed.
    case Qt::Key_Backspace: BackClick(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return on the left list acts as a double-click on its current row.
        if (watched == ListView_Shell) {
            ListView_ShellDblClick();
            return true;
        }
        break;
    case Qt::Key_Escape:
        // Escape asks the current list to stop collecting.
        ElToolButtonStopClick();
        return true;
    case Qt::Key_Delete:
        if (watched == ListViewStored) {
            // Shift+Delete clears the whole list; Delete alone clears the highlighted rows.
            if (key->modifiers() & Qt::ShiftModifier)
                ClearAllClick();
            else
                ClearPreviousClick();
            return true;
        }
        break;
    case Qt::Key_A:
        if (key->modifiers() & Qt::ControlModifier) {
            // Ctrl+A checks the highlight-all button first, since HighlightAllClick reads its
            // state.
            btnHighlightAll->setChecked(true);
            HighlightAllClick();
            return true;
        }
        break;
    case Qt::Key_F5: refresh1Click(); return true;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace Quorvane_file_chooseU

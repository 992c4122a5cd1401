/*
 * Builds the Advanced page of the settings dialog as nine tab sheets. The zip folder and the three
 * per-tool filter boxes are bound through the shared bindings. Everything else is moved by hand:
 * LoadSpecial fills the widgets from the VEDRIX5 shared state, ValidateSpecial refuses values the
 * store cannot hold, and StoreSpecial writes them back. The menus tab edits two working copies,
 * custom_menu_list for pop-up entries and custom_main_menu_array for main-menu tags and shortcuts,
 * through clicks, arrow buttons and drag and drop routed by eventFilter. Logging, dead-key saving,
 * factory defaults and shortcut assignment act at once rather than at Store.
 */
#include "Advanced_settingsU.h"

#include "File_utils.h"
#include "Logging_utilities.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "characters_tab.h"
#include "components_and_ControlsU.h"
#include "control_texts.h"
#include "fixed_text.h"
#include "myElSplit3.h"
#include "quorvane_settings_form_displayU.h"
#include "qvdeadkeys.h"
#include "qvdocuments.h"
#include "qvlocalizer.h"
#include "qvresourcestrings.h"
#include "settings_bindings.h"
#include "settings_dialog_parts.h"
#include "settings_name_edits.h"
#include "tool_data_module.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace Advanced_settingsU {

// The constructor sets it and the destructor clears it.
TFormAdvancedSettings *FormAdvancedSettings = nullptr;

namespace {

using customise_menuU::TCustomisableMenuItemsList;
using settings_dialog_parts::Named;

constexpr int HelpContext = 4440;
constexpr int ItemIndexRole = Qt::UserRole + 1;  // index into the customisable items
constexpr int CaptionRole = Qt::UserRole + 2;    // the command's caption
constexpr int PortableRole = Qt::UserRole + 3;   // a shortcut's portable text
// Used by ValidateSpecial: the server is limited to 260 characters after trimming, and the user
// name and password to 80 each.
constexpr int ProxyServerCapacity = 260;
constexpr int ProxyUserCapacity = 80;
constexpr int ProxyPortMax = 65535;  // the widest port a connection can use

// Null when the data module or its list of customisable items is missing. Every caller checks for
// it, so the menus tab then stays empty and its actions return false or do nothing.
const TCustomisableMenuItemsList *menuItems()
{
    const tool_data_module::TDataModule2 *module = tool_data_module::DataModule2();
    return module && module->CustomisableMenuItems ? module->CustomisableMenuItems.get() : nullptr;
}

// Produces the "pressing X then Y produces Z" form that ElListBoxDeadkeysClick parses back with
// charAfter, so the two must change together. Each character is built from one UCS-4 code point,
// so characters outside the basic plane survive.
QString deadKeyLine(const qvplatform::TElDeadChar &d)
{
    return QStringLiteral("pressing %1 then %2 produces %3")
        .arg(QString::fromUcs4(std::u32string(1, d.AuxChar()).c_str(), 1),
             QString::fromUcs4(std::u32string(1, d.BaseChar()).c_str(), 1),
             QString::fromUcs4(std::u32string(1, d.DeadChar()).c_str(), 1));
}

// The character after marker up to the next blank (or the end).
QString charAfter(const QString &line, const QString &marker)
{
    // Example: the line "pressing ^ then e produces ê" with the marker " then " leaves rest as "e
    // produces ê". The next blank is at position 1, so "e" is returned.
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return {};
    const QString rest = line.mid(at + marker.size());
    // The search starts at 1, not 0, so a blank that is itself the character is kept rather than
    // giving an empty result.
    const qsizetype blank = rest.indexOf(u' ', 1);
    return blank < 0 ? rest : rest.left(blank);
}

// Empty text gives zero, which ElPopupButtonDeadkeyChangeClick reads as "leave this character as
// it is".
char32_t firstChar(const QString &text) { return text.isEmpty() ? 0 : text.toUcs4().value(0); }

// N comes from the array's own type, so each fixed field of a shared record is read and written
// with its real length.
template <size_t N>
QString fieldText(const char16_t (&field)[N])
{
    return fixed_text::Read(field, int(N));
}

template <size_t N>
void setField(char16_t (&field)[N], const QString &text)
{
    fixed_text::Write(field, int(N), text);
}

}  // namespace

// Shortcuts are kept in portable text, in PortableRole and in the shared state, and turned into
// the platform's display form only for showing.
QString NativeShortcutText(const QString &portable)
{
    return customise_menuU::TextToShortCut(portable).toString(QKeySequence::NativeText);
}

// The tabs are made in the table's order, so index 0 is Menus, the tab LoadSpecial selects. The
// bindings come after the tabs because they refer to the edit and check boxes the tabs create.
// FormCreate runs last, once every widget exists.
TFormAdvancedSettings::TFormAdvancedSettings(QWidget *parent) : SettingsPage(parent)
{
    FormAdvancedSettings = this;
    setObjectName(QStringLiteral("FormAdvancedSettings"));
    ElPageControl1 = Named(new QTabWidget(this), "ElPageControl1");
    ElPageControl1->setProperty("HelpContext", HelpContext);
    components_and_ControlsU::MarkAdvanced(ElPageControl1);
    // Each entry pairs a member function that builds a sheet with the object name and caption that
    // sheet gets, so adding a tab takes one line here.
    const struct {
        QWidget *(TFormAdvancedSettings::*make)();
        const char *name;
        const char *caption;
    } tabs[] = {
        {&TFormAdvancedSettings::makeMenusTab, "ElTabSheetCustomMenus", "Menus"},
        {&TFormAdvancedSettings::makeDllTab, "ElTabSheetDLL", "User DLL"},
        {&TFormAdvancedSettings::makeLoggingTab, "ElTabSheetLogging", "Logging"},
        {&TFormAdvancedSettings::makeZippingTab, "ElTabSheetZipping", "Zipping"},
        {&TFormAdvancedSettings::makeDeadkeysTab, "ElTabSheetDeadkeys", "Language Input"},
        {&TFormAdvancedSettings::makeConversionTab, "ElTabSheetTextConversion", "Text conversion"},
        {&TFormAdvancedSettings::makeLocalizationTab, "ElTabSheetLocalization", "Localization"},
        {&TFormAdvancedSettings::makeProxyTab, "ElTabSheetProxies", "Cache"},
        {&TFormAdvancedSettings::makeRestoreTab, "ElTabSheetRestore", "Restore"},
    };
    for (const auto &t : tabs) {
        QWidget *sheet = (this->*t.make)();
        sheet->setObjectName(QLatin1String(t.name));
        ElPageControl1->addTab(sheet, QLatin1String(t.caption));
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ElPageControl1);

    settings_bindings::SettingsBindings &b = Bindings();
    // The binding limits the folder name to 1024 characters and reads and writes it directly in
    // the shared state.
    b.BindText(ElFolderNameEditTempZip, QStringLiteral("Temp folder when zipping etc."), 1024,
               [] { return VEDRIX5::GetTempZipDirectory(); },
               [](const QString &v) { VEDRIX5::SetTempZipDirectory(v); });
    const struct {
        QCheckBox *box;
        quint8 tool;
    } filters[] = {{CheckBoxFilterTallyset, 0}, {CheckBoxFilterSiftline, 1},
                   {CheckBoxFilterProminor, 2}};
    // The tool numbers 0, 1 and 2 choose the per-tool user-filter flag in the shared state. Each
    // lambda captures its own number, and the box's label becomes the binding's name.
    for (const auto &f : filters)
        b.BindCheck(f.box, f.box->text(), [tool = f.tool] { return VEDRIX5::GetUseUserFilter(tool); },
                    [tool = f.tool](bool v) { VEDRIX5::SetUseUserFilter(v, tool); });
    FormCreate();
}

TFormAdvancedSettings::~TFormAdvancedSettings()
{
    Logging_utilities::LogIfKeeping(objectName() + QStringLiteral(", "));
    FormAdvancedSettings = nullptr;
}

void TFormAdvancedSettings::FormCreate()
{
    // Input settings are applied before DefaultSettings fills the widgets, and form styles after
    // it.
    components_and_ControlsU::ApplyInputSettings(this);
    DefaultSettings();
    components_and_ControlsU::ApplyFormStyles(this);
}

// ---- tabs ------------------------------------------------------------------------

QWidget *TFormAdvancedSettings::makeMenusTab()
{
    auto *sheet = new QWidget;
    auto *menus = new QGroupBox(QStringLiteral("Customised menus"), sheet);
    ListBoxCustomPopupSource = Named(new QListWidget, "ListBoxCustomPopupSource");
    // Made without a parent; it joins the widget tree when ButtonSplitter1 adds it.
    auto *popups = new QGroupBox(QStringLiteral("popup menus and toolbars"), nullptr);
    DrawGridPopups = Named(new QTableWidget(0, 2, popups), "DrawGridPopups");
    DrawGridPopups->horizontalHeader()->hide();
    DrawGridPopups->verticalHeader()->hide();
    DrawGridPopups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGridPopups->setSelectionBehavior(QAbstractItemView::SelectRows);
    DrawGridPopups->setSelectionMode(QAbstractItemView::SingleSelection);
    DrawGridPopups->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto *spin = Named(new QWidget(popups), "ElSpinButton1");
    ElSpinButtonUp = new QToolButton(spin);
    ElSpinButtonUp->setArrowType(Qt::UpArrow);
    ElSpinButtonDown = new QToolButton(spin);
    ElSpinButtonDown->setArrowType(Qt::DownArrow);
    auto *spinLayout = new QVBoxLayout(spin);
    spinLayout->addWidget(ElSpinButtonUp);
    spinLayout->addWidget(ElSpinButtonDown);
    auto *popupLayout = new QHBoxLayout(popups);
    popupLayout->addWidget(DrawGridPopups);
    popupLayout->addWidget(spin);
    ButtonSplitter1 = Named(new myElSplit3::TmyElButtonedSplitter(Qt::Horizontal, menus), "ButtonSplitter1");
    ButtonSplitter1->addWidget(ListBoxCustomPopupSource);
    ButtonSplitter1->addWidget(popups);
    ButtonSplitter1->SetShowSnapButton(true);
    auto *shortcuts = new QGroupBox(QStringLiteral("Shortcuts"), sheet);
    control_texts::SetHint(shortcuts, qvresourcestrings::_QVHintDoubleClickToSelect);
    ElListBoxCustomisedShortcuts = Named(new QListWidget(shortcuts), "ElListBoxCustomisedShortcuts");
    (new QVBoxLayout(menus))->addWidget(ButtonSplitter1);
    (new QVBoxLayout(shortcuts))->addWidget(ElListBoxCustomisedShortcuts);
    auto *layout = new QHBoxLayout(sheet);
    layout->addWidget(menus, 3);
    layout->addWidget(shortcuts, 1);

    // The splitter's left button removes the selected grid entry and its right button adds the
    // selected command.
    ButtonSplitter1->OnButtonPressed = [this](myElSplit3::TmyElButtonedSplitter *, bool left) {
        if (left)
            RemovePopupEntry();
        else
            AddPopupEntry();
    };
    connect(ElListBoxCustomisedShortcuts, &QListWidget::itemDoubleClicked, this,
            [this] { AssignShortcut(); });
    connect(ListBoxCustomPopupSource, &QListWidget::itemClicked, this,
            &TFormAdvancedSettings::ListBoxCustomPopupSourceClick);
    connect(DrawGridPopups, &QTableWidget::cellClicked, this,
            &TFormAdvancedSettings::DrawGridPopupsClick);
    connect(ElSpinButtonUp, &QToolButton::clicked, this, [this] { ElSpinButton1Click(true); });
    connect(ElSpinButtonDown, &QToolButton::clicked, this, [this] { ElSpinButton1Click(false); });
    // WidgetShortcut makes the Delete key remove an entry only while the grid has focus, so Delete
    // typed in other controls is not taken.
    auto *del = new QAction(DrawGridPopups);
    del->setShortcut(QKeySequence::Delete);
    del->setShortcutContext(Qt::WidgetShortcut);
    DrawGridPopups->addAction(del);
    connect(del, &QAction::triggered, this, &TFormAdvancedSettings::RemovePopupEntry);
    // Commands are dragged onto the grid, shortcuts onto the commands.
    for (QListWidget *list : {ListBoxCustomPopupSource, ElListBoxCustomisedShortcuts})
        list->viewport()->installEventFilter(this);
    // Only the grid and the command list accept drops; the shortcut list is only a source of
    // drags. Mouse and drop events reach a view's viewport, not the view itself, which is why the
    // filters sit on the viewports.
    for (QWidget *target : {DrawGridPopups->viewport(), ListBoxCustomPopupSource->viewport()})
        target->setAcceptDrops(true);
    DrawGridPopups->viewport()->installEventFilter(this);
    return sheet;
}

QWidget *TFormAdvancedSettings::makeDllTab()
{
    auto *sheet = new QWidget;
    auto *box = new QGroupBox(QStringLiteral("User .dll filename"), sheet);
    box->setProperty("HelpContext", 1290);
    ElFilenameEditUserDLL = Named(new settings_name_edits::TElFileNameEdit(box), "ElFilenameEditUserDLL");
    ElFilenameEditUserDLL->Filter = UserLibraryFilter;
    control_texts::SetHint(ElFilenameEditUserDLL,
                           qvresourcestrings::_QVHintTheUsersFilterLibraryASoFile);
    CheckBoxFilterSiftline = Named(new QCheckBox(QStringLiteral("Filter in Siftline"), box), "CheckBoxFilterSiftline");
    CheckBoxFilterTallyset = Named(new QCheckBox(QStringLiteral("Filter in Tallyset"), box), "CheckBoxFilterTallyset");
    CheckBoxFilterProminor = Named(new QCheckBox(QStringLiteral("Filter in Prominor"), box), "CheckBoxFilterProminor");
    auto *l = new QVBoxLayout(box);
    for (QWidget *w : {static_cast<QWidget *>(ElFilenameEditUserDLL),
                       static_cast<QWidget *>(CheckBoxFilterSiftline),
                       static_cast<QWidget *>(CheckBoxFilterTallyset),
                       static_cast<QWidget *>(CheckBoxFilterProminor)})
        l->addWidget(w);
    l->addStretch();
    (new QVBoxLayout(sheet))->addWidget(box);
    return sheet;
}

QWidget *TFormAdvancedSettings::makeLoggingTab()
{
    auto *sheet = new QWidget;
    ElFileNameEditLogFile = Named(new settings_name_edits::TElFileNameEdit(sheet), "ElFileNameEditLogFile");
    ElFileNameEditLogFile->Filter = LogFileFilter;
    CheckBoxLogActivated = Named(new QCheckBox(QStringLiteral("Activated"), sheet), "CheckBoxLogActivated");
    ButtonRefreshLogfile = Named(new QPushButton(QStringLiteral("Refresh"), sheet), "ButtonRefreshLogfile");
    ElMemoLogging = Named(new QPlainTextEdit(sheet), "ElMemoLogging");
    ElMemoLogging->setReadOnly(true);
    auto *row = new QHBoxLayout;
    row->addWidget(ElFileNameEditLogFile, 1);
    row->addWidget(CheckBoxLogActivated);
    row->addWidget(ButtonRefreshLogfile);
    auto *l = new QVBoxLayout(sheet);
    l->addLayout(row);
    l->addWidget(ElMemoLogging);
    connect(CheckBoxLogActivated, &QCheckBox::clicked, this,
            &TFormAdvancedSettings::CheckBoxLogActivatedClick);
    connect(ButtonRefreshLogfile, &QPushButton::clicked, this,
            &TFormAdvancedSettings::ButtonRefreshLogfileClick);
    // The log text is read again each time the Logging tab becomes current, so it shows what was
    // written since it was last opened.
    connect(ElPageControl1, &QTabWidget::currentChanged, this, [this, sheet](int) {
        if (ElPageControl1->currentWidget() == sheet)
            ButtonRefreshLogfileClick();
    });
    return sheet;
}

QWidget *TFormAdvancedSettings::makeZippingTab()
{
    auto *sheet = new QWidget;
    auto *box = new QGroupBox(QStringLiteral("Temp folder when zipping etc."), sheet);
    box->setProperty("HelpContext", 2730);
    ElFolderNameEditTempZip = Named(new settings_name_edits::TElFolderNameEdit(box), "ElFolderNameEditTempZip");
    (new QVBoxLayout(box))->addWidget(ElFolderNameEditTempZip);
    auto *l = new QVBoxLayout(sheet);
    l->addWidget(box);
    l->addStretch();
    return sheet;
}

QWidget *TFormAdvancedSettings::makeDeadkeysTab()
{
    auto *sheet = new QWidget;
    auto *dead = new QGroupBox(QStringLiteral("Keyboard input deadkeys"), sheet);
    ElListBoxDeadkeys = Named(new QListWidget(dead), "ElListBoxDeadkeys");
    (new QVBoxLayout(dead))->addWidget(ElListBoxDeadkeys);
    auto *keyboards = new QGroupBox(QStringLiteral("Keyboards"), sheet);
    // Layouts are the desktop's business: none is listed or switched.
    CheckListBoxKeyboards = Named(new QListWidget(keyboards), "CheckListBoxKeyboards");
    // Stays disabled, like the force-keyboard box below, so neither can be changed here.
    CheckListBoxKeyboards->setEnabled(false);
    ElEditAuxChar = Named(new QLineEdit(keyboards), "ElEditAuxChar");
    ElEditBasechar = Named(new QLineEdit(keyboards), "ElEditBasechar");
    ElEditDeadChar = Named(new QLineEdit(keyboards), "ElEditDeadChar");
    ElPopupButtonDeadkeyChange = Named(new QPushButton(QStringLiteral("Change"), keyboards), "ElPopupButtonDeadkeyChange");
    ElPopupButtonDeadkeysSave = Named(new QPushButton(QStringLiteral("Save"), keyboards), "ElPopupButtonDeadkeysSave");
    ElCheckBoxForceKeyboard = Named(new QCheckBox(QStringLiteral("always use selected keyboard"), keyboards), "ElCheckBoxForceKeyboard");
    ElCheckBoxForceKeyboard->setEnabled(false);
    auto *form = new QFormLayout(keyboards);
    form->addRow(CheckListBoxKeyboards);
    form->addRow(QStringLiteral("Deadkey"), ElEditAuxChar);
    form->addRow(QStringLiteral("Base"), ElEditBasechar);
    form->addRow(QStringLiteral("Result"), ElEditDeadChar);
    form->addRow(ElPopupButtonDeadkeyChange, ElPopupButtonDeadkeysSave);
    form->addRow(ElCheckBoxForceKeyboard);
    // A character dragged from the main window's character grid.
    ElEditDeadChar->setAcceptDrops(true);
    // A line edit has no viewport, so the filter sits on the edit itself; dropTargetOf maps it to
    // itself.
    ElEditDeadChar->installEventFilter(this);
    auto *l = new QHBoxLayout(sheet);
    l->addWidget(dead);
    l->addWidget(keyboards);
    connect(ElListBoxDeadkeys, &QListWidget::currentRowChanged, this,
            &TFormAdvancedSettings::ElListBoxDeadkeysClick);
    connect(ElPopupButtonDeadkeyChange, &QPushButton::clicked, this,
            &TFormAdvancedSettings::ElPopupButtonDeadkeyChangeClick);
    connect(ElPopupButtonDeadkeysSave, &QPushButton::clicked, this,
            &TFormAdvancedSettings::ElPopupButtonDeadkeysSaveClick);
    return sheet;
}

QWidget *TFormAdvancedSettings::makeConversionTab()
{
    auto *sheet = new QWidget;
    ElCheckGroupTextConversion =
        Named(new QGroupBox(QStringLiteral("Text conversion options"), sheet), "ElCheckGroupTextConversion");
    auto *l = new QVBoxLayout(ElCheckGroupTextConversion);
    // Box i stands for bit i of the conversion options, from "Convert in place" as bit 0 to
    // "reserved" as bit 5. Reordering the captions would change which stored bit each box shows
    // and writes.
    for (const char *caption : {"Convert in place", "Convert into temp folder", "Without confirmation",
                                "Confirm each one", "Convert from UTF8", "reserved"}) {
        auto *box = new QCheckBox(QLatin1String(caption), ElCheckGroupTextConversion);
        TextConversionItems << box;
        l->addWidget(box);
    }
    (new QVBoxLayout(sheet))->addWidget(ElCheckGroupTextConversion);
    return sheet;
}

QWidget *TFormAdvancedSettings::makeLocalizationTab()
{
    auto *sheet = new QWidget;
    ElLabel1 = Named(new QLabel(sheet), "ElLabel1");
    ElPopupButtonViewResStr = Named(new QPushButton(QStringLiteral("View"), sheet), "ElPopupButtonViewResStr");
    ElRadioGroup1Left = Named(new QRadioButton(QStringLiteral("left"), sheet), "ElRadioGroup1Left");
    ElRadioGroup1Right = Named(new QRadioButton(QStringLiteral("right"), sheet), "ElRadioGroup1Right");
    // The left list is the default target for View.
    ElRadioGroup1Left->setChecked(true);
    ElListBox1 = Named(new QListWidget(sheet), "ElListBox1");
    ElListBox2 = Named(new QListWidget(sheet), "ElListBox2");
    // Multiple selection lets Compare mark every differing row in both lists at once.
    for (QListWidget *list : {ElListBox1, ElListBox2})
        list->setSelectionMode(QAbstractItemView::MultiSelection);
    ElPopupButtonCompare = Named(new QPushButton(QStringLiteral("Compare"), sheet), "ElPopupButtonCompare");
    auto *grid = new QGridLayout(sheet);
    grid->addWidget(ElPopupButtonViewResStr, 0, 0);
    grid->addWidget(ElRadioGroup1Left, 0, 1);
    grid->addWidget(ElRadioGroup1Right, 0, 2);
    grid->addWidget(ElPopupButtonCompare, 0, 3);
    grid->addWidget(ElListBox1, 1, 0, 1, 2);
    grid->addWidget(ElListBox2, 1, 2, 1, 2);
    grid->addWidget(ElLabel1, 2, 0, 1, 4);
    ElPopupButton1 =
        Named(new QPushButton(Text(RS::_QVInstallAnyPrinter), sheet), "ElPopupButton1");
    grid->addWidget(ElPopupButton1, 3, 0, 1, 2);
    connect(ElPopupButton1, &QPushButton::clicked, this, &TFormAdvancedSettings::ElPopupButton1Click);
    connect(ElPopupButtonViewResStr, &QPushButton::clicked, this,
            &TFormAdvancedSettings::ElPopupButtonViewResStrClick);
    connect(ElPopupButtonCompare, &QPushButton::clicked, this,
            &TFormAdvancedSettings::ElPopupButtonCompareClick);
    return sheet;
}

QWidget *TFormAdvancedSettings::makeProxyTab()
{
    auto *sheet = new QWidget;
    ElCheckBoxProxy = Named(new QCheckBox(QStringLiteral("Use a proxy server"), sheet), "ElCheckBoxProxy");
    ElEditProxyServer = Named(new QLineEdit(sheet), "ElEditProxyServer");
    ElSpinEditProxyPort = Named(new QSpinBox(sheet), "ElSpinEditProxyPort");
    ElSpinEditProxyPort->setRange(0, ProxyPortMax);
    ElEditProxyUsername = Named(new QLineEdit(sheet), "ElEditProxyUsername");
    ElEditProxyPassword = Named(new QLineEdit(sheet), "ElEditProxyPassword");
    ElEditProxyPassword->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(sheet);
    form->addRow(ElCheckBoxProxy);
    form->addRow(QStringLiteral("Server"), ElEditProxyServer);
    form->addRow(QStringLiteral("Port"), ElSpinEditProxyPort);
    form->addRow(QStringLiteral("proxy username"), ElEditProxyUsername);
    form->addRow(QStringLiteral("proxy password"), ElEditProxyPassword);
    return sheet;
}

QWidget *TFormAdvancedSettings::makeRestoreTab()
{
    auto *sheet = new QWidget;
    ElPopupButtonRestoreAllDefaults = Named(
        new QPushButton(QStringLiteral("Restore Factory Defaults"), sheet), "ElPopupButtonRestoreAllDefaults");
    auto *l = new QVBoxLayout(sheet);
    l->addWidget(ElPopupButtonRestoreAllDefaults);
    l->addStretch();
    connect(ElPopupButtonRestoreAllDefaults, &QPushButton::clicked, this,
            &TFormAdvancedSettings::ElPopupButtonRestoreAllDefaultsClick);
    return sheet;
}

// ---- load and store --------------------------------------------------------------

void TFormAdvancedSettings::buildShortcutCandidates()
{
    candidates.clear();
    // The base keys are Insert and Delete, 0 to 9, A to Z, keypad 0 to 9, five keypad signs and F1
    // to F12: 65 keys. Each is tried with six modifier sets, making 390 combinations before
    // filtering.
    QList<QKeyCombination> keys;
    keys << QKeyCombination(Qt::Key_Insert) << QKeyCombination(Qt::Key_Delete);
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        keys << QKeyCombination(Qt::Key(k));
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
        keys << QKeyCombination(Qt::Key(k));
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        keys << QKeyCombination(Qt::KeypadModifier, Qt::Key(k));
    for (Qt::Key k : {Qt::Key_Asterisk, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Period, Qt::Key_Slash})
        keys << QKeyCombination(Qt::KeypadModifier, k);
    for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
        keys << QKeyCombination(Qt::Key(k));
    const Qt::KeyboardModifiers sets[] = {
        Qt::NoModifier,
        Qt::ControlModifier,
        Qt::ShiftModifier | Qt::ControlModifier,
        Qt::AltModifier,
        Qt::ControlModifier | Qt::AltModifier,
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier,
    };
    // Each base key's own modifier, the keypad flag, is kept and combined with the set's
    // modifiers.
    for (Qt::KeyboardModifiers mods : sets)
        for (const QKeyCombination &k : keys) {
            const QKeySequence seq(QKeyCombination(mods | k.keyboardModifiers(), k.key()));
            const QString portable = customise_menuU::ShortCutToText(seq);
            // A combination whose native text is one character is dropped, for example a bare
            // letter or digit with no modifier. A combination whose portable text is already
            // listed is skipped, so each candidate appears once.
            if (seq.toString(QKeySequence::NativeText).size() >= 2 && !candidates.contains(portable))
                candidates << portable;
        }
}

void TFormAdvancedSettings::fillSourceList()
{
    ListBoxCustomPopupSource->clear();
    const TCustomisableMenuItemsList *items = menuItems();
    if (!items)
        return;
    // Capped at CustomMenuEntryCount, the same cap LoadSpecial uses for custom_main_menu_array.
    // ItemIndexRole keeps i, so row i refers to item i.
    for (int i = 0; i < items->Count() && i < Wdef::CustomMenuEntryCount; ++i) {
        QAction *a = items->MenuItemAt(i);
        const QString caption = items->CaptionAt(i);
        QString prefix;
        // The first owning menu with a non-negative Tag and a title gives the prefix, its title
        // passed through StripHotkey and put in brackets. A command that no such menu owns has no
        // prefix.
        const QList<QObject *> owners = a->associatedObjects();
        for (QObject *o : owners)
            if (auto *menu = qobject_cast<QMenu *>(o);
                menu && menu->property("Tag").toInt() >= 0 && !menu->title().isEmpty()) {
                prefix = u'(' + customise_menuU::StripHotkey(menu->title()) + QStringLiteral(") ");
                break;
            }
        // A tab separates the caption from the shortcut; AssignShortcut later replaces only the
        // part after the tab.
        auto *line = new QListWidgetItem(
            prefix + caption + u'\t' + a->shortcut().toString(QKeySequence::NativeText),
            ListBoxCustomPopupSource);
        line->setData(ItemIndexRole, i);
        line->setData(CaptionRole, caption);
        line->setIcon(a->icon());
    }
}

void TFormAdvancedSettings::rebuildPopupList()
{
    // Only filled action slots become entries, in slot order. An empty static list is passed when
    // the menus are missing, so the stored entries are still read.
    custom_menu_list.Clear();
    const TCustomisableMenuItemsList *items = menuItems();
    static const TCustomisableMenuItemsList none;
    for (int i = 0; i < Wdef::CustomMenuActionCount; ++i) {
        QString action = VEDRIX5::GetCustomMenuAction(i);
        if (action.isEmpty())
            continue;
        customise_menuU::MakePopupEntryCompatible(u':', action, nullptr, items ? *items : none);
        custom_menu_list.AddAString(action, items ? *items : none);
    }
    showPopupGrid();
}

void TFormAdvancedSettings::showPopupGrid(int selectEntry)
{
    // Row 0 is a header row, so entry i is shown in row i + 1; selectedEntry subtracts the 1
    // again.
    DrawGridPopups->setRowCount(custom_menu_list.Count() + 1);
    DrawGridPopups->setItem(0, 0, new QTableWidgetItem(_QVAction));
    DrawGridPopups->setItem(0, 1, new QTableWidgetItem(_QVShortcut));
    const TCustomisableMenuItemsList *items = menuItems();
    for (int i = 0; i < custom_menu_list.Count(); ++i) {
        auto *caption = new QTableWidgetItem(custom_menu_list.GetEntryCaption(i));
        // The command's image, when the menus have one.
        for (int k = 0; items && k < items->Count(); ++k)
            if (customise_menuU::MenuItemTag(items->MenuItemAt(k)) == custom_menu_list.GetEntryTag(i)) {
                caption->setIcon(items->MenuItemAt(k)->icon());
                break;
            }
        DrawGridPopups->setItem(i + 1, 0, caption);
        DrawGridPopups->setItem(
            i + 1, 1, new QTableWidgetItem(NativeShortcutText(custom_menu_list.GetEntryShortCutText(i))));
    }
    // A value outside the entries, such as -1, selects no row.
    if (selectEntry >= 0 && selectEntry < custom_menu_list.Count())
        DrawGridPopups->selectRow(selectEntry + 1);
}

void TFormAdvancedSettings::fillDeadkeys()
{
    ElListBoxDeadkeys->clear();
    for (const qvplatform::TElDeadChar &d : qvplatform::GlobalDeadCharList().Items())
        ElListBoxDeadkeys->addItem(deadKeyLine(d));
}

void TFormAdvancedSettings::LoadSpecial()
{
    // 1. localisation label and the conversion options
    ElLabel1->clear();
    // Example: stored options 5, binary 101, tick "Convert in place" (bit 0) and "Without
    // confirmation" (bit 2) and clear the rest.
    const quint8 options = VEDRIX5::GetConvertTextFileOptions();
    for (int i = 0; i < TextConversionItems.size(); ++i)
        TextConversionItems[i]->setChecked(options & (1u << i));

    // 2-5. shortcuts, the main-menu table and the pop-up entries
    buildShortcutCandidates();
    // Every slot is reset first, so slots past the item count stay empty. The shortcut text is cut
    // to 30 characters before it is written into the fixed field.
    std::fill(std::begin(custom_main_menu_array), std::end(custom_main_menu_array),
              Wdef::custom_menu_entry_rec{});
    if (const TCustomisableMenuItemsList *items = menuItems())
        for (int i = 0; i < items->Count() && i < Wdef::CustomMenuEntryCount; ++i) {
            Wdef::custom_menu_entry_rec &e = custom_main_menu_array[i];
            e.tag = customise_menuU::MenuItemTag(items->MenuItemAt(i));
            setField(e.shortcut, customise_menuU::ShortCutToText(items->ShortCutAt(i)).left(30));
        }
    // The candidates must be built before the shortcut list is filled from them.
    fillSourceList();
    ElListBoxCustomisedShortcuts->clear();
    // The "None" row has no PortableRole data, so choosing it gives empty portable text.
    // AssignShortcut skips the conflict check for empty text.
    ElListBoxCustomisedShortcuts->addItem(_QVNone);
    for (const QString &portable : candidates) {
        auto *line = new QListWidgetItem(NativeShortcutText(portable), ElListBoxCustomisedShortcuts);
        line->setData(PortableRole, portable);
    }
    rebuildPopupList();

    // 6. logging
    const QString log = VEDRIX5::GetLogFilename();
    // An empty stored name shows a default file in the user's read-write folder; a stored name is
    // shown as an absolute path.
    ElFileNameEditLogFile->setText(
        log.isEmpty() ? File_utils::IncludeTrailingPathDelimiter(VEDRIX5::GetUserReadWriteDir()) +
                            QStringLiteral("quorvane_log.txt")
                      : QFileInfo(log).absoluteFilePath());
    CheckBoxLogActivated->setChecked(VEDRIX5::GetLogging());

    // 7. the user library (the zip folder and filter boxes are bound)
    ElFilenameEditUserDLL->setText(VEDRIX5::GetUserDLLName());
    ElFilenameEditUserDLL->InitialDir = VEDRIX5::GetUserReadWriteDir();

    // 8. proxy
    ppts = VEDRIX5::GetProxySettings();
    ElEditProxyServer->setText(fieldText(ppts.server));
    ElEditProxyUsername->setText(fieldText(ppts.user_name));
    ElEditProxyPassword->setText(fieldText(ppts.password));
    // The proxy box is ticked exactly when a server is stored, and only then is a port shown. The
    // port is clamped to 0 to 65535, and text that does not parse gives 0. Example: " 8080 " shows
    // 8080, and "99999" shows 65535.
    ElCheckBoxProxy->setChecked(!ElEditProxyServer->text().isEmpty());
    ElSpinEditProxyPort->setValue(
        ElCheckBoxProxy->isChecked()
            ? std::clamp(fieldText(ppts.port).trimmed().toInt(), 0, ProxyPortMax)
            : 0);

    // 9. keyboards: none listed; the stored choice is kept as it is
    CheckListBoxKeyboards->clear();
    // Any nonzero stored keyboard choice ticks the disabled box.
    ElCheckBoxForceKeyboard->setChecked(VEDRIX5::GetKeyboardChoice() != 0);

    // 10. dead keys; 11. the first tab
    fillDeadkeys();
    ElPageControl1->setCurrentIndex(0);
}

bool TFormAdvancedSettings::ValidateSpecial(QString &error)
{
    // Moves to the tab that holds the control, focuses the control, puts the message in error and
    // returns false, so each check can return its result directly. The first failing check is the
    // one reported.
    auto refuse = [&](QWidget *control, const QString &text) {
        error = text;
        for (int i = 0; i < ElPageControl1->count(); ++i)
            if (ElPageControl1->widget(i)->isAncestorOf(control))
                ElPageControl1->setCurrentIndex(i);
        control->setFocus();
        return false;
    };
    const QString dll = ElFilenameEditUserDLL->text().trimmed();
    // An empty name is allowed and means no user library; a relative path is refused.
    if (!dll.isEmpty() && !QDir::isAbsolutePath(dll))
        return refuse(ElFilenameEditUserDLL,
                      Text(RS::_QVMustBeFullPath).arg(QStringLiteral("User .dll filename")));
    if (dll.size() > 1024)
        return refuse(ElFilenameEditUserDLL,
                      settings_bindings::TooLongError(QStringLiteral("User .dll filename"), 1024));
    // The proxy fields are checked only when the box is ticked, the same condition under which
    // StoreSpecial writes them. The password is measured untrimmed, as it is stored.
    if (ElCheckBoxProxy->isChecked()) {
        if (ElEditProxyServer->text().trimmed().size() > ProxyServerCapacity)
            return refuse(ElEditProxyServer, settings_bindings::TooLongError(
                                                 QStringLiteral("Server"), ProxyServerCapacity));
        if (ElEditProxyUsername->text().trimmed().size() > ProxyUserCapacity)
            return refuse(ElEditProxyUsername,
                          settings_bindings::TooLongError(QStringLiteral("proxy username"),
                                                          ProxyUserCapacity));
        if (ElEditProxyPassword->text().size() > ProxyUserCapacity)
            return refuse(ElEditProxyPassword,
                          settings_bindings::TooLongError(QStringLiteral("proxy password"),
                                                          ProxyUserCapacity));
    }
    // An entry's text must be shorter than CustomMenuActionLength. If that length were 64, 63
    // characters would pass, 64 would be refused, and the message would give 63 as the limit.
    for (int i = 0; i < custom_menu_list.Count(); ++i)
        if (custom_menu_list.GetEntryText(i).size() >= Wdef::CustomMenuActionLength)
            return refuse(DrawGridPopups,
                          Text(RS::_QVWithShortcutAtMostNCharacters)
                              .arg(QStringLiteral("popup menus and toolbars"), custom_menu_list.GetEntryCaption(i),
                                   QString::number(Wdef::CustomMenuActionLength - 1)));
    return true;
}

void TFormAdvancedSettings::StoreSpecial()
{
    // 1. proxy: unticked leaves the stored proxy settings as they are
    if (ElCheckBoxProxy->isChecked()) {
        setField(ppts.server, ElEditProxyServer->text().trimmed());
        // The port is stored as decimal text, for example "8080".
        setField(ppts.port, QString::number(ElSpinEditProxyPort->value()));
        setField(ppts.user_name, ElEditProxyUsername->text().trimmed());
        setField(ppts.password, ElEditProxyPassword->text());
        VEDRIX5::SetProxySettings(ppts);
    }

    // 2. conversion options
    quint8 options = 0;
    for (int i = 0; i < TextConversionItems.size(); ++i)
        if (TextConversionItems[i]->isChecked())
            options |= quint8(1u << i);
    VEDRIX5::SetConvertTextFileOptions(options);

    // 4. pop-up entries, 5. the main-menu table
    for (int i = 0; i < Wdef::CustomMenuActionCount; ++i)
        VEDRIX5::SetCustomMenuAction(i, custom_menu_list.GetEntryText(i));
    // The main-menu table goes back whole, including the shortcuts AssignShortcut changed since
    // loading.
    VEDRIX5::SetCustomMainMenuTagsAndShortCuts(custom_main_menu_array);

    // 6. the user library
    VEDRIX5::SetUserDLLName(ElFilenameEditUserDLL->text().trimmed());
}

// ---- customised menus ------------------------------------------------------------

bool TFormAdvancedSettings::AssignShortcut()
{
    QListWidgetItem *source = ListBoxCustomPopupSource->currentItem();
    QListWidgetItem *chosen = ElListBoxCustomisedShortcuts->currentItem();
    const TCustomisableMenuItemsList *items = menuItems();
    if (!source || !chosen || !items)
        return false;
    const int index = source->data(ItemIndexRole).toInt();
    const QString caption = source->data(CaptionRole).toString();
    const QString portable = chosen->data(PortableRole).toString();
    const QKeySequence shortcut = customise_menuU::TextToShortCut(portable);
    // A conflict is looked up by the command's caption. When one is found, a box names the
    // shortcut and nothing is changed.
    if (!portable.isEmpty() && customise_menuU::FindShortCutConflict(caption, shortcut, *items) >= 0) {
        Qvane_error_dlgs::MenuShortcutAlreadyInUse(shortcut.toString(QKeySequence::NativeText));
        return false;
    }
    QAction *item = items->MenuItemAt(index);
    // The live menu action gets the shortcut at once, not when the page is stored.
    item->setShortcut(shortcut);
    const QString text = source->text();
    // fillSourceList always puts a tab after the caption, so only the shortcut part of the line is
    // replaced.
    source->setText(text.left(text.indexOf(u'\t')) + u'\t' +
                    shortcut.toString(QKeySequence::NativeText));
    const int tag = customise_menuU::MenuItemTag(item);
    // The first main-menu slot with the command's tag takes the portable text, cut to 30
    // characters; a command with no slot changes only the live action.
    for (Wdef::custom_menu_entry_rec &e : custom_main_menu_array)
        if (e.tag == tag) {
            setField(e.shortcut, portable.left(30));
            break;
        }
    // The pop-up entries are reloaded from the shared state's action slots and the grid is
    // redrawn.
    rebuildPopupList();
    return true;
}

int TFormAdvancedSettings::selectedEntry() const
{
    // Grid row 1 is entry 0. The header row, no selection or a row past the entries gives -1.
    const int row = DrawGridPopups->currentRow() - 1;
    return row >= 0 && row < custom_menu_list.Count() ? row : -1;
}

bool TFormAdvancedSettings::AddPopupEntry()
{
    QListWidgetItem *source = ListBoxCustomPopupSource->currentItem();
    const TCustomisableMenuItemsList *items = menuItems();
    // Refused when no command is selected, the menus are missing or the list already holds
    // MaxPopupEntries entries. A caption that is already listed is refused as well, so each
    // command appears once.
    if (!source || !items || custom_menu_list.Count() >= MaxPopupEntries)
        return false;
    const QString caption = source->data(CaptionRole).toString();
    for (int i = 0; i < custom_menu_list.Count(); ++i)
        if (custom_menu_list.GetEntryCaption(i) == caption)
            return false;
    const QAction *a = items->MenuItemAt(source->data(ItemIndexRole).toInt());
    customise_menuU::TMyMenuInfoRec rec;
    rec.capcao = caption;
    if (!a->shortcut().isEmpty()) {
        // Only the first key of the shortcut is kept, as its key code and its modifier bits.
        rec.shortkey = int(a->shortcut()[0].key());
        rec.shortshift = int(a->shortcut()[0].keyboardModifiers().toInt());
    }
    rec.tag = customise_menuU::MenuItemTag(a);
    rec.imageindex = a->property("ImageIndex").toInt();
    custom_menu_list.AddOne(std::make_unique<customise_menuU::TPopupItemHolder>(rec));
    showPopupGrid(custom_menu_list.Count() - 1);
    return true;
}

void TFormAdvancedSettings::RemovePopupEntry()
{
    const int i = selectedEntry();
    if (i < 0)
        return;
    custom_menu_list.Delete(i);
    // The same index is selected again, or the new last entry. Example: with entries 0 to 2,
    // removing 2 selects min(2, 1) = 1. Removing the only entry passes -1 and selects nothing.
    showPopupGrid(std::min(i, custom_menu_list.Count() - 1));
}

void TFormAdvancedSettings::ElSpinButton1Click(bool up)
{
    const int i = selectedEntry();
    const int last = custom_menu_list.Count() - 1;
    if (i < 0)
        return;
    // The move wraps: with four entries, moving entry 0 up swaps it with entry 3, and moving entry
    // 3 down swaps it with entry 0. This is a swap, not a rotation, so the entries in between stay
    // where they are. With one entry it swaps with itself.
    const int j = up ? (i > 0 ? i - 1 : last) : (i < last ? i + 1 : 0);
    custom_menu_list.Exchange(i, j);
    showPopupGrid(j);
}

void TFormAdvancedSettings::selectShortcutText(const QString &portable)
{
    for (int i = 0; i < ElListBoxCustomisedShortcuts->count(); ++i) {
        QListWidgetItem *line = ElListBoxCustomisedShortcuts->item(i);
        // Matched by portable text. When nothing matches, the current selection stays, so a
        // command without a shortcut leaves the list where it was.
        if (line->data(PortableRole).toString() == portable) {
            ElListBoxCustomisedShortcuts->setCurrentItem(line);
            ElListBoxCustomisedShortcuts->scrollToItem(line);
            return;
        }
    }
}

void TFormAdvancedSettings::ListBoxCustomPopupSourceClick()
{
    const TCustomisableMenuItemsList *items = menuItems();
    if (QListWidgetItem *source = ListBoxCustomPopupSource->currentItem(); source && items)
        selectShortcutText(customise_menuU::ShortCutToText(
            items->ShortCutAt(source->data(ItemIndexRole).toInt())));
}

void TFormAdvancedSettings::DrawGridPopupsClick()
{
    if (const int i = selectedEntry(); i >= 0)
        selectShortcutText(custom_menu_list.GetEntryShortCutText(i));
}

// ---- drag and drop ---------------------------------------------------------------

QMimeData *TFormAdvancedSettings::DragData(const QListWidget *from, int row) const
{
    auto *data = new QMimeData;
    // The payload is "<list object name>\n<row>". dragOrigin accepts it only for one of the two
    // lists and a row inside that list, so any other data of this format is refused.
    data->setData(ItemDragMime, (from->objectName() + u'\n' + QString::number(row)).toUtf8());
    return data;
}

QListWidget *TFormAdvancedSettings::dragOrigin(const QMimeData *data, int &row) const
{
    if (!data || !data->hasFormat(ItemDragMime))
        return nullptr;
    const QStringList parts = QString::fromUtf8(data->data(ItemDragMime)).split(u'\n');
    bool ok = false;
    row = parts.value(1).toInt(&ok);
    // A row that does not parse, or is out of range for the named list, gives nullptr.
    for (QListWidget *list : {ListBoxCustomPopupSource, ElListBoxCustomisedShortcuts})
        if (ok && parts.value(0) == list->objectName() && row >= 0 && row < list->count())
            return list;
    return nullptr;
}

bool TFormAdvancedSettings::DDragOver(const QWidget *target, const QMimeData *data) const
{
    // The dead-key edit accepts only character drags. The character itself is taken from the
    // shared state on drop, not from the MIME data.
    if (target == ElEditDeadChar)
        return data && data->hasFormat(characters_tab::CharacterDragMime);
    int row = 0;
    const QListWidget *origin = dragOrigin(data, row);
    // Two moves are allowed: a command onto the grid adds an entry, and a shortcut onto the
    // command list assigns it.
    return (target == DrawGridPopups && origin == ListBoxCustomPopupSource) ||
           (target == ListBoxCustomPopupSource && origin == ElListBoxCustomisedShortcuts);
}

bool TFormAdvancedSettings::DDragDrop(QWidget *target, const QMimeData *data, const QPoint &position)
{
    if (!DDragOver(target, data))
        return false;
    if (target == ElEditDeadChar) {
        const char32_t c = VEDRIX5::GetTempOne32char();
        ElEditDeadChar->setText(c ? QString::fromUcs4(&c, 1) : QString());
        return true;
    }
    int row = 0;
    QListWidget *origin = dragOrigin(data, row);
    // The dragged row becomes the current one, because AddPopupEntry and AssignShortcut act on the
    // current items.
    origin->setCurrentRow(row);
    if (target == DrawGridPopups)
        return AddPopupEntry();
    // A shortcut goes to the command it was dropped on (else the selected one).
    if (QListWidgetItem *command = ListBoxCustomPopupSource->itemAt(position))
        ListBoxCustomPopupSource->setCurrentItem(command);
    return AssignShortcut();
}

QWidget *TFormAdvancedSettings::dropTargetOf(QObject *watched) const
{
    if (watched == DrawGridPopups->viewport())
        return DrawGridPopups;
    if (watched == ListBoxCustomPopupSource->viewport())
        return ListBoxCustomPopupSource;
    if (watched == ElEditDeadChar)
        return ElEditDeadChar;
    return nullptr;
}

void TFormAdvancedSettings::startDrag(QListWidget *from)
{
    // exec runs its own event loop until the drop, and the guard keeps a second drag from starting
    // inside it.
    Mykpsmall::TReentryGuard guard(dragging);
    if (!guard.entered())
        return;
    // The QDrag is parented to the source list and takes the MIME data DragData makes.
    auto *drag = new QDrag(from);
    drag->setMimeData(DragData(from, from->currentRow()));
    drag->exec(Qt::CopyAction);
}

bool TFormAdvancedSettings::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // A press is remembered only for a left button on an item of one of the two lists; any
        // other press clears it.
        pressedList = nullptr;
        for (QListWidget *list : {ListBoxCustomPopupSource, ElListBoxCustomisedShortcuts})
            if (watched == list->viewport() && e->button() == Qt::LeftButton &&
                list->itemAt(e->position().toPoint())) {
                pressedList = list;
                pressedAt = e->position().toPoint();
            }
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        // The drag starts once the mouse has moved at least startDragDistance from the press,
        // measured as a Manhattan length. The remembered press is cleared first, so one press
        // starts one drag.
        if (pressedList && watched == pressedList->viewport() && (e->buttons() & Qt::LeftButton) &&
            (e->position().toPoint() - pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
            QListWidget *from = pressedList;
            pressedList = nullptr;
            startDrag(from);
            // Returning true keeps this move from reaching the list.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        pressedList = nullptr;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Drag events on the three targets are always consumed here, accepted or ignored after
        // DDragOver. Events on other watched objects go on to the base class.
        if (QWidget *target = dropTargetOf(watched)) {
            auto *e = static_cast<QDragMoveEvent *>(event);
            if (DDragOver(target, e->mimeData()))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        break;
    case QEvent::Drop:
        if (QWidget *target = dropTargetOf(watched)) {
            auto *e = static_cast<QDropEvent *>(event);
            if (DDragDrop(target, e->mimeData(), e->position().toPoint()))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return SettingsPage::eventFilter(watched, event);
}

// ---- dead keys -------------------------------------------------------------------

void TFormAdvancedSettings::ElListBoxDeadkeysClick()
{
    const QListWidgetItem *line = ElListBoxDeadkeys->currentItem();
    if (!line)
        return;
    const QString text = line->text();
    const QString markers[] = {QStringLiteral("pressing "), QStringLiteral(" then "),
                               QStringLiteral(" produces ")};
    // All three markers must be present, so a line that is not in deadKeyLine's form leaves the
    // edits as they are.
    if (!std::all_of(std::begin(markers), std::end(markers),
                     [&](const QString &m) { return text.contains(m); }))
        return;
    ElEditAuxChar->setText(charAfter(text, markers[0]));
    ElEditBasechar->setText(charAfter(text, markers[1]));
    ElEditDeadChar->setText(charAfter(text, markers[2]));
}

void TFormAdvancedSettings::ElPopupButtonDeadkeyChangeClick()
{
    const int row = ElListBoxDeadkeys->currentRow();
    qvplatform::TElDeadCharList &list = qvplatform::GlobalDeadCharList();
    if (row < 0 || row >= list.Count())
        return;
    qvplatform::TElDeadChar &d = list.Item(row);
    // Only the first code point of each edit is used, and an empty edit leaves that character
    // unchanged. The change goes to the global list in memory; Save writes it to the file.
    if (const char32_t c = firstChar(ElEditAuxChar->text()))
        d.SetAuxChar(c);
    if (const char32_t c = firstChar(ElEditBasechar->text()))
        d.SetBaseChar(c);
    if (const char32_t c = firstChar(ElEditDeadChar->text()))
        d.SetDeadChar(c);
    ElListBoxDeadkeys->item(row)->setText(deadKeyLine(d));
}

void TFormAdvancedSettings::ElPopupButtonDeadkeysSaveClick()
{
    const QString file = components_and_ControlsU::DeadKeysFileName();
    const bool saved = qvplatform::GlobalDeadCharList().SaveToFile(file);
    // The customised flag follows the result of the save, so a failed save clears it.
    VEDRIX5::SetDeadKeyListCustomised(saved);
    if (!saved) {
        Qvane_error_dlgs::FailedToSave(file);
        return;
    }
    Qvane_error_dlgs::SavedOK(file);
    // After a save, when the host offers keepAsDefaults it is called and the user is asked about
    // replacing the settings file. On Yes, and when the host offers applyAndClose, the dialog
    // applies its settings and closes.
    if (Host().keepAsDefaults) {
        Host().keepAsDefaults();
        if (Qvane_error_dlgs::OKtoReplaceWithNewVersion(Shellvar::settings_ini_name) ==
                Mykpsmall::mrYes &&
            Host().applyAndClose)
            Host().applyAndClose();
    }
}

// ---- logging ---------------------------------------------------------------------

void TFormAdvancedSettings::CheckBoxLogActivatedClick()
{
    const QString file = ElFileNameEditLogFile->text().trimmed();
    bool on = CheckBoxLogActivated->isChecked();
    // Every program logs to the name the shared state holds: one it cannot
    // hold is refused, and logging stays as it was.
    if (on && file.size() > VEDRIX5::Capacity::SetLogFileName) {
        Qvane_error_dlgs::TextTooLong(QStringLiteral("Log file"), file, VEDRIX5::Capacity::SetLogFileName);
        CheckBoxLogActivated->setChecked(false);
        return;
    }
    if (on && !file.isEmpty() && !File_utils::ForceDirectories(QFileInfo(file).absolutePath()))
        on = false;  // a folder that cannot be made: logging stays off, silently
    VEDRIX5::SetLogging(on);
    // Taken back from the shared state after setting it, not from on.
    Logging_utilities::keeping_log = VEDRIX5::GetLogging();
    CheckBoxLogActivated->setChecked(on);
    // Turning logging off clears the file name both in the logging module and in the shared state.
    if (!on) {
        Logging_utilities::SetLogFilename(QString());
        VEDRIX5::SetLogFileName(QString());
        return;
    }
    const bool existed = QFile::exists(file);
    Logging_utilities::SetLogFilename(file);
    VEDRIX5::SetLogFileName(file);
    // When the file already exists, the user is asked whether to clear it. Yes empties it; any
    // other answer starts a new section after the old text. Either way, the program's path is
    // logged next.
    if (existed && Qvane_error_dlgs::ClearLogFile(file) == Mykpsmall::mrYes)
        Logging_utilities::ClearLogFile();
    else
        Logging_utilities::StartNewLogSection();
    Logging_utilities::AddToLogFile(QCoreApplication::applicationFilePath());
}

void TFormAdvancedSettings::ButtonRefreshLogfileClick()
{
    QFile f(ElFileNameEditLogFile->text().trimmed());
    // A file that is missing or cannot be opened leaves the text shown before.
    if (f.exists() && f.open(QIODevice::ReadOnly))
        ElMemoLogging->setPlainText(QString::fromUtf8(f.readAll()));
}

// ---- localisation ----------------------------------------------------------------

void TFormAdvancedSettings::ElPopupButtonViewResStrClick()
{
    // View puts this page's tab captions into whichever list the radio buttons choose.
    QListWidget *list = ElRadioGroup1Left->isChecked() ? ElListBox1 : ElListBox2;
    list->clear();
    for (int i = 0; i < ElPageControl1->count(); ++i)
        list->addItem(ElPageControl1->tabText(i));
}

void TFormAdvancedSettings::ElPopupButton1Click()
{
    // The print system's page for adding printers, whatever the desktop.
    const QUrl page(QStringLiteral("http://localhost:631/admin"));
    // The page opens through OpenUrlProc when one is set and succeeds; otherwise a box gives its
    // address.
    if (qvplatform::OpenUrlProc && qvplatform::OpenUrlProc(page))
        return;
    Mykpsmall::MyPMsgDlg(Text(RS::_QVPrintersInstalledWhere).arg(page.toString()),
                         Text(RS::_QVInstallAnyPrinter), Mykpsmall::MB_ICONINFORMATION);
}

void TFormAdvancedSettings::ElPopupButtonCompareClick()
{
    ElLabel1->clear();
    ElListBox1->clearSelection();
    ElListBox2->clearSelection();
    // Rows are compared pairwise up to the shorter list. Example: with 5 and 7 rows, rows 0 to 4
    // are compared and rows 5 and 6 are never counted.
    const int n = std::min(ElListBox1->count(), ElListBox2->count());
    int differences = 0;
    for (int i = 0; i < n; ++i)
        if (ElListBox1->item(i)->text() != ElListBox2->item(i)->text()) {
            ElListBox1->item(i)->setSelected(true);
            ElListBox2->item(i)->setSelected(true);
            ++differences;
        }
    ElLabel1->setText(QString::number(differences) + QStringLiteral(" differences found"));
}

// ---- proxy and defaults ----------------------------------------------------------

void TFormAdvancedSettings::ElPopupButtonRestoreAllDefaultsClick()
{
    if (!Qvane_error_dlgs::AreYouSureYouWantTo(
            Text(RS::_QVRestoreEverySetting)))
        return;
    // Where the user's files are and whether the controller is up are not
    // settings: they survive.
    const QString userFolder = VEDRIX5::GetUserReadWriteDir();
    const QString help = VEDRIX5::GetHelpfilename();
    const QString instructions = VEDRIX5::GetInstructionsDir();
    const bool initialised = VEDRIX5::GetQShellInitialised();
    // Resets the whole shared state, after which the four values kept above are put back.
    VEDRIX5::SetAllDefaults();
    VEDRIX5::SetUserReadWriteDir(userFolder);
    VEDRIX5::SetHelpfilename(help);
    VEDRIX5::SetInstructionsDir(instructions);
    VEDRIX5::SetQShellInitialised(initialised);
    // The host's reset comes first, when it offers one; otherwise only this page reloads its
    // defaults.
    if (Host().resetToDefaults)
        Host().resetToDefaults();
    else
        DefaultSettings();
}

}  // namespace Advanced_settingsU
